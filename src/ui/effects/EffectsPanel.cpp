/*
 * Builds the panel by looking up each control by its layout name and wanted Qt type, in one
 * aggregate initialiser.
 */
#include "ui/effects/EffectsPanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

namespace sonavel::ui {

EffectsPanel EffectsPanel::resolve(const WindowParts& parts) {
    // The values are matched to the struct's members by position, not by name, so their order must
    // follow the header exactly. The compiler catches a swap of different types, but not one of
    // equal types: exchanging "CmdOn" and "CmdOff", or "LblRem" and "Picture6", would build and
    // bind the wrong controls. Most members are references, which can be bound only here; a new
    // member therefore needs its lookup at the same place in this list.
    return EffectsPanel{
        parts.require<QAbstractButton>("ChkRev"),
        parts.require<QAbstractSlider>("Sldrev"),
        parts.require<QLabel>("LblRev"),
        parts.require<QAbstractButton>("Chkphaser"),
        parts.require<QAbstractSlider>("Sldphaser(1)"),
        parts.require<QLabel>("LblCompr"),

        parts.require<QAbstractButton>("Chkequalizer"),
        parts.requireAll<QAbstractSlider, core::kEqBandCount>("SldEq"),
        parts.require<QAbstractButton>("CmdReset"),
        parts.require<QWidget>("PicEq"),

        parts.require<QAbstractButton>("Chkrem"),
        parts.require<QWidget>("LblRem"),
        parts.require<QWidget>("Picture6"),
        parts.require<QAbstractButton>("chkAmp"),
        parts.require<QAbstractSlider>("vcompr(0)"),

        parts.requireAll<QAbstractSlider, 2>("SldMp3"),
        parts.require<QLabel>("LblTone"),
        parts.require<QLabel>("Lbltmp"),
        parts.require<QAbstractSlider>("Vscroll1"),
        parts.require<QLabel>("LblPitch"),
        parts.require<QAbstractSlider>("SldTempo"),
        parts.require<QLabel>("LblTempo"),
        parts.require<QAbstractSlider>("Hstempo"),
        parts.require<QLabel>("LbltKTM"),
        parts.require<QAbstractSlider>("HscrollTempo"),
        parts.require<QLabel>("LblToneM"),
        parts.require<QLabel>("lblTime"),

        parts.require<QAbstractSlider>("Sldvol"),
        parts.require<QLineEdit>("TextR"),
        parts.require<QAbstractButton>("CmdOn"),
        parts.require<QAbstractButton>("CmdOff"),
    };
}

} // namespace sonavel::ui
