/*
 * Binds the mixdown's button, track controls, progress bar, position label and menu item by layout
 * name, in the order in which the struct declares its fields.
 */
#include "ui/archive/MixdownPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>

namespace sonavel::ui {

MixdownPanel MixdownPanel::resolve(const WindowParts& parts) {
    return MixdownPanel{
        parts.require<QAbstractButton>("BtnMix"),
        parts.requireAll<QAbstractSlider, kTracks>("Slider2"),
        parts.requireAll<QCheckBox, kTracks>("Check1"),
        parts.require<QAbstractSlider>("Pbregg"),
        parts.require<QLabel>("lblPos"),
        parts.requireMenu("mnutil"),
    };
}

} // namespace sonavel::ui
