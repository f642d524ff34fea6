#pragma once

// The Qt application object the desktop tests need, and a wait that runs
// Qt's event loop until a condition holds.

#include "support/HangGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>

namespace kestrovan::testing {

// One QCoreApplication for the whole test program, made on first use on the
// calling (main) thread.
inline QCoreApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "test_desktop";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs the event loop until `done` or `milliseconds` passed (by default
// long: support/HangGuard.h); returns done().
inline bool runEventsUntil(const std::function<bool()>& done, int milliseconds = hangGuardMilliseconds) {
    qtApplication();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

}  // namespace kestrovan::testing
