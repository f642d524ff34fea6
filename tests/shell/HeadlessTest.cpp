/*
 * Runs the windows, tray and single-instance check in a child process that has no display, and
 * judges them by exit code and log. The child builds each object, calls it as the app would, then
 * reports true only if the display-dependent queries came back empty and the strip's frame still
 * came due. The parent matches the child's error output.
 */
#include "hibit/ArtLibrary.h"
#include "shell/LocalSingleInstance.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtPanelWindow.h"
#include "shell/QtStatusTray.h"
#include "shell/QtStripWindow.h"
#include "shell/X11Session.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <limits>

namespace kestrovan {
namespace {

// Without an X display every window, the tray and the position checks stay
// inert: they say so in the log and nothing fails.
bool inertWithoutDisplay() {
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    int argc = 1;
    char name[] = "test_shell";
    char* argv[] = {name, nullptr};
    // The environment is set before this line because Qt picks its platform when the application
    // is constructed. The argument array must outlive the application.
    QApplication app(argc, argv);
    ArtLibrary library(std::nullopt, [](const LogRecord&) {});
    {
        QtStripWindow strip;
        QtHotspotWindow hotspot(strip);
        QtPanelWindow panel(QUrl::fromLocalFile("/nonexistent/Panel.qml"));
        QtStatusTray tray(library, StatusIcon::sword, 0);
        LocalSingleInstance instance("kestrovan-headless-" + std::to_string(::getpid()));
        int due = 0;
        strip.frameDue = [&] { ++due; };
        strip.place({850, 1039, 220, 35}, 0);
        strip.showFrame(raster::Image::make(220, 35, std::vector<std::uint8_t>(220 * 35 * 4, 0)), 0.01);
        strip.orderFront();
        hotspot.setFrame({850, 1039, 220, 35});
        hotspot.orderFront();
        panel.open({730, 700, 460, 300}, true);
        panel.setHeight(200);
        // The strip's first frame comes due, drawn or not.
        static_cast<void>(QTest::qWaitFor([&] { return due > 0; }, testing::hangGuardMilliseconds));
        tray.popUpMenu({900, 1060});
        tray.menu().close();
        // Any one of these makes the run fail. The instance starts only if all the others pass,
        // and its name carries the process id so that parallel runs do not meet.
        if (X11Session::connection() || X11Session::windowManagerRunning() || X11Session::compositorRunning() ||
            X11Session::rootGeometry(strip) || tray.isShown() || panel.content() || due == 0 ||
            instance.start() != SingleInstance::Outcome::first) {
            return false;
        }
        strip.orderOut();
        panel.close();
    }
    return true;
}

void runWithoutDisplay() {
    std::exit(inertWithoutDisplay() ? 0 : 1);
}

TEST(HeadlessTest, withoutADisplayEverythingStaysInertAndSaysWhy) {
    // This style starts the test binary afresh for the child, so no earlier state is inherited,
    // and the changed environment ends with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithoutDisplay(), ::testing::ExitedWithCode(0),
                "no X display.*\n(.*\n)*.*the panel's content did not load");
}

}  // namespace
}  // namespace kestrovan
