#pragma once
// Keeps the wait cursor up while the window is blocked by a measurement. UI thread only.

#include <QCursor>
#include <QGuiApplication>

namespace sonavel::ui {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace sonavel::ui
