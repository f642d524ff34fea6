/*
 * These tests write window manager hints into a real X server and check what the screen source,
 * the window source, the notices and the placement probe make of them. The shared session runs
 * without a window manager, so the tests play that part themselves, through xprop or a second xcb
 * connection acting as another program. Readings are asked for directly, while notices arrive only
 * as Qt's event loop runs, hence the waits between a change and its check. Root properties outlive
 * a test on the shared server, so tests clear those they depend on or leave behind.
 */
#include "desktop/QtMainQueue.h"
#include "desktop/QtScreenSource.h"
#include "desktop/ScreenSpace.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"
#include "placement/PlacementProbe.h"
#include "platform/Clocks.h"
#include "support/XEventsHandled.h"
#include "x11/XvfbSession.h"

#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstring>

#include <string>

namespace kestrovan {
namespace {

using testing::XvfbSession;

struct X11Sources : ::testing::Test {
    // A skip in SetUp keeps the test body from running, so the bodies can take the display and the
    // QGuiApplication for granted.
    void SetUp() override {
        if (!XvfbSession::shared(false).ready()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
    }
    // Waits for xprop to end and is true only when it exits with 0. The format "32c" used below
    // means 32-bit cardinals, given as a comma-separated list.
    static bool setRoot(const std::string& property, const std::string& format, const std::string& value) {
        return testing::run({"xprop", "-root", "-f", property, format, "-set", property, value});
    }
    // The callers ignore the result, so clearing a property that is not set cannot fail a test.
    static bool removeRoot(const std::string& property) {
        return testing::run({"xprop", "-root", "-remove", property});
    }
    // Another program's window, unmapped.
    static xcb_window_t createWindow(xcb_connection_t* other) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t window = xcb_generate_id(other);
        // The request may stay in the connection's buffer until the caller flushes or waits for a
        // reply.
        xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 640, 360, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        return window;
    }
    static xcb_atom_t internAtom(xcb_connection_t* other, const char* name) {
        // The 0 asks the server to create the atom when nobody has named it yet. Waiting for the
        // reply also sends whatever this connection had buffered.
        const auto cookie = xcb_intern_atom(other, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(other, cookie, nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
        // xcb hands the reply over to the caller, and free accepts the null of a failed request.
        std::free(reply);
        return found;
    }
};

TEST_F(X11Sources, TheWorkAreaComesFromTheWindowManagersHints) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cardinals;  // root property, value
        double menuBarHeight;
    };
    // _NET_WORKAREA holds four numbers for each desktop: x, y, width, height. With desktop 1
    // current, "0,30,1920,1050,0,24,1920,1056" gives its second group and so 24; the GTK area of
    // desktop 0 does not count then, but that of desktop 1 does and wins with 50.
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
        {"the current desktop's GTK areas",
         {{"_NET_CURRENT_DESKTOP", "1"},
          {"_NET_WORKAREA", "0,30,1920,1050,0,24,1920,1056"},
          {"_GTK_WORKAREAS_D0", "0,40,1920,1040"},
          {"_GTK_WORKAREAS_D1", "0,50,1920,1030"}},
         50},
        {"a bottom panel leaves the top alone", {{"_NET_WORKAREA", "0,0,1920,1040"}}, 0},
    };
    // One source serves all the cases, so a reading kept from its construction would fail as soon
    // as the hints change.
    QtScreenSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would still find desktop 1 current with its GTK area, and
        // read 50 where 0 is expected.
        for (const char* property :
             {"_NET_WORKAREA", "_GTK_WORKAREAS_D0", "_GTK_WORKAREAS_D1", "_NET_CURRENT_DESKTOP"}) {
            removeRoot(property);
        }
        for (const auto& [property, value] : c.cardinals) {
            ASSERT_TRUE(setRoot(property, "32c", value));
        }
        // No events are run between setting the hints and this call, so the reading cannot rest on
        // a notice having arrived.
        const auto reading = source.targetScreen();
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->monitor, (Rect{0, 0, 1920, 1080}));
        // The origin is the bottom left, so a top panel shortens the frame and leaves y at 0: 30
        // at the top gives a height of 1050. The bottom panel's case expects the full 1080, as
        // only the top is taken off.
        EXPECT_EQ(reading->frame, (Rect{0, 0, 1920, 1080 - c.menuBarHeight}));
        EXPECT_EQ(reading->menuBarHeight, c.menuBarHeight);
        EXPECT_EQ(reading->backingScale, 1);
        EXPECT_FALSE(reading->notch);
        // The one screen of this display, measured alike.
        EXPECT_EQ(source.screens(), std::vector<ScreenReading>{*reading});
    }
}

