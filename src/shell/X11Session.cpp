/*
 * Asks and tells the X server about the strip's window over the xcb connection Qt already has.
 * Most functions open a root through display() and fall back to a fixed answer when there is none.
 * Questions wait for the server's reply; changes are only requests, so they end with a flush, and
 * a true result means sent, not done. Before a window is mapped its state properties are written
 * directly; once a manager holds it, the manager is asked by message. What drawing needs between
 * calls lives in the caller's PictureTarget.
 */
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

// _NET_WM_DESKTOP's "every workspace".
constexpr std::uint32_t everyDesktop = 0xFFFFFFFF;

void sayNoDisplay() {
    static bool said = false;
    noticeOnce(said, "no X display: the strip's window states and position checks are off");
}

// Qt's display seen from its root; none (said once) off xcb.
std::optional<XcbRoot> display() {
    std::optional<XcbRoot> root = XcbRoot::fromQt();
    if (!root) {
        sayNoDisplay();
    }
    return root;
}

}  // namespace

xcb_connection_t* connection() {
    // Asked once a frame: straight from Qt, without the root's shared atoms.
    QGuiApplication* application = guiApplication();
    const auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        sayNoDisplay();
        return nullptr;
    }
    return x11->connection();
}

bool windowManagerRunning() {
    auto root = display();
    if (!root) {
        return false;
    }
    const bool running = root->windowManagerCheck() != XCB_WINDOW_NONE;
    if (!running) {
        static bool said = false;
        noticeOnce(said, "no window manager: the strip is placed by the X server alone");
    }
    return running;
}

// A compositor owns the selection _NET_WM_CM_S0 while it runs; no owner, or no reply, counts as
// none.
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

std::string windowManagerName() {
    auto root = display();
    return root ? root->windowManagerName() : std::string();
}

// The geometry's own x and y are relative to the parent, which may be a manager's frame, so the
// origin is translated instead: a window at 4,24 in a borderless frame at 100,50 gives 104,74.
// handle() is tested first because winId() would create a native window.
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

// For a window not mapped yet; a mapped one goes through askAboveEverywhere(). There is no test of
// handle(), since winId() makes the native window if needed and the properties are then there
// before the map.
void prepareToMap(QWindow& window) {
    auto root = display();
    if (!root) {
        return;
    }
    xcb_connection_t* c = root->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Read first, because the property is replaced as a whole: a state already on the window, such
    // as above, has to go into the new list.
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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, root->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    xcb_flush(c);
}

namespace {

// Whether a manager that runs holds the window: it is mapped and has its
// WM_STATE Normal.
bool managedAndShown(XcbRoot& root, xcb_window_t id) {
    const xcb_atom_t wmState = root.atom("WM_STATE");
    if (root.windowManagerCheck() == XCB_WINDOW_NONE || wmState == XCB_ATOM_NONE || !root.mapped(id)) {
        return false;
    }
    // The atom serves as both name and type of this property. Its first item is the state: 0
    // withdrawn, 1 normal, 3 iconic.
    const std::vector<std::uint32_t> state = root.items(id, "WM_STATE", wmState);
    constexpr std::uint32_t normal = 1;
    return !state.empty() && state.front() == normal;
}

}  // namespace

// False means that a managed and mapped window does not show both states. Where there is no
// manager to ask, no native window, or a window that bypasses the manager, the answer is true.
bool keptAboveEverywhere(const QWindow& window) {
    if (!window.handle() || window.flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        return true;
    }
    auto root = display();
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!root || !managedAndShown(*root, id)) {
        return true;
    }
    const std::vector<std::uint32_t> states = root->items(id, "_NET_WM_STATE", XCB_ATOM_ATOM);
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), root->atom(name)) != states.end();
    };
    const std::vector<std::uint32_t> desktop = root->items(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    return has("_NET_WM_STATE_ABOVE") &&
           (has("_NET_WM_STATE_STICKY") || (!desktop.empty() && desktop.front() == everyDesktop));
}

// For a mapped window: its manager keeps the states then and takes changes as messages to the
// root. It may refuse, which keptAboveEverywhere() shows later.
void askAboveEverywhere(const QWindow& window) {
    auto root = display();
    if (!root || !window.handle()) {
        return;
    }
    xcb_connection_t* c = root->connection();
    // The slots differ by message: _NET_WM_STATE takes the action, the state and, in the fourth,
    // the source; _NET_WM_DESKTOP takes the desktop and the source. The third, a second state to
    // change, stays 0.
    const auto send = [&](const char* type, std::uint32_t a, std::uint32_t b, std::uint32_t d) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window.winId());
        event.type = root->atom(type);
        event.data.data32[0] = a;
        event.data.data32[1] = b;
        event.data.data32[2] = 0;
        event.data.data32[3] = d;
        // The substructure masks bring the event to the manager, which listens for them on the
        // root.
        xcb_send_event(c, 0, root->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    };
    constexpr std::uint32_t add = 1;
    // The request comes from an application (its source indication).
    constexpr std::uint32_t application = 1;
    send("_NET_WM_STATE", add, root->atom("_NET_WM_STATE_ABOVE"), application);
    send("_NET_WM_STATE", add, root->atom("_NET_WM_STATE_STICKY"), application);
    send("_NET_WM_DESKTOP", everyDesktop, application, 0);
    xcb_flush(c);
}

