#pragma once
// The frequency descriptions of the "Info Solfeggio Frequency" menu and its item captions,
// keyed 1..10 like the menu items (174 Hz ... 963 Hz). Immutable; any thread may read them.

#include <string>

namespace sonavel::core {

inline constexpr int kInfoTextCount = 10;

// Text shown for menu item `menuIndex` (1..10), UTF-8; an empty string for any other index.
const std::string& infoText(int menuIndex);

// Caption of menu item `menuIndex` (1..10), e.g. "174 Hertz"; an empty string for any other index.
const std::string& infoMenuCaption(int menuIndex);

} // namespace sonavel::core
