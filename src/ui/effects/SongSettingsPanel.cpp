/*
 * Gathers the controls that per-song saving and restoring work with, looked up by layout name in
 * one aggregate initialiser.
 */
#include "ui/effects/SongSettingsPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>

namespace sonavel::ui {

SongSettingsPanel SongSettingsPanel::resolve(const WindowParts& parts) {
    // Values go to members by position. "SldVolume", "SldTempo", "Vscroll1" and "Sldvol" are
    // neighbours of one type, so a changed order would compile and store each value under
    // another's setting. "Slider1" alone uses control instead of require and gives a pointer that
    // may be null, so its users must test it.
    return SongSettingsPanel{
        parts.require<QAbstractButton>("CmdMidi"),
        parts.require<QAbstractButton>("Chkequalizer"),
        parts.require<QAbstractButton>("Chkrem"),
        parts.requireAll<QAbstractSlider, 2>("SldMp3"),
        parts.requireAll<QAbstractSlider, core::kEqBandCount>("SldEq"),
        parts.require<QAbstractSlider>("SldVolume"),
        parts.require<QAbstractSlider>("SldTempo"),
        parts.require<QAbstractSlider>("Vscroll1"),
        parts.require<QAbstractSlider>("Sldvol"),
        parts.require<QLabel>("LblPitch"),
        parts.require<QAbstractSlider>("Hstempo"),
        parts.require<QAbstractSlider>("HscrollTempo"),
        parts.requireAll<QAbstractSlider, 3>("Slider2"),
        parts.requireAll<QAbstractButton, 3>("Check1"),
        parts.require<QAbstractButton>("Chkphaser"),
        parts.require<QAbstractSlider>("Sldphaser(1)"),
        parts.require<QAbstractButton>("ChkRev"),
        parts.require<QAbstractSlider>("Sldrev"),
        parts.control<QAbstractSlider>("Slider1"),
    };
}

} // namespace sonavel::ui
