#pragma once
// The frequency information panel as typed parts: its text, its close button and the menu
// items that open it. Resolved from the layout once when the info controller starts; a
// missing name stops the program at start-up with its name. UI thread only.

#include "core/healing/InfoTexts.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QLabel;

namespace sonavel::ui {

struct InfoPanel {
    QLabel& LblInfo;
    QAbstractButton& Cndexit;
    std::array<QAction*, core::kInfoTextCount> dlsbank; // items 1..10 at 0..9; never null

    static InfoPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
