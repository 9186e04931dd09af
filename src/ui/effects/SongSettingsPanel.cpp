#include "ui/effects/SongSettingsPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>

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
    };
}

} // namespace sonavel::ui
