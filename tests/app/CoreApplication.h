#pragma once
// The QCoreApplication the application-layer tests need for signals, timers and queued calls:
// made once for the whole test program, on first use.

#include <QCoreApplication>

namespace sonavel::app {

inline void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace sonavel::app
