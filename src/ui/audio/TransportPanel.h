#pragma once
// The player row and the position display as typed controls, resolved from the layout once
// when a controller starts: a missing or mistyped name stops the program at start-up with
// its name instead of turning a later call into a silent no-op. The window owns the
// controls; UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractButton;
class QAbstractSlider;
class QLabel;
class QLineEdit;

namespace sonavel::ui {

class PictureBox;

// What the song player's buttons and its song display need.
struct PlayerPanel {
    QAbstractButton& CmdPlw;
    QAbstractButton& CmdPause;
    QAbstractButton& CmdStw;
    PictureBox& Picture3;    // the lyrics panel
    QLineEdit& TextR;        // the MIDI font volume display
    QLabel& LabelSongLength; // path or title of the song
    QLabel& lblTime;         // the song's length
    QAbstractSlider& Sldposition;
    QAbstractButton& cmdplaystop; // the console's stop-playback button

    static PlayerPanel resolve(const WindowParts& parts);
};

// What the position bar, the elapsed time and the volume need.
struct PositionPanel {
    QAbstractSlider& Sldposition;
    QAbstractSlider& SldVolume;
    QLabel& lblM;
    QLabel& lblS;
    QLabel& lblTime;
    QAbstractSlider& SliderPosition; // off-screen track position
    QLabel& lblTrackPosition;        // off-screen track position text

    static PositionPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
