#pragma once

// For the tests on an X display with a window manager: a wait for the manager
// to have dealt with what it was sent, which holds however slowly a busy
// machine runs it.

#include "support/HangGuard.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace kestrovan::testing {

// The probes' connection to the display DISPLAY names, kept for the
// process's life. A connection closed frees its range of window ids for the
// next client that connects: that client's first window would bear the last
// probe's id while the window manager is still letting the probe go, and the
// manager's undoing of the probe's frame (back to the root, unmapped, at the
// probe's size) would fall on that window instead.
inline xcb_connection_t* probeConnection() {
    struct Connections {
        std::map<std::string, xcb_connection_t*> open;
        ~Connections() {
            for (const auto& [display, c] : open) {
                xcb_disconnect(c);
            }
        }
    };
    static Connections connections;
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t*& c = connections.open[display != nullptr ? display : ""];
    if (c != nullptr) {
        // A round trip tells whether the server it went to is still there.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    if (c != nullptr && xcb_connection_has_error(c) != 0) {
        // That server is gone; another may run there now.
        xcb_disconnect(c);
        c = nullptr;
    }
    if (c == nullptr) {
        c = xcb_connect(nullptr, nullptr);
    }
    return c;
}

namespace detail {

inline xcb_atom_t probeAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

}  // namespace detail

// Whether a window manager runs on the display: the root names a window that
// names itself. A manager that has gone leaves the root naming a window that
// is no more, and the next one may not have begun yet.
inline bool windowManagerRuns() {
    xcb_connection_t* c = probeConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto checkWindow = [&](xcb_window_t on) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, on, detail::probeAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const xcb_window_t named = reply != nullptr && xcb_get_property_value_length(reply) == 4
                                       ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply))
                                       : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return named;
    };
    const xcb_window_t check = checkWindow(root);
    return check != XCB_WINDOW_NONE && checkWindow(check) == check;
}

// Whether the running window manager has handled everything sent to it so
// far: a window mapped now, which takes no focus, lies in a frame of the
// manager's within `milliseconds` (a manager handles its requests in order),
// `meanwhile` run between the looks. The window goes again. True at once
// without a manager.
inline bool windowManagerCaughtUp(const std::function<void()>& meanwhile, int milliseconds = hangGuardMilliseconds) {
    xcb_connection_t* c = probeConnection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const auto atom = [c](const char* name) { return detail::probeAtom(c, name); };
    const bool managed = windowManagerRuns();
    bool caughtUp = !managed;
    if (managed) {
        // No input (its hints), no focus on mapping (a user time of 0).
        const std::uint32_t hints[9] = {1, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        const std::uint32_t never = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1,
                            &never);
        // A manager still starting drops the map requests it takes: the
        // request is made again until the window is taken in.
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto asked = start - std::chrono::seconds(1);
        while (!caughtUp && Clock::now() - start < std::chrono::milliseconds(milliseconds)) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
            caughtUp = tree != nullptr && tree->parent != screen->root;
            std::free(tree);
            if (!caughtUp && Clock::now() - asked > std::chrono::milliseconds(500)) {
                xcb_map_window(c, probe);
                xcb_flush(c);
                asked = Clock::now();
            }
            if (!caughtUp) {
                meanwhile();
            }
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return caughtUp;
}

// Makes a request of the window manager until `done`, as a user asks again
// when nothing came of a click: a busy manager, or one still starting, may
// let a request go unanswered, and nothing then asks it again. Each time the
// manager has dealt with the request, and with what the server told it of
// its own answer, before `done` is asked; `meanwhile` runs between the looks.
// False when `done` had not come within the hang guard.
inline bool askedUntil(const std::function<void()>& ask, const std::function<bool()>& done,
                       const std::function<void()>& meanwhile) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + hangGuard;
    const auto left = [&] {
        return static_cast<int>(
            std::max<std::int64_t>(0, duration_cast<milliseconds>(end - steady_clock::now()).count()));
    };
    for (;;) {
        ask();
        // The second look comes after what the manager did for the first, and
        // what it heard of that (a focus change, say), has been handled.
        if (windowManagerCaughtUp(meanwhile, left())) {
            windowManagerCaughtUp(meanwhile, left());
        }
        meanwhile();
        if (done()) {
            return true;
        }
        if (left() == 0) {
            return false;
        }
    }
}

}  // namespace kestrovan::testing