// Takes WM_TAKE_FOCUS out of the window's protocols and leaves the others, so that a manager does
// not offer it focus by that message. A list without it is not written again.
void offerNoFocus(QWindow& window) {
    auto root = display();
    if (!root || window.flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        return;
    }
    xcb_connection_t* c = root->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t protocolsAtom = root->atom("WM_PROTOCOLS");
    const xcb_atom_t takeFocus = root->atom("WM_TAKE_FOCUS");
    std::vector<std::uint32_t> protocols = root->items(id, "WM_PROTOCOLS", XCB_ATOM_ATOM);
    const auto end = std::remove(protocols.begin(), protocols.end(), takeFocus);
    if (end == protocols.end()) {
        return;
    }
    protocols.erase(end, protocols.end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocolsAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(protocols.size()), protocols.data());
    xcb_flush(c);
}

// Unlike managedAndShown(), this does not ask whether the window is mapped: one just unmapped is
// still held until its manager sets WM_STATE to withdrawn or removes it.
bool heldByWindowManager(const QWindow& window) {
    if (!window.handle() || window.flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        return false;
    }
    auto root = display();
    if (!root) {
        return false;
    }
    // A manager that went away leaves its last WM_STATE behind, and may
    // leave the root naming its check window.
    xcb_connection_t* c = root->connection();
    const xcb_window_t check = root->windowManagerCheck();
    // A check window that is gone gives an error instead of attributes, hence a null reply: its
    // manager no longer runs.
    if (check == XCB_WINDOW_NONE ||
        !ownedReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, check), nullptr))) {
        return false;
    }
    const xcb_atom_t wmState = root->atom("WM_STATE");
    if (wmState == XCB_ATOM_NONE) {
        return false;
    }
    const std::vector<std::uint32_t> state =
        root->items(static_cast<xcb_window_t>(window.winId()), "WM_STATE", wmState);
    constexpr std::uint32_t withdrawn = 0;
    return !state.empty() && state.front() != withdrawn;
}

// Qt counts the window as visible while the server has it unmapped, so the map is sent past Qt.
bool mapAgainIfLost(const QWindow& window) {
    auto root = display();
    if (!root || !window.isVisible() || !window.handle()) {
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (root->mapped(id)) {
        return false;
    }
    xcb_map_window(root->connection(), id);
    xcb_flush(root->connection());
    return true;
}

// Only width and height are in the mask, so position and stacking are not touched. An empty size
// is refused, as X allows no side of 0.
bool resizeInPlace(const QWindow& window, const QSize& pixels) {
    auto root = display();
    if (!root || !window.handle() || pixels.isEmpty()) {
        return false;
    }
    const std::uint32_t size[] = {static_cast<std::uint32_t>(pixels.width()),
                                  static_cast<std::uint32_t>(pixels.height())};
    xcb_connection_t* c = root->connection();
    xcb_configure_window(c, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    return true;
}

// The server answers focus on a window that is not viewable with an error, hence the test for
// exposure. If the window goes away, focus falls to its parent.
void takeFocus(QWindow& window) {
    auto root = display();
    if (!root || !window.isExposed()) {
        return;
    }
    xcb_connection_t* c = root->connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}

namespace {

// Whether a window of this depth and visual takes 32-bit pixels as Qt lays
// them out: blue, green, red and (with depth 32) alpha from the low byte up,
// in this machine's byte order.
bool takesQtPixels(const xcb_setup_t* setup, std::uint8_t depth, xcb_visualid_t visual) {
    // The picture's bytes are sent unconverted, so byte order, bits per pixel and colour masks
    // must all match Qt's. With these masks 0x00102030 has red 0x10, green 0x20 and blue 0x30.
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) {
        return false;
    }
    bool thirtyTwoBits = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format)) {
        if (format.data->depth == depth) {
            thirtyTwoBits = format.data->bits_per_pixel == 32;
        }
    }
    if (!thirtyTwoBits) {
        return false;
    }
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem > 0; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == visual) {
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                           v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
                }
            }
        }
    }
    return false;
}

}  // namespace

