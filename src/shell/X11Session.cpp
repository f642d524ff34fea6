#include "shell/X11Session.h"

#include "desktop/XcbRoot.h"
#include "shell/NoticeOnce.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace kestrovan::X11Session {

namespace {

// Qt's display seen from its root; none (said once) off xcb.
std::optional<XcbRoot> display() {
    std::optional<XcbRoot> root = XcbRoot::fromQt();
    if (!root) {
        static bool said = false;
        noticeOnce(said, "no X display: the strip's window states and position checks are off");
    }
    return root;
}

}  // namespace

xcb_connection_t* connection() {
    const auto root = display();
    return root ? root->connection() : nullptr;
}

bool windowManagerRunning() {
    auto root = display();
    if (!root) {
        return false;
    }
    const bool running = root->rootItems("_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).size() == 1;
    if (!running) {
        static bool said = false;
        noticeOnce(said, "no window manager: the strip is placed by the X server alone");
    }
    return running;
}

bool compositorRunning() {
    auto root = display();
    if (!root) {
        return false;
    }
    // Qt's xcb platform talks to one screen of the display: the first.
    xcb_connection_t* c = root->connection();
    auto reply =
        ownedReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, root->atom("_NET_WM_CM_S0")), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

std::optional<QRect> rootGeometry(const QWindow& window) {
    auto root = display();
    if (!root || !window.handle()) {
        return std::nullopt;
    }
    xcb_connection_t* c = root->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    auto geometry = ownedReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    auto place =
        ownedReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root->root(), 0, 0), nullptr));
    if (!place) {
        return std::nullopt;
    }
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

void prepareToMap(QWindow& window) {
    auto root = display();
    if (!root) {
        return;
    }
    xcb_connection_t* c = root->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::vector<std::uint32_t> states = root->items(id, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}) {
        const xcb_atom_t a = root->atom(name);
        if (a != XCB_ATOM_NONE && std::find(states.begin(), states.end(), a) == states.end()) {
            states.push_back(a);
        }
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, root->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // Managers that do not know the sticky state still honour this.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, root->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

std::vector<std::string> windowTypes(const QWindow& window) {
    std::vector<std::string> names;
    auto root = display();
    if (!root || !window.handle()) {
        return names;
    }
    for (const std::uint32_t a :
         root->items(static_cast<xcb_window_t>(window.winId()), "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)) {
        names.push_back(root->atomName(a));
    }
    return names;
}

}  // namespace kestrovan::X11Session
