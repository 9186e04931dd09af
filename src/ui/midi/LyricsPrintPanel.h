#pragma once
// The lyric printing button as a typed control, resolved from the layout once when the
// printing controller starts; a missing name stops the program at start-up with its name.
// UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractButton;

namespace sonavel::ui {

struct LyricsPrintPanel {
    QAbstractButton& CmdPrint; // "Print Lyrics"

    static LyricsPrintPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
