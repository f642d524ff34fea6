#include "desktop/QtScreenSource.h"
#include "x11/XvfbSession.h"

#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kestrovan {
namespace {

using testing::XvfbSession;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

// A bar of another program along the top, 20 high, with its strut, held in a
// frame as a window manager holds it (i3 publishes no work area).
struct FramedBar {
    FramedBar() : c(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        frame = xcb_generate_id(c);
        bar = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 1920, 20, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, bar, frame, 0, 0, 1920, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const std::uint32_t strut[12] = {0, 0, 20, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, bar, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                            strut);
        xcb_map_window(c, bar);
        xcb_map_window(c, frame);
        sync();
    }
    ~FramedBar() { xcb_disconnect(c); }
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* c;
    xcb_window_t frame = 0;
    xcb_window_t bar = 0;
};

// The bar's strut lowers the work area while the bar is mapped, also while
// the window manager hides its frame (i3 does under a full-screen window,
// and the strip placed then would cover the bar once it is back); a bar that
// unmapped itself reserves nothing.
TEST(DockWorkArea, ABarHiddenInItsFrameStillHoldsItsPlace) {
    if (!XvfbSession::shared(false).ready()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    FramedBar bar;
    QtScreenSource source;
    const auto top = [&] {
        const auto reading = source.targetScreen();
        return reading ? reading->menuBarHeight : -1;
    };
    EXPECT_EQ(top(), 20) << "shown";
    xcb_unmap_window(bar.c, bar.frame);
    bar.sync();
    EXPECT_EQ(top(), 20) << "its frame hidden";
    xcb_map_window(bar.c, bar.frame);
    xcb_unmap_window(bar.c, bar.bar);
    bar.sync();
    EXPECT_EQ(top(), 0) << "unmapped by its program";
}

}  // namespace
}  // namespace kestrovan
