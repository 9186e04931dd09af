#pragma once
// What LOAD FILE touches, as typed controls resolved from the layout once when the load
// controller starts: the load button and menu item, the song display, the player buttons it
// locks and frees, and the pitch, tempo and MIDI controls a new song starts from. A missing
// name stops the program at start-up with its name. UI thread only.

#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QAction;
class QLabel;
class QListWidget;

namespace sonavel::ui {

class PictureBox;
class SonaButton;

struct LoadPanel {
    // Loading and the song display.
    QAbstractButton& CmdCarica;
    QAction& MnuOpenSong;
    std::array<SonaButton*, core::kTargetCount> CmdSolf; // never null
    QLabel& LblFreq;
    QLabel& LblPrenota;
    PictureBox& Picture3;
    QListWidget& LyricsRef;
    QLabel& LabelSongLength;
    QLabel& lblTime;
    QAbstractSlider& Sldposition;
    QWidget& WindowsMediaPlayer1;

    // Player, recorder and archive buttons.
    QWidget& CmdPlw;
    QWidget& CmdStw;
    QWidget& CmdRec;
    QWidget& Cmd_play;
    QWidget& BtnMix;

    // Pitch, tempo and MIDI controls, back to their starting values for each song.
    std::array<QAbstractSlider*, 2> SldMp3; // never null
    QAbstractSlider& Vscroll1;
    QAbstractSlider& Hstempo;
    QAbstractSlider& HscrollTempo;
    QAbstractSlider& SldTempo;
    QAbstractSlider& Slider2_3; // "Slider2(3)"
    QAbstractSlider& SldMidi;
    QLabel& LblTone;
    QLabel& LblPitch;
    QLabel& LblToneM;
    QLabel& Lbltmp;
    QLabel& LblTempo;
    QLabel& LbltKTM;
    QAbstractButton& Chkrem;
    QWidget& CmdMidi;
    QWidget& LblMidi;
    QWidget& CmdOn;
    QWidget& CmdOff;

    static LoadPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
