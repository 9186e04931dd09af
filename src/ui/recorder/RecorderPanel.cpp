/*
 * Looks up each recorder control by its layout name and binds it as a typed reference, so later
 * code needs no further lookups.
 */
#include "ui/recorder/RecorderPanel.h"

#include <QAbstractSlider>
#include <QLabel>

namespace sonavel::ui {

RecorderPanel RecorderPanel::resolve(const WindowParts& parts) {
    // Members are filled by position: two swapped QWidget lookups would still compile.
    return RecorderPanel{
        parts.require("CmdRec"),
        parts.require("CmdPause"),
        parts.require("Cmd_Stop"),
        parts.require("Cmd_play"),
        parts.require("CmdPlw"),
        parts.require("cmdplaystop"),
        parts.require<QLabel>("LblTm(0)"),
        parts.require<QLabel>("LblTm(1)"),
        parts.require("PicStart"),
        parts.require("Picture2"),
        parts.require<QAbstractSlider>("Pbregg"),
        parts.require<QLabel>("lblPos"),
        parts.require<QAbstractSlider>("Sldposition"),
    };
}

} // namespace sonavel::ui
