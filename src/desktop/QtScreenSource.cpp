#include "desktop/QtScreenSource.h"

#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrovan {

namespace {

QRect scaled(const QRect& rect, double factor) {
    return QRect(static_cast<int>(std::lround(rect.x() * factor)), static_cast<int>(std::lround(rect.y() * factor)),
                 static_cast<int>(std::lround(rect.width() * factor)),
                 static_cast<int>(std::lround(rect.height() * factor)));
}

// The quadruples x, y, width, height of a work-area property.
std::vector<QRect> rectangles(const std::vector<std::uint32_t>& items) {
    std::vector<QRect> found;
    for (std::size_t i = 0; i + 3 < items.size(); i += 4) {
        found.emplace_back(static_cast<int>(items[i]), static_cast<int>(items[i + 1]), static_cast<int>(items[i + 2]),
                           static_cast<int>(items[i + 3]));
    }
    return found;
}

}  // namespace

QtScreenSource::QtScreenSource() : x11_(XcbRoot::fromQt()) {
    if (guiApplication() == nullptr) {
        desktopNotice("no graphical session: the strip has no screen to go on");
    } else if (!x11_) {
        desktopNotice("not on an X display: the work area comes from Qt alone");
    }
}

std::optional<QRect> QtScreenSource::hintedWorkArea(const QRect& monitor) const {
    if (!x11_) {
        return std::nullopt;
    }
    // Asked together, one round trip: the first workspace's GTK areas are
    // asked before the current workspace is known, and asked again for another.
    const xcb_window_t root = x11_->root();
    const auto currentAsked = x11_->askItems(root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    const auto firstGtkAsked = x11_->askItems(root, "_GTK_WORKAREAS_D0", XCB_ATOM_CARDINAL);
    const auto areasAsked = x11_->askItems(root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    const auto current = x11_->itemsAnswer(currentAsked);
    const std::uint32_t desktop = current.empty() ? 0 : current[0];
    auto gtkAreas = x11_->itemsAnswer(firstGtkAsked);
    const auto areas = rectangles(x11_->itemsAnswer(areasAsked));
    if (desktop != 0) {
        gtkAreas = x11_->rootItems("_GTK_WORKAREAS_D" + std::to_string(desktop), XCB_ATOM_CARDINAL);
    }
    // GTK's list holds one area per monitor: take the one lying on this monitor.
    for (const QRect& area : rectangles(gtkAreas)) {
        if (monitor.contains(area) && !area.isEmpty()) {
            return area;
        }
    }
    // One area for the whole desktop, which may span several monitors.
    if (desktop < areas.size()) {
        const QRect area = areas[desktop].intersected(monitor);
        if (!area.isEmpty()) {
            return area;
        }
    }
    // Managers that publish no work area (i3) still leave their docks' struts.
    return dockWorkArea(monitor);
}

std::optional<QRect> QtScreenSource::dockWorkArea(const QRect& monitor) const {
    xcb_connection_t* c = x11_->connection();
    const auto children = [c](xcb_window_t parent) {
        std::vector<xcb_window_t> found;
        const auto tree = ownedReply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        if (tree) {
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            found.assign(first, first + xcb_query_tree_children_length(tree.get()));
        }
        return found;
    };
    // A manager may have put the dock into a frame of its own: look one level down too.
    std::vector<xcb_window_t> windows = children(x11_->root());
    std::vector<xcb_query_tree_cookie_t> treeCookies;
    for (const xcb_window_t window : windows) {
        treeCookies.push_back(xcb_query_tree(c, window));
    }
    const std::size_t topLevel = windows.size();
    for (std::size_t i = 0; i < topLevel; ++i) {
        const auto tree = ownedReply(xcb_query_tree_reply(c, treeCookies[i], nullptr));
        if (tree) {
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            windows.insert(windows.end(), first, first + xcb_query_tree_children_length(tree.get()));
        }
    }
    const xcb_atom_t partial = x11_->atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = x11_->atom("_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE || whole == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    struct Asked {
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t whole;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    for (const xcb_window_t window : windows) {
        asked.push_back({xcb_get_property(c, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                         xcb_get_property(c, 0, window, whole, XCB_ATOM_CARDINAL, 0, 4),
                         xcb_get_window_attributes(c, window)});
    }
    const auto values = [c](xcb_get_property_cookie_t cookie) {
        std::vector<std::uint32_t> items;
        const auto reply = ownedReply(xcb_get_property_reply(c, cookie, nullptr));
        if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
            const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            items.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
        }
        return items;
    };
    int top = monitor.top();
    for (const Asked& ask : asked) {
        std::vector<std::uint32_t> strut = values(ask.partial);
        std::vector<std::uint32_t> plain = values(ask.whole);
        const auto attributes = ownedReply(xcb_get_window_attributes_reply(c, ask.attributes, nullptr));
        // A bar its window manager hides in its frame (i3 under a full-screen
        // window) keeps its place: it is back as soon as the full screen ends.
        if (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
            continue;
        }
        if (strut.size() < 12) {
            if (plain.size() < 4) {
                continue;
            }
            // Without the partial form the strut spans the whole width.
            strut = {plain[0], plain[1], plain[2], plain[3], 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0};
        }
        // The top strut reaches this far down from the top of the root, over
        // the columns top_start_x to top_end_x.
        const auto reach = static_cast<int>(std::min<std::uint32_t>(strut[2], 1u << 16));
        const auto startX = static_cast<std::int64_t>(strut[8]);
        const auto endX = static_cast<std::int64_t>(strut[9]);
        if (reach > top && startX < monitor.left() + monitor.width() && endX >= monitor.left() &&
            reach < monitor.top() + monitor.height() / 2) {
            top = reach;
        }
    }
    if (top == monitor.top()) {
        return std::nullopt;
    }
    return QRect(monitor.left(), top, monitor.width(), monitor.top() + monitor.height() - top);
}

QRect QtScreenSource::workArea(QScreen& screen) const {
    const double ratio = screen.devicePixelRatio();
    if (const auto area = hintedWorkArea(scaled(screen.geometry(), ratio))) {
        return scaled(*area, 1 / ratio);
    }
    return screen.availableGeometry();
}

std::optional<ScreenReading> QtScreenSource::targetScreen() const {
    QScreen* screen = guiApplication() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr) {
        return std::nullopt;
    }
    return reading(*screen, screen->geometry());
}

std::vector<ScreenReading> QtScreenSource::screens() const {
    std::vector<ScreenReading> all;
    QScreen* primary = guiApplication() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (primary == nullptr) {
        return all;
    }
    all.push_back(reading(*primary, primary->geometry()));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            all.push_back(reading(*screen, primary->geometry()));
        }
    }
    return all;
}

ScreenReading QtScreenSource::reading(QScreen& screen, const QRect& primary) const {
    const QRect monitor = screen.geometry();
    const QRect area = workArea(screen);
    // Only a panel along the top lowers the strip; side and bottom panels leave the top alone.
    const int top =
        area.top() > monitor.top() && area.top() < monitor.top() + monitor.height() / 2 ? area.top() : monitor.top();
    const QRect frame(monitor.left(), top, monitor.width(), monitor.top() + monitor.height() - top);

    ScreenReading reading;
    reading.monitor = fromQt(QRectF(monitor), primary);
    reading.frame = fromQt(QRectF(frame), primary);
    reading.menuBarHeight = top - monitor.top();
    reading.backingScale = screen.devicePixelRatio();
    return reading;
}

}  // namespace kestrovan
