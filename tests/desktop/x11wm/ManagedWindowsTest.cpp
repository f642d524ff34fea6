#include "desktop/ScreenSpace.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"
#include "support/OtherProgramWindow.h"
#include "support/XEventsHandled.h"
#include "x11/XvfbSession.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <vector>

namespace kestrovan {
namespace {

using testing::OtherProgramWindow;
using testing::XvfbSession;

// How many windows of the other program `source` lists.
int otherProgramWindows(X11WindowSource& source) {
    int count = 0;
    for (const WindowInfo& info : source.windows().windows) {
        count += info.pid == OtherProgramWindow::pid ? 1 : 0;
    }
    return count;
}

// The active window, as the root tells it.
std::vector<std::uint32_t> activeWindow() {
    auto root = XcbRoot::fromQt();
    return root ? root->rootItems("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW) : std::vector<std::uint32_t>{};
}

// Whether the root names `window` the active one. (Openbox names no window
// for a moment while the focus passes from one to another.)
bool isActive(const OtherProgramWindow& window) {
    return activeWindow() == std::vector<std::uint32_t>{window.id()};
}

// Whether the window manager stacks `upper` over `lower`.
bool stackedOver(const OtherProgramWindow& upper, const OtherProgramWindow& lower) {
    auto root = XcbRoot::fromQt();
    const auto stacking =
        root ? root->rootItems("_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW) : std::vector<std::uint32_t>{};
    const auto up = std::find(stacking.begin(), stacking.end(), upper.id());
    const auto low = std::find(stacking.begin(), stacking.end(), lower.id());
    return up != stacking.end() && low != stacking.end() && up > low;
}

TEST(ManagedX11Sources, AnotherWindowIsListedWithItsProcessAndFrameAndFullScreenIsSeen) {
    if (!XvfbSession::shared(true).ready()) {
        GTEST_SKIP() << "Xvfb with openbox could not be started";
    }
    X11DesktopNotices notices;
    int windowNotices = 0;
    notices.observeWindows([&] { ++windowNotices; });
    X11WindowSource source;

    const auto listed = [&]() -> std::optional<WindowInfo> {
        for (const WindowInfo& info : source.windows().windows) {
            if (info.pid == OtherProgramWindow::pid) {
                return info;
            }
        }
        return std::nullopt;
    };
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRect client(300, 200, 400, 250);
    {
        OtherProgramWindow window(client.x(), client.y(), client.width(), client.height());
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listed().has_value(); }));
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return windowNotices > 0; }))
            << "the new client changed the stacking list";
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return toQt(listed()->bounds, primary).contains(client); }))
            << "the frame holds the client";
        const QRectF frame = toQt(listed()->bounds, primary);
        EXPECT_GT(frame.height(), client.height()) << "with the title bar";
        EXPECT_LT(frame.width(), client.width() + 40) << "and not much more";
        EXPECT_EQ(listed()->layer, 0);
        EXPECT_FALSE(source.windows().fullScreen);

        window.setFullScreen(true);
        window.activate();
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return source.windows().fullScreen; }));
        // The state may come a moment before the window is made active.
        EXPECT_TRUE(XvfbSession::waitUntil([&] {
            return source.windows().frontPID == static_cast<std::int32_t>(OtherProgramWindow::pid);
        })) << "the full-screen window is in front";
        // The manager may set the state a moment before it lays the frame out.
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return toQt(listed()->bounds, primary) == QRectF(0, 0, 1920, 1080); }))
            << "the frame fills the screen";
    }
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return !listed().has_value(); })) << "a closed window leaves the list";
    EXPECT_FALSE(source.windows().fullScreen);
}

// With two monitors the user works on one while a film plays full screen on
// the other: the full-screen window still covers the strip's monitor when
// another window is active. (Xvfb keeps one monitor, which the other window
// shares here.)
TEST(ManagedX11Sources, AFullScreenWindowCountsWhetherOrNotItIsActive) {
    if (!XvfbSession::shared(true).ready()) {
        GTEST_SKIP() << "Xvfb with openbox could not be started";
    }
    X11WindowSource source;
    const auto listedCount = [&] { return otherProgramWindows(source); };
    {
        OtherProgramWindow film(100, 100, 640, 360);
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 1; }));
        film.setFullScreen(true);
        film.activate();
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return source.windows().fullScreen && isActive(film); }));

        OtherProgramWindow work(1300, 700, 400, 300);
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 2; }));
        work.activate();
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return isActive(work) && stackedOver(work, film); }))
            << "the other window is active";
        EXPECT_TRUE(source.windows().fullScreen) << "the film still covers the monitor";

        film.setFullScreen(false);
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return !source.windows().fullScreen; }));
    }
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 0; }));
}

// The film on the other monitor ends and leaves full screen while the user
// works elsewhere: nothing on the root changes, only the film's own state,
// and the strip must still hear of it. (Openbox makes a window entering full
// screen the active one; a window that is not active entering it is heard in
// the tests without a window manager.)
TEST(ManagedX11Sources, AWindowThatIsNotActiveIsHeardLeavingFullScreen) {
    if (!XvfbSession::shared(true).ready()) {
        GTEST_SKIP() << "Xvfb with openbox could not be started";
    }
    X11DesktopNotices notices;
    int windowNotices = 0;
    notices.observeWindows([&] { ++windowNotices; });
    X11WindowSource source;
    const auto listedCount = [&] { return otherProgramWindows(source); };
    {
        OtherProgramWindow film(100, 100, 640, 360);
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 1; }));
        film.setFullScreen(true);
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return source.windows().fullScreen && isActive(film); }));
        OtherProgramWindow work(1300, 700, 400, 300);
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 2; }));
        work.activate();
        // The window manager's own changes for it: the focus, and the film
        // put back among the ordinary windows under it.
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return isActive(work) && stackedOver(work, film); }));

        // What those changes told is heard before counting.
        ASSERT_TRUE(testing::xEventsHandled());
        windowNotices = 0;
        film.setFullScreen(false);
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return windowNotices > 0 && !source.windows().fullScreen; }));
        EXPECT_TRUE(isActive(work)) << "the other window stayed active";
    }
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return listedCount() == 0; }));
}

}  // namespace
}  // namespace kestrovan
