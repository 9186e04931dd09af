/*
 * Finds the print button by name and type and holds its reference.
 */
#include "ui/midi/LyricsPrintPanel.h"

#include <QAbstractButton>

namespace sonavel::ui {

LyricsPrintPanel LyricsPrintPanel::resolve(const WindowParts& parts) {
    return LyricsPrintPanel{parts.require<QAbstractButton>("CmdPrint")};
}

} // namespace sonavel::ui