// False means that no picture was sent. What is learnt about the window stays in target, so later
// pictures for the same window need not ask again.
bool putPicture(const QWindow& window, const QImage& picture, PictureTarget& target) {
    const bool withAlpha = picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (!window.handle() || (picture.format() != QImage::Format_RGB32 && !withAlpha)) {
        return false;
    }
    xcb_connection_t* c = connection();
    if (!c) {
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (target.window != id) {
        releasePictureTarget(target);
        // Noted before the answers are in, so that they are asked for once per window and not at
        // each picture.
        target.window = id;
        auto attributes = ownedReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        auto geometry = ownedReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        if (attributes && geometry) {
            target.depth = geometry->depth;
            target.takes = takesQtPixels(xcb_get_setup(c), geometry->depth, attributes->visual);
            if (target.takes) {
                target.gc = xcb_generate_id(c);
                xcb_create_gc(c, target.gc, id, 0, nullptr);
            }
        }
    }
    const auto bytes = static_cast<std::uint64_t>(picture.sizeInBytes());
    // The limit is counted in units of 4 bytes and includes the request's header: with 65535
    // units, or 262140 bytes, a 256 by 256 picture of 262144 bytes is refused.
    const std::uint64_t largest = static_cast<std::uint64_t>(xcb_get_maximum_request_length(c)) * 4;
    // Alpha means something only to a window of depth 32, which a compositor
    // reads as premultiplied, as Qt's pixels are.
    if (!target.takes || (withAlpha && target.depth != 32) || picture.bytesPerLine() != picture.width() * 4 ||
        bytes + sizeof(xcb_put_image_request_t) > largest) {
        return false;
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, target.gc, static_cast<std::uint16_t>(picture.width()),
                  static_cast<std::uint16_t>(picture.height()), 0, 0, 0, target.depth,
                  static_cast<std::uint32_t>(bytes), picture.constBits());
    xcb_flush(c);
    return true;
}

// Frees the context and forgets the window, so a second call finds nothing to free. Without a
// connection the target is only reset.
void releasePictureTarget(PictureTarget& target) {
    if (target.gc != 0) {
        if (xcb_connection_t* c = connection()) {
            xcb_free_gc(c, target.gc);
        }
    }
    target = PictureTarget{};
}

namespace {

// Whether one of the window's children is a client the window manager
// manages (it has WM_STATE): the window is that manager's frame. Some
// managers (i3) make their frames bypass themselves, as menus and tooltips do.
bool holdsClient(XcbRoot& root, xcb_window_t window) {
    xcb_connection_t* c = root.connection();
    auto tree = ownedReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) {
        return false;
    }
    const xcb_atom_t state = root.atom("WM_STATE");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // Length 0 fetches no data: the reply's type alone tells whether the property is there.
        auto reply = ownedReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], state, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (reply && reply->type != XCB_ATOM_NONE) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Puts the window right above the highest frame that overlaps it. If ours, frame A and a menu run
// from bottom to top, it lands between A and the menu; with a frame B over the menu it lands above
// B. False when no such frame is above, or when the window is not a direct child of the root.
bool raiseOverFrames(const QWindow& window) {
    auto root = display();
    if (!root || !window.handle()) {
        return false;
    }
    xcb_connection_t* c = root->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto ours = rootGeometry(window);
    auto tree = ownedReply(xcb_query_tree_reply(c, xcb_query_tree(c, root->root()), nullptr));
    if (!ours || !tree) {
        return false;
    }
    // The root's children run bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto at = std::find(children, children + count, id);
    if (at == children + count) {
        return false;
    }
    // The questions go out before the first answer is read, so many windows cost about one round
    // trip instead of two each.
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (auto above = at + 1; above != children + count; ++above) {
        attributeCookies.push_back(xcb_get_window_attributes(c, *above));
        geometryCookies.push_back(xcb_get_geometry(c, *above));
    }
    xcb_window_t highestFrame = XCB_WINDOW_NONE;
    for (std::size_t i = 0; i < attributeCookies.size(); ++i) {
        // Both replies are fetched before either is judged, so neither stays waiting on the
        // connection. A window destroyed since the tree was read has none and is skipped.
        auto attributes = ownedReply(xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
        auto geometry = ownedReply(xcb_get_geometry_reply(c, geometryCookies[i], nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                          geometry->height + 2 * geometry->border_width);
        // As the windows run upwards, the last match is the highest. holdsClient() costs more
        // round trips, so it is asked last, for overlapping windows that bypass the manager.
        if (frame.intersects(*ours) && (!attributes->override_redirect || holdsClient(*root, at[1 + i]))) {
            highestFrame = at[1 + i];
        }
    }
    if (highestFrame == XCB_WINDOW_NONE) {
        return false;
    }
    const std::uint32_t values[] = {highestFrame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
    return true;
}

// The names keep the order of the property, which lists the preferred type first.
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
