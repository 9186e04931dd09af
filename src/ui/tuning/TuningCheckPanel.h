#pragma once
// What the tuning check command touches, as typed parts resolved from the layout once when
// its controller starts: its menu item, the song and frequency captions and the controls it
// re-arms when the dialog is cancelled. A missing name stops the program at start-up with
// its name. UI thread only.

#include "ui/app/WindowParts.h"

namespace sonavel::ui {

struct TuningCheckPanel {
    QAction& cvmenu;
    QAction& MnuOpenSong;
    QWidget& LabelSongLength;
    QWidget& LblFreqS;
    QWidget& Cmd_play;
    QWidget& BtnMix;
    QWidget& CmdCarica;

    static TuningCheckPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
