#include "shell/X11Session.h"

#include "shell/NoticeOnce.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace kestrovan::X11Session {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
    auto reply = own(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

std::vector<xcb_atom_t> atomProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    auto reply =
        own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    return atoms;
}

}  // namespace

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        static bool said = false;
        noticeOnce(said, "no X display: the strip's window states and position checks are off");
    }
    return c;
}

bool windowManagerRunning() {
    auto* c = connection();
    if (!c) {
        return false;
    }
    const xcb_window_t root = firstScreen(c)->root;
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    const bool running = reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
    if (!running) {
        static bool said = false;
        noticeOnce(said, "no window manager: the strip is placed by the X server alone");
    }
    return running;
}

bool compositorRunning() {
    auto* c = connection();
    if (!c) {
        return false;
    }
    // Qt's xcb platform talks to one screen of the display: the first.
    auto reply = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

std::optional<QRect> rootGeometry(const QWindow& window) {
    auto* c = connection();
    if (!c || !window.handle()) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    auto place =
        own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, firstScreen(c)->root, 0, 0), nullptr));
    if (!place) {
        return std::nullopt;
    }
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

namespace {

void addNetWmStates(QWindow& window, const std::vector<std::string_view>& states) {
    auto* c = connection();
    if (!c) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms = atomProperty(c, id, property);
    for (const auto name : states) {
        const xcb_atom_t a = atom(c, name);
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) {
            atoms.push_back(a);
        }
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
}

void setOnAllDesktops(QWindow& window) {
    auto* c = connection();
    if (!c) {
        return;
    }
    const std::uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom(c, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &all);
    xcb_flush(c);
}

}  // namespace

void prepareToMap(QWindow& window) {
    addNetWmStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"});
    setOnAllDesktops(window);
}

std::vector<std::string> windowTypes(const QWindow& window) {
    std::vector<std::string> names;
    auto* c = connection();
    if (!c || !window.handle()) {
        return names;
    }
    for (const xcb_atom_t a :
         atomProperty(c, static_cast<xcb_window_t>(window.winId()), atom(c, "_NET_WM_WINDOW_TYPE"))) {
        auto reply = own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
        if (reply) {
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        }
    }
    return names;
}

}  // namespace kestrovan::X11Session
