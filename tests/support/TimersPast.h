#pragma once

// For the tests that run Qt's events: a wait that ends once every Qt timer of
// a given length started before it has fired, for what such a timer brings or
// must not bring, however slowly a busy machine runs the events.

#include "support/HangGuard.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <memory>

namespace kestrovan::testing {

// Runs Qt's events until a timer of `milliseconds` started now has fired:
// every timer of as long started before it has fired by then (Qt fires them
// in order; the 5 % added covers a coarse timer's slack).
inline bool timersPast(int milliseconds) {
    const auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(milliseconds + milliseconds / 20 + 1, Qt::PreciseTimer, [fired] { *fired = true; });
    return QTest::qWaitFor([&] { return *fired; }, milliseconds + hangGuardMilliseconds);
}

}  // namespace kestrovan::testing