TEST_F(X11Sources, TheProbeOnABareScreenPutsThePillAtTheTopCentre) {
    // With no current desktop named, desktop 0 counts, so its GTK area would override the panel
    // set later in this test.
    for (const char* property : {"_NET_WORKAREA", "_GTK_WORKAREAS_D0", "_NET_CURRENT_DESKTOP"}) {
        removeRoot(property);
    }
    QtScreenSource screens;
    X11WindowSource windows;
    X11DesktopNotices notices;
    QtMainQueue queue;
    PlacementProbe probe(screens, windows, notices, queue, monotonicSeconds, getpid());
    std::vector<PlacementResult> reports;
    // Set before start, because the first report comes inside that call: it is counted below
    // before any event has run.
    probe.onChange = [&](const PlacementResult& result, bool, bool) { reports.push_back(result); };
    probe.start();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].placed());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // Centred, x is (1920 - 220) / 2 = 850, and the top edge is 6 below the screen's.
    EXPECT_EQ(toQt(reports[0].placed()->rect, primary), QRectF(850, 6, 220, 35));

    // A top panel appearing moves the pill below it, through the work-area
    // notice. (A notice of the properties cleared above may come first.)
    ASSERT_TRUE(setRoot("_NET_WORKAREA", "32c", "0,30,1920,1050"));
    // An unplaced report gives an empty rectangle, which never equals the expected one, so the
    // wait goes on. The list is not empty here, as the first report was asserted above.
    const auto lastPlace = [&] {
        return reports.back().placed() ? toQt(reports.back().placed()->rect, primary) : QRectF();
    };
    // The panel's 30 plus the gap of 6 gives 36. Only the latest report is compared, since the
    // number of reports before it is not fixed.
    EXPECT_TRUE(XvfbSession::waitUntil([&] { return lastPlace() == QRectF(850, 36, 220, 35); }))
        << "the last report puts it at " << lastPlace().x() << ", " << lastPlace().y();
    // The probe is stopped while the list its callback writes to still exists; declared later, the
    // list is destroyed before the probe.
    probe.stop();
}

TEST_F(X11Sources, RootPropertyChangesReachTheNotices) {
    X11DesktopNotices notices;
    int screens = 0;
    int windows = 0;
    notices.observeScreens([&] { ++screens; });
    const auto token = notices.observeWindows([&] { ++windows; });
    // A work area of a desktop that is not current still counts as a change of the screens, and of
    // them alone.
    ASSERT_TRUE(setRoot("_GTK_WORKAREAS_D3", "32c", "0,10,1920,1070"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return screens == 1; }));
    EXPECT_EQ(windows, 0);
    // Another desktop shows other windows and may have another work area.
    ASSERT_TRUE(setRoot("_NET_CURRENT_DESKTOP", "32c", "0"));
    // One property change tells both observers, taking the windows from 0 to 1 and the screens
    // from 1 to 2.
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return windows == 1 && screens == 2; }));

    // Unrelated properties tell nobody; a removed observer hears nothing.
    notices.remove(token);
    ASSERT_TRUE(setRoot("KESTROVAN_TEST", "32c", "1"));
    // Nothing is expected to change, so there is no count to wait for; the events must be known to
    // be handled before the counts mean anything.
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(screens, 2);
    // The value is the same as before, but the X server reports every write of a property. The
    // screens reaching 3 shows that this one arrived, so windows still at 1 means the removed
    // observer was passed over.
    ASSERT_TRUE(setRoot("_NET_CURRENT_DESKTOP", "32c", "0"));
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return screens == 3; }));
    EXPECT_EQ(windows, 1);
    for (const char* property : {"_GTK_WORKAREAS_D3", "_NET_CURRENT_DESKTOP", "KESTROVAN_TEST"}) {
        removeRoot(property);
    }
}

