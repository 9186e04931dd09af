/*
 * Resolves the text, the button and the numbered menu items of the information panel.
 */
#include "ui/healing/InfoPanel.h"

#include <QAbstractButton>
#include <QLabel>

#include <string>

namespace sonavel::ui {

InfoPanel InfoPanel::resolve(const WindowParts& parts) {
    std::array<QAction*, core::kInfoTextCount> items{};
    // Menu names count from 1 and the array from 0: "dlsbank(1)" goes to items[0].
    for (int i = 1; i <= core::kInfoTextCount; ++i)
        items[static_cast<std::size_t>(i - 1)] = &parts.requireMenu("dlsbank(" + std::to_string(i) + ")");
    return InfoPanel{parts.require<QLabel>("LblInfo"), parts.require<QAbstractButton>("Cndexit"), items};
}

} // namespace sonavel::ui
