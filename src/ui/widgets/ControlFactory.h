#pragma once
// Builds one widget from one row of the layout table: the right class for its kind, its
// object name ("CmdSolf(3)"), place, font, colours, caption, tooltip and initial state.
// Used by the main window while it is built; UI thread only.

#include "core/app/MainWindowLayout.h"

class QWidget;

namespace sonavel::ui {

QWidget* createControl(const core::ControlDef& control, QWidget* parent);

} // namespace sonavel::ui
