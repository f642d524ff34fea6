#include "panel/PanelQml.h"
#include "panel/PanelTestSupport.h"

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

TEST(WindowVisibilityTest, ReportsOnlyChangesOfItsWindowsVisibility) {
    testing::guiApplication();
    QQuickWindow window;
    WindowVisibility probe;
    QSignalSpy spy(&probe, &WindowVisibility::changed);

    probe.setParentItem(window.contentItem());  // a hidden window: false, once
    settle();
    EXPECT_EQ(reports(spy), std::vector<bool>{false});

    window.show();
    settle();
    window.requestUpdate();
    settle();
    EXPECT_EQ(reports(spy), (std::vector<bool>{false, true}));

    window.hide();
    settle();
    window.hide();
    settle();
    EXPECT_EQ(reports(spy), (std::vector<bool>{false, true, false}));

    window.show();
    settle();
    probe.setParentItem(nullptr);  // leaving the window after a true report
    settle();
    EXPECT_EQ(reports(spy), (std::vector<bool>{false, true, false, true, false}));
}

}  // namespace
}  // namespace kestrovan
