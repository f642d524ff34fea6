#include "desktop/QtMainQueue.h"
#include "desktop/QtScreenSource.h"
#include "desktop/ScreenSpace.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"
#include "placement/PlacementProbe.h"
#include "platform/Clocks.h"
#include "x11/XvfbSession.h"

#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstring>

#include <string>

namespace kestrovan {
namespace {

using testing::XvfbSession;

struct X11Sources : ::testing::Test {
    void SetUp() override {
        if (!XvfbSession::shared(false).ready()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
    }
    static bool setRoot(const std::string& property, const std::string& format, const std::string& value) {
        return testing::run({"xprop", "-root", "-f", property, format, "-set", property, value});
    }
    static bool removeRoot(const std::string& property) {
        return testing::run({"xprop", "-root", "-remove", property});
    }
};

TEST_F(X11Sources, TheWorkAreaComesFromTheWindowManagersHints) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cardinals;  // root property, value
        double menuBarHeight;
    };
    const Case cases[] = {
        {"no hints: the whole screen", {}, 0},
        {"a top panel in the desktop's work area", {{"_NET_WORKAREA", "0,30,1920,1050"}}, 30},
        {"GTK's area of the monitor wins",
         {{"_NET_WORKAREA", "0,30,1920,1050"}, {"_GTK_WORKAREAS_D0", "0,40,1920,1040"}},
         40},
        {"the current desktop's areas",
         {{"_NET_CURRENT_DESKTOP", "1"},
          {"_NET_WORKAREA", "0,30,1920,1050,0,24,1920,1056"},
          {"_GTK_WORKAREAS_D0", "0,40,1920,1040"}},
         24},
        {"a bottom panel leaves the top alone", {{"_NET_WORKAREA", "0,0,1920,1040"}}, 0},
    };
    QtScreenSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* property : {"_NET_WORKAREA", "_GTK_WORKAREAS_D0", "_NET_CURRENT_DESKTOP"}) {
            removeRoot(property);
        }
        for (const auto& [property, value] : c.cardinals) {
            ASSERT_TRUE(setRoot(property, "32c", value));
        }
        const auto reading = source.targetScreen();
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->monitor, (Rect{0, 0, 1920, 1080}));
        EXPECT_EQ(reading->frame, (Rect{0, 0, 1920, 1080 - c.menuBarHeight}));
        EXPECT_EQ(reading->menuBarHeight, c.menuBarHeight);
        EXPECT_EQ(reading->backingScale, 1);
        EXPECT_FALSE(reading->notch);
    }
}

TEST_F(X11Sources, TheProbeOnABareScreenPutsThePillAtTheTopCentre) {
    for (const char* property : {"_NET_WORKAREA", "_GTK_WORKAREAS_D0", "_NET_CURRENT_DESKTOP"}) {
        removeRoot(property);
    }
    QtScreenSource screens;
    X11WindowSource windows;
    X11DesktopNotices notices;
    QtMainQueue queue;
    PlacementProbe probe(screens, windows, notices, queue, monotonicSeconds, getpid());
    std::vector<PlacementResult> reports;
    probe.onChange = [&](const PlacementResult& result, bool, bool) { reports.push_back(result); };
    probe.start();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].placed());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(toQt(reports[0].placed()->rect, primary), QRectF(850, 6, 220, 35));

    // A top panel appearing moves the pill below it, through the work-area notice.
    ASSERT_TRUE(setRoot("_NET_WORKAREA", "32c", "0,30,1920,1050"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return reports.size() >= 2; }));
    ASSERT_TRUE(reports.back().placed());
    EXPECT_EQ(toQt(reports.back().placed()->rect, primary), QRectF(850, 36, 220, 35));
    probe.stop();
}

TEST_F(X11Sources, RootPropertyChangesReachTheNotices) {
    X11DesktopNotices notices;
    int screens = 0;
    int windows = 0;
    notices.observeScreens([&] { ++screens; });
    const auto token = notices.observeWindows([&] { ++windows; });
    ASSERT_TRUE(setRoot("_GTK_WORKAREAS_D3", "32c", "0,10,1920,1070"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return screens == 1; }));
    EXPECT_EQ(windows, 0);
    // Another desktop shows other windows and may have another work area.
    ASSERT_TRUE(setRoot("_NET_CURRENT_DESKTOP", "32c", "0"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return windows == 1 && screens == 2; }));

    // Unrelated properties tell nobody; a removed observer hears nothing.
    notices.remove(token);
    ASSERT_TRUE(setRoot("KESTROVAN_TEST", "32c", "1"));
    XvfbSession::waitUntil([] { return false; }, 300);
    EXPECT_EQ(screens, 2);
    ASSERT_TRUE(setRoot("_NET_CURRENT_DESKTOP", "32c", "0"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return screens == 3; }));
    EXPECT_EQ(windows, 1);
    for (const char* property : {"_GTK_WORKAREAS_D3", "_NET_CURRENT_DESKTOP", "KESTROVAN_TEST"}) {
        removeRoot(property);
    }
}

}  // namespace
}  // namespace kestrovan
