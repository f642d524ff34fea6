#include "desktop/X11WindowSource.h"

#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

namespace {

bool holds(const std::vector<std::uint32_t>& items, xcb_atom_t atom) {
    return atom != XCB_ATOM_NONE && std::find(items.begin(), items.end(), atom) != items.end();
}

// What the listing asks of one client window, all asked before any answer
// is read: one round trip for every window instead of seven each.
struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    XcbRoot::ItemsAsked extents;
    XcbRoot::ItemsAsked pid;
    XcbRoot::ItemsAsked types;
    XcbRoot::ItemsAsked states;
};

Asked ask(XcbRoot& x11, xcb_window_t window) {
    xcb_connection_t* c = x11.connection();
    return {xcb_get_window_attributes(c, window),
            xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, x11.root(), 0, 0),
            x11.askItems(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL),
            x11.askItems(window, "_NET_WM_PID", XCB_ATOM_CARDINAL),
            x11.askItems(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
            x11.askItems(window, "_NET_WM_STATE", XCB_ATOM_ATOM)};
}

// The answers for one client window.
struct Client {
    std::optional<QRect> frame;  // X's device pixels; none when the window is gone or not shown
    std::vector<std::uint32_t> pid;
    std::vector<std::uint32_t> types;
    std::vector<std::uint32_t> states;
};

// Reads every answer asked, so that none is left waiting in the connection.
// The frame is the client's on the root, with the decorations the window
// manager says it added.
Client answer(XcbRoot& x11, const Asked& asked) {
    xcb_connection_t* c = x11.connection();
    const auto attributes = ownedReply(xcb_get_window_attributes_reply(c, asked.attributes, nullptr));
    const auto geometry = ownedReply(xcb_get_geometry_reply(c, asked.geometry, nullptr));
    const auto origin = ownedReply(xcb_translate_coordinates_reply(c, asked.origin, nullptr));
    const auto extents = x11.itemsAnswer(asked.extents);
    Client client{std::nullopt, x11.itemsAnswer(asked.pid), x11.itemsAnswer(asked.types),
                  x11.itemsAnswer(asked.states)};
    if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return client;
    }
    QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    if (extents.size() == 4) {
        const int left = static_cast<int>(extents[0]);
        const int right = static_cast<int>(extents[1]);
        const int top = static_cast<int>(extents[2]);
        const int bottom = static_cast<int>(extents[3]);
        frame.adjust(-left, -top, right, bottom);
    }
    client.frame = frame;
    return client;
}

}  // namespace

X11WindowSource::X11WindowSource() : x11_(XcbRoot::fromQt()) {
    if (!x11_) {
        desktopNotice("no X display: other windows are not seen, so the strip never steps aside for them");
    } else if (x11_->windowManagerCheck() == XCB_WINDOW_NONE) {
        desktopNotice("no window manager: other windows are not listed until one starts");
    }
}

WindowListing X11WindowSource::windows() const {
    WindowListing listing;
    QScreen* primary = guiApplication() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (!x11_ || primary == nullptr) {
        return listing;
    }
    XcbRoot& x11 = *x11_;
    const double ratio = primary->devicePixelRatio();
    const QRect monitor = primary->geometry();
    const QRectF nativeMonitor(monitor.x() * ratio, monitor.y() * ratio, monitor.width() * ratio,
                               monitor.height() * ratio);

    const xcb_atom_t dock = x11.atom("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t above = x11.atom("_NET_WM_STATE_ABOVE");
    const xcb_atom_t fullScreen = x11.atom("_NET_WM_STATE_FULLSCREEN");
    const auto activeAsked = x11.askItems(x11.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    const auto stackingAsked = x11.askItems(x11.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    const auto active = x11.itemsAnswer(activeAsked);
    const xcb_window_t activeWindow = active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active[0];

    // The list runs bottom to top; the rules want the front first.
    auto stacking = x11.itemsAnswer(stackingAsked);
    std::reverse(stacking.begin(), stacking.end());
    std::vector<Asked> asked;
    asked.reserve(stacking.size());
    for (const xcb_window_t window : stacking) {
        asked.push_back(ask(x11, window));
    }
    for (std::size_t i = 0; i < stacking.size(); ++i) {
        const xcb_window_t window = stacking[i];
        const auto [frame, pid, types, states] = answer(x11, asked[i]);
        if (!frame) {
            continue;
        }

        WindowInfo info;
        info.pid = pid.empty() ? 0 : static_cast<std::int32_t>(pid[0]);
        info.layer = holds(types, dock) || holds(states, above) ? NotchApps::statusLevel : 0;
        const QRectF logical(frame->x() / ratio, frame->y() / ratio, frame->width() / ratio, frame->height() / ratio);
        info.bounds = fromQt(logical, monitor);
        listing.windows.push_back(info);

        if (window == activeWindow) {
            listing.frontPID = info.pid;
        }
        // Shown (on this workspace) and over the strip's monitor, focused or
        // not: with two monitors the user may work on the other one.
        if (holds(states, fullScreen) && QRectF(*frame).intersects(nativeMonitor)) {
            listing.fullScreen = true;
        }
    }
    return listing;
}

}  // namespace kestrovan
