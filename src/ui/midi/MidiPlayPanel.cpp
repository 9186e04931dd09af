/*
 * Looks up the MIDI player's controls in the layout by name and returns them as one panel,
 * insisting on the main controls and accepting gaps in the mixer.
 */
#include "ui/midi/MidiPlayPanel.h"

#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

#include <string>

namespace sonavel::ui {

// The initialisers are matched to the struct's members by position, so both lists must keep the
// same order.
MidiPlayPanel MidiPlayPanel::resolve(const WindowParts& parts) {
    MidiPlayPanel panel{
        parts.require<QAbstractButton>("Cmd_play"),
        parts.require<QAbstractButton>("Cmd_Stop"),
        parts.require<QLabel>("lblTime"),
        parts.require<QLabel>("lblBPM"),
        parts.require<QLabel>("LabelSongLength"),
        parts.require<QAbstractSlider>("Sldposition"),
        parts.require<PictureBox>("Picture3"),
        parts.require<QAbstractSlider>("SldMidi"),
        parts.require<QAbstractSlider>("Vscroll1"),
        parts.require<QLineEdit>("TextR"),
        parts.require<QLineEdit>("Title"),
        parts.require<QLineEdit>("Artist"),
        parts.require<QLineEdit>("Yizear"),
        parts.require<QLineEdit>("GENERE"),
        {},
        {},
    };
    // Mixer controls are named by index, from "Slider2(0)" to "Slider2(15)". control() is used
    // here because a missing one is allowed and stays null.
    for (int i = 0; i < kMixerChannels; ++i) {
        const std::string index = "(" + std::to_string(i) + ")";
        panel.Slider2[static_cast<std::size_t>(i)] = parts.control<QAbstractSlider>("Slider2" + index);
        panel.Check1[static_cast<std::size_t>(i)] = parts.control<QAbstractButton>("Check1" + index);
    }
    return panel;
}

} // namespace sonavel::ui
