/*
 * Walks a span of settings from first to last and makes one window call for each, so a later entry
 * for the same name overrides an earlier one.
 */
#pragma once
// Applies a step of the transport table to the main window's controls, menus and timers.
// UI thread only.

#include "core/audio/TransportControls.h"
#include "ui/app/WindowParts.h"

#include <QAbstractButton>
#include <QAction>

#include <span>

namespace sonavel::ui {

inline void applyTransport(WindowParts& w, std::span<const core::ControlSetting> settings) {
    using C = core::ControlChange;
    for (const core::ControlSetting& s : settings) {
        switch (s.change) {
        case C::Enable:
        case C::Disable:
            // A name the window does not find is skipped, and the rest of the step still runs.
            if (QWidget* c = w.control(s.name))
                c->setEnabled(s.change == C::Enable);
            break;
        case C::Show:
        case C::Hide:
            if (QWidget* c = w.control(s.name))
                c->setHidden(s.change == C::Hide);
            break;
        case C::Check:
        case C::Uncheck:
            // setChecked emits toggled but not clicked, so handlers connected to clicked do not
            // run when a step sets a button.
            if (auto* b = w.control<QAbstractButton>(s.name))
                b->setChecked(s.change == C::Check);
            break;
        case C::MenuOn:
        case C::MenuOff:
            if (QAction* a = w.menuAction(s.name))
                a->setEnabled(s.change == C::MenuOn);
            break;
        case C::TimerOn:
        case C::TimerOff:
            w.setTimerRunning(s.name, s.change == C::TimerOn);
            break;
        }
    }
}

} // namespace sonavel::ui
