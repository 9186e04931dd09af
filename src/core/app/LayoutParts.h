#pragma once
// The two halves of the control table, kept in separate files: controls inside the visible
// area and controls placed beyond it. Internal to the layout; use mainWindowControls().

#include "core/app/MainWindowLayout.h"

namespace sonavel::core {

std::span<const ControlDef> visibleAreaControls();
std::span<const ControlDef> offscreenControls();

} // namespace sonavel::core
