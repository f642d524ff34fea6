#include "desktop/ScreenSpace.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"
#include "x11/XvfbSession.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <array>
#include <cstring>

namespace kestrovan {
namespace {

using testing::XvfbSession;

// A window of another program: a connection of its own to the display, with
// a process id that is not ours.
class ForeignWindow {
public:
    static constexpr std::uint32_t pid = 4242;

    ForeignWindow(int x, int y, int width, int height) : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                          nullptr);
        set("_NET_WM_PID", XCB_ATOM_CARDINAL, pid);
        // Place it where it asks to be.
        const std::uint32_t hints[18] = {1 | 2 | 4 | 8, 0, 0, 0, 0};  // user and program position and size
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~ForeignWindow() { xcb_disconnect(connection_); }

    // Asks the window manager to put the window in full screen and make it active.
    void fullScreenAndActive() {
        message("_NET_WM_STATE", {1, atom("_NET_WM_STATE_FULLSCREEN"), 0, 1, 0});
        message("_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, 0, 0, 0});
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return found;
    }
    void set(const char* property, xcb_atom_t type, std::uint32_t value) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom(property), type, 32, 1, &value);
    }
    void message(const char* type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window_;
        event.type = atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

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
            if (info.pid == ForeignWindow::pid) {
                return info;
            }
        }
        return std::nullopt;
    };
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRect client(300, 200, 400, 250);
    {
        ForeignWindow window(client.x(), client.y(), client.width(), client.height());
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return listed().has_value(); }));
        EXPECT_TRUE(XvfbSession::waitUntil([&] { return windowNotices > 0; }))
            << "the new client changed the stacking list";
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return toQt(listed()->bounds, primary).contains(client); }))
            << "the frame holds the client";
        const QRectF frame = toQt(listed()->bounds, primary);
        EXPECT_GT(frame.height(), client.height()) << "with the title bar";
        EXPECT_LT(frame.width(), client.width() + 40) << "and not much more";
        EXPECT_EQ(listed()->layer, 0);
        EXPECT_FALSE(source.windows().activeFullScreen);

        window.fullScreenAndActive();
        ASSERT_TRUE(XvfbSession::waitUntil([&] { return source.windows().activeFullScreen; }));
        EXPECT_EQ(source.windows().frontPID, static_cast<std::int32_t>(ForeignWindow::pid));
        EXPECT_EQ(toQt(listed()->bounds, primary), QRectF(0, 0, 1920, 1080));
    }
    ASSERT_TRUE(XvfbSession::waitUntil([&] { return !listed().has_value(); })) << "a closed window leaves the list";
    EXPECT_FALSE(source.windows().activeFullScreen);
}

}  // namespace
}  // namespace kestrovan