// A window already active going full screen changes only its own state, not
// the root's: the notices hear it all the same.
TEST_F(X11Sources, TheActiveWindowsOwnStateReachesTheNotices) {
    X11DesktopNotices notices;
    int windows = 0;
    notices.observeWindows([&] { ++windows; });

    // Another program's window, made active as a window manager would.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t window = createWindow(other);
    const auto atom = [other](const char* name) { return internAtom(other, name); };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    // xcb only buffers requests; without the flush the server might not see the change and the
    // wait would run out.
    xcb_flush(other);
    // The root's change is heard before the window's own state is touched, so each later change
    // must add exactly one.
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return windows == 1; }));

    // The expected count also picks the step: 2 sets the full-screen state, 3 deletes the
    // property, which the server reports as a change too.
    for (const int expected : {2, 3}) {
        if (expected == 2) {
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 1, &fullScreen);
        } else {
            xcb_delete_property(other, window, state);
        }
        xcb_flush(other);
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return windows == expected; })) << "change " << expected - 1;
    }
    // Its other properties tell nothing.
    const std::string title = "a title";
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    // Done by the server (a round trip of the other connection), and all it told heard.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(windows, 3);
    // Closing the connection destroys the window, so the root stops naming it first.
    removeRoot("_NET_ACTIVE_WINDOW");
    xcb_disconnect(other);
}

// Every window the window manager lists is heard entering or leaving full
// screen, active or not, and the list is followed as it changes: a window
// that leaves it is no longer watched, unless Qt watched it for itself, and
// a window gone before it left is simply forgotten.
TEST_F(X11Sources, TheStateOfEveryListedWindowReachesTheNotices) {
    X11DesktopNotices notices;
    int windows = 0;
    notices.observeWindows([&] { ++windows; });

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t film = createWindow(other);
    const xcb_window_t work = createWindow(other);
    QWindow qtWindow;
    // Creates the native window without showing it, so that there is an id to list.
    qtWindow.create();
    const auto own = static_cast<xcb_window_t>(qtWindow.winId());
    const auto atom = [other](const char* name) { return internAtom(other, name); };
    // Replaces the whole list, so a window left out of the call has left the list.
    const auto list = [&](std::vector<xcb_window_t> listed) {
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            static_cast<std::uint32_t>(listed.size()), listed.data());
        xcb_flush(other);
    };
    // Whether the program's own connection hears the window's property changes.
    const auto heard = [](xcb_window_t watched) {
        // The server keeps an event mask for each client and answers with the asker's own, so the
        // question must go over Qt's connection and not the other program's. A destroyed window
        // gives no reply and counts as not heard.
        xcb_connection_t* c = XcbRoot::fromQt()->connection();
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, watched), nullptr);
        const bool hears = reply != nullptr && (reply->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
        std::free(reply);
        return hears;
    };
    ASSERT_TRUE(heard(own)) << "Qt watches its own window";
    ASSERT_FALSE(heard(film));

    // The work window is the active one, so the film is watched only for being listed.
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &work);
    list({film, work, own});
    // The two root changes together leave the count at 1; the exact counts below build on that.
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return heard(film) && heard(work) && windows == 1; }));

    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    for (const int expected : {2, 3}) {
        if (expected == 2) {
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, film, state, XCB_ATOM_ATOM, 32, 1, &fullScreen);
        } else {
            xcb_delete_property(other, film, state);
        }
        xcb_flush(other);
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return windows == expected; }))
            << "the film, not active, " << (expected == 2 ? "entering" : "leaving") << " full screen";
    }

    // The film and Qt's window leave in the same change, but only the film's watch may end:
    // dropping Qt's would cost it its own property events.
    list({work});
    EXPECT_TRUE(XvfbSession::waitUntil([&] { return !heard(film); })) << "a window that left is no longer watched";
    EXPECT_TRUE(heard(own)) << "Qt's own watch is left alone";

    // Destroyed while still listed and active, so the notices meet a window that no longer exists
    // when the next list drops it.
    xcb_destroy_window(other, work);
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &film);
    list({film});
    EXPECT_TRUE(XvfbSession::waitUntil([&] { return heard(film); })) << "the list is still followed";

    xcb_destroy_window(other, film);
    // Sends the destroy before xprop, on a connection of its own, removes the hints, so the film
    // too goes while it is still listed.
    xcb_flush(other);
    for (const char* property : {"_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW"}) {
        removeRoot(property);
    }
    xcb_disconnect(other);
}

}  // namespace
}  // namespace kestrovan
