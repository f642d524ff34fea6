#include "panel/PanelQml.h"
#include "panel/PanelTestSupport.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>

#include <vector>

namespace kestrovan {
namespace {

// Runs the event loop for a while.
void settle(int milliseconds = 100) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

std::vector<bool> reports(const QSignalSpy& spy) {
    std::vector<bool> values;
    for (const auto& arguments : spy) {
        values.push_back(arguments.at(0).toBool());
    }
    return values;
}

// Runs the event loop until the probe's reports are `expected`, as long as
// the hang guard at most; gives the reports.
std::vector<bool> reportsOnce(const QSignalSpy& spy, const std::vector<bool>& expected) {
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (reports(spy) != expected && elapsed.elapsed() < testing::hangGuardMilliseconds);
    return reports(spy);
}

TEST(WindowVisibilityTest, ReportsOnlyChangesOfItsWindowsVisibility) {
    testing::guiApplication();
    QQuickWindow window;
    WindowVisibility probe;
    QSignalSpy spy(&probe, &WindowVisibility::changed);

    std::vector<bool> expected{false};
    probe.setParentItem(window.contentItem());  // a hidden window: false, once
    EXPECT_EQ(reportsOnce(spy, expected), expected);

    window.show();
    settle();
    window.requestUpdate();
    expected.push_back(true);
    EXPECT_EQ(reportsOnce(spy, expected), expected);

    window.hide();
    expected.push_back(false);
    EXPECT_EQ(reportsOnce(spy, expected), expected);
    window.hide();  // hidden already: no report, or the next look shows one too many
    settle();

    window.show();
    expected.push_back(true);
    EXPECT_EQ(reportsOnce(spy, expected), expected);
    probe.setParentItem(nullptr);  // leaving the window after a true report
    expected.push_back(false);
    EXPECT_EQ(reportsOnce(spy, expected), expected);
}

}  // namespace
}  // namespace kestrovan
