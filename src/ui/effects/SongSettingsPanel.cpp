#include "ui/effects/SongSettingsPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>

namespace sonavel::ui {

SongSettingsPanel SongSettingsPanel::resolve(const WindowParts& parts) {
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
    };
}

} // namespace sonavel::ui
