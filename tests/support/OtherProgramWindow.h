#pragma once

// A window of another program for the tests that run on an X display: a
// connection of its own, a process id that is not the test's, white, put
// where it asks to be, and the requests a user's window manager acts on.

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kestrovan::testing {

class OtherProgramWindow {
public:
    static constexpr std::uint32_t pid = 4242;

    OtherProgramWindow(int x, int y, int width, int height) : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t white = screen->white_pixel;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, &white);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        const std::uint32_t hints[18] = {1 | 2 | 4 | 8, 0, 0, 0, 0};  // user and program position and size
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~OtherProgramWindow() { xcb_disconnect(connection_); }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    xcb_window_t id() const { return window_; }

    // Whether a window manager has taken the window in: it lies in a frame of
    // the manager's. A manager lets a request about a window go unanswered
    // until then.
    bool framed() {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
        const bool inFrame = tree != nullptr && tree->parent != root_;
        std::free(tree);
        return inFrame;
    }

    // Follows from now on what the server tells the window of the keyboard,
    // for keyboardGrabbedAway(), while the window has the keyboard and no
    // grab holds it: what was told before is forgotten.
    void followKeyboard() {
        const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
        grabbedAway_ = false;
    }

    // Whether another program's keyboard grab (a popup menu's, say) has
    // taken the keyboard from the window since followKeyboard(), and not
    // given it back: the server tells the focused window of both.
    bool keyboardGrabbedAway() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (type == XCB_FOCUS_OUT && focus->mode == XCB_NOTIFY_MODE_GRAB) {
                grabbedAway_ = true;
            } else if (type == XCB_FOCUS_IN && focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
                grabbedAway_ = false;
            }
            std::free(event);
        }
        return grabbedAway_;
    }

    // Asks the window manager to make the window the active one.
    void activate() { message("_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, 0, 0, 0}); }
    // As F11 does: the window's own state changes, nothing else.
    void setFullScreen(bool on) { message("_NET_WM_STATE", {on ? 1u : 0u, atom("_NET_WM_STATE_FULLSCREEN"), 0, 1, 0}); }

private:
    xcb_atom_t atom(const char* name) {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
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
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    bool grabbedAway_ = false;
};

}  // namespace kestrovan::testing
