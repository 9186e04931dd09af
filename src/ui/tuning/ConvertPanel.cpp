/*
 * Binds the controls used by a conversion to typed references by looking up their layout names,
 * one call for the whole panel.
 */
#include "ui/tuning/ConvertPanel.h"

#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>

namespace sonavel::ui {

ConvertPanel ConvertPanel::resolve(const WindowParts& parts) {
    // Order must match the struct: the last five entries are all QWidget, so the compiler would
    // not notice a swap.
    return ConvertPanel{
        parts.require<QAbstractButton>("Cmd_Convert"),
        parts.require<QAbstractButton>("Cmd_Annulla"),
        parts.requireAll<SonaButton, core::kTargetCount>("CmdSolf"),
        parts.require<QWidget>("LblFreqS"),
        parts.require<QLabel>("LblFreq"),
        parts.require<QWidget>("Label1"),
        parts.require<QLabel>("lblPos"),
        parts.require<QWidget>("CmdCarica"),
        parts.require<QWidget>("CmdOut"),
        parts.require<QWidget>("CmdPlw"),
        parts.require<QWidget>("CmdPause"),
        parts.require<QWidget>("CmdStw"),
    };
}

} // namespace sonavel::ui
