/*
 * Looks up each control by its layout name and binds it to a reference, so later code needs no
 * lookups or null checks.
 */
#include "ui/app/MenuPanel.h"

#include <QAbstractButton>

namespace sonavel::ui {

MenuPanel MenuPanel::resolve(const WindowParts& parts) {
    // Values bind by position, so keep the order of the struct: swapping MnuExit and MnuAbout here
    // would compile and exchange their actions.
    return MenuPanel{
        parts.requireMenu("MnuExit"),
        parts.requireMenu("MnuAbout"),
        parts.requireMenu("MnuFile"),
        parts.requireMenu("mnutil"),
        parts.requireMenu("cvmenu"),
        parts.requireMenu("wavp3"),
        parts.requireMenu("MnuOpenSong"),
        parts.requireMenu("mnew"),
        parts.require<QAbstractButton>("CmdForum"),
        parts.require<QAbstractButton>("Cominput"),
        parts.require<QAbstractButton>("Comout"),
        parts.require("Label6"),
        parts.require("Label7"),
        parts.require("CmdCarica"),
    };
}

} // namespace sonavel::ui
