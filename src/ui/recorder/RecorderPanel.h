#pragma once
// The recorder's controls as typed references, resolved from the layout once when the
// recorder controller starts; a missing or mistyped name stops the program at start-up with
// its name. The window owns the controls; UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractSlider;
class QLabel;

namespace sonavel::ui {

struct RecorderPanel {
    QWidget& CmdRec;
    QWidget& CmdPause;
    QWidget& Cmd_Stop;
    QWidget& Cmd_play;
    QWidget& CmdPlw;
    QWidget& cmdplaystop;
    QLabel& LblTm0; // LblTm(0): " Record  On "
    QLabel& LblTm1; // LblTm(1): " Press Play"
    QWidget& PicStart;
    QWidget& Picture2;
    QAbstractSlider& Pbregg;
    QLabel& lblPos;
    QAbstractSlider& Sldposition;

    static RecorderPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
