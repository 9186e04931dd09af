#pragma once
// What CONVERT and ANNULLA touch, as typed controls resolved from the layout once when the
// conversion controller starts: the two buttons, the target buttons it marks, the measured
// and target frequency labels, the busy sign with the byte position, and the player and
// load buttons it locks while a conversion runs. A missing name stops the program at
// start-up with its name. UI thread only.

#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QLabel;

namespace sonavel::ui {

class SonaButton;

struct ConvertPanel {
    QAbstractButton& Cmd_Convert;
    QAbstractButton& Cmd_Annulla;
    std::array<SonaButton*, core::kTargetCount> CmdSolf; // never null
    QWidget& LblFreqS;                                   // the measured frequency (a text property)
    QLabel& LblFreq;
    QWidget& Label1; // the busy sign
    QLabel& lblPos;  // the conversion's byte position
    QWidget& CmdCarica;
    QWidget& CmdOut;
    QWidget& CmdPlw;
    QWidget& CmdPause;
    QWidget& CmdStw;

    static ConvertPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
