#pragma once
// What the MIDI player touches besides the transport table: its Play and Stop buttons, the
// song display and bar, the beats-per-minute label, the melody slider, the mixer's channel
// sliders and mute boxes, the MIDI pitch and font-volume controls it applies at each start,
// and the lyrics picture. Resolved from the layout once when the MIDI controller starts; a
// missing name stops the program at start-up with its name. UI thread only.

#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QLabel;
class QLineEdit;

namespace sonavel::ui {

class PictureBox;

struct MidiPlayPanel {
    static constexpr int kMixerChannels = 16;

    QAbstractButton& Cmd_play;
    QAbstractButton& Cmd_Stop;
    QLabel& lblTime;
    QLabel& lblBPM;
    QLabel& LabelSongLength;
    QAbstractSlider& Sldposition;
    PictureBox& Picture3;
    QAbstractSlider& SldMidi;
    QAbstractSlider& Vscroll1;
    QLineEdit& TextR;
    // The song's facts: title, copyright excerpt, tempo in beats per minute, key name.
    QLineEdit& Title;
    QLineEdit& Artist;
    QLineEdit& Yizear;
    QLineEdit& GENERE;
    // The mixer's channel sliders and mute boxes that the layout has; null where it has none.
    std::array<QAbstractSlider*, kMixerChannels> Slider2;
    std::array<QAbstractButton*, kMixerChannels> Check1;

    static MidiPlayPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
