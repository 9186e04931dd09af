#pragma once
// Builds one widget from one row of the layout table: the right class for its kind, its
// object name ("CmdSolf(3)"), place, font, colours, caption, tooltip and initial state.
// Used by the main window while it is built; UI thread only.

#include "core/app/MainWindowLayout.h"

class QWidget;

namespace sonavel::ui {

QWidget* createControl(const core::ControlDef& control, QWidget* parent);
// The same, for a window whose visible area is not the fixed one: `seen` says whether the
// control lies inside it (a control out of sight never takes the keyboard).
QWidget* createControl(const core::ControlDef& control, QWidget* parent, bool seen);

} // namespace sonavel::ui
