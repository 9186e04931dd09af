/*
 * Binds the menu items and widgets of the tuning check by layout name, in field order, since the
 * initialiser matches by position.
 */
#include "ui/tuning/TuningCheckPanel.h"

namespace sonavel::ui {

TuningCheckPanel TuningCheckPanel::resolve(const WindowParts& parts) {
    return TuningCheckPanel{
        parts.requireMenu("cvmenu"), parts.requireMenu("MnuOpenSong"), parts.require("LabelSongLength"),
        parts.require("LblFreqS"),   parts.require("Cmd_play"),        parts.require("BtnMix"),
        parts.require("CmdCarica"),
    };
}

} // namespace sonavel::ui
