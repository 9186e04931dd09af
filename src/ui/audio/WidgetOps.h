/*
 * Wraps a lookup by name and a state change in one call, for lists of names or a single control. A
 * failed lookup is passed over in silence, so a misspelt name shows up as a control that does not
 * change.
 */
#pragma once
// Small helpers that change a named control of the main window when it exists: the player
// code sets many states on controls by name, most of them off-screen. UI thread only.

#include "ui/app/WindowParts.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QLabel>
#include <QTimer>

#include <initializer_list>
#include <string_view>

namespace sonavel::ui::widgetops {

inline void enable(const WindowParts& w, std::initializer_list<std::string_view> names, bool on) {
    for (auto name : names) {
        if (QWidget* c = w.control(name))
            c->setEnabled(on);
    }
}

inline void show(const WindowParts& w, std::initializer_list<std::string_view> names, bool on) {
    for (auto name : names) {
        if (QWidget* c = w.control(name))
            c->setHidden(!on);
    }
}

inline void setText(const WindowParts& w, std::string_view name, const QString& text) {
    if (auto* l = w.control<QLabel>(name))
        l->setText(text);
}

// A changed value emits valueChanged, so handlers connected to the slider run as they would for a
// user's move.
inline void setValue(const WindowParts& w, std::string_view name, int value) {
    if (auto* s = w.control<QAbstractSlider>(name))
        s->setValue(value);
}

inline void setChecked(const WindowParts& w, std::string_view name, bool on) {
    if (auto* b = w.control<QAbstractButton>(name))
        b->setChecked(on);
}

// A button that is not found counts as unchecked.
inline bool isChecked(const WindowParts& w, std::string_view name) {
    auto* b = w.control<QAbstractButton>(name);
    return b && b->isChecked();
}

inline void enableMenu(const WindowParts& w, std::initializer_list<std::string_view> names, bool on) {
    for (auto name : names) {
        if (QAction* a = w.menuAction(name))
            a->setEnabled(on);
    }
}

// Needs a non-const window, unlike its neighbours, and passes names on without a lookup of its
// own.
inline void runTimer(WindowParts& w, std::initializer_list<std::string_view> names, bool on) {
    for (auto name : names)
        w.setTimerRunning(name, on);
}

} // namespace sonavel::ui::widgetops
