#pragma once
// The QCoreApplication the application-layer tests need for signals, timers and queued calls
// (made once for the whole test program, on first use), and running its events for a while.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace sonavel::app {

inline void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Runs the event loop until `done` or `timeoutMs` (generous: no speed is asserted); returns done().
inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace sonavel::app
