/*
 * Builds the two panels by looking up each control by name and type and binding it to a reference,
 * so controllers use the members without null checks.
 */
#include "ui/audio/TransportPanel.h"

#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

namespace sonavel::ui {

PlayerPanel PlayerPanel::resolve(const WindowParts& parts) {
    // The values follow the member order of the struct. Several neighbours share a type, so
    // swapping CmdPlw and CmdPause here would still compile and bind the wrong button.
    return PlayerPanel{
        parts.require<QAbstractButton>("CmdPlw"),
        parts.require<QAbstractButton>("CmdPause"),
        parts.require<QAbstractButton>("CmdStw"),
        parts.require<PictureBox>("Picture3"),
        parts.require<QLineEdit>("TextR"),
        parts.require<QLabel>("LabelSongLength"),
        parts.require<QLabel>("lblTime"),
        parts.require<QAbstractSlider>("Sldposition"),
        parts.require<QAbstractButton>("cmdplaystop"),
    };
}

PositionPanel PositionPanel::resolve(const WindowParts& parts) {
    return PositionPanel{
        parts.require<QAbstractSlider>("Sldposition"),
        parts.require<QAbstractSlider>("SldVolume"),
        parts.require<QLabel>("lblM"),
        parts.require<QLabel>("lblS"),
        parts.require<QLabel>("lblTime"),
        parts.require<QAbstractSlider>("SliderPosition"),
        parts.require<QLabel>("lblTrackPosition"),
    };
}

} // namespace sonavel::ui
