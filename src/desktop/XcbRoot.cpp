#include "desktop/XcbRoot.h"

#include <QtGui/QGuiApplication>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace kestrovan {

namespace {

// A property may hold at most this many items for us to read it.
constexpr std::uint32_t maxItems = 1 << 16;

// The atoms learnt on the application's connection, held by a child of the
// application: a new application, whose connection may go to another
// server, starts with none.
class SharedAtoms final : public QObject {
public:
    static constexpr const char* name = "kestrovan-xcb-atoms";

    explicit SharedAtoms(QObject* application) : QObject(application), atoms(std::make_shared<XcbRoot::Atoms>()) {
        setObjectName(QString::fromLatin1(name));
    }
    std::shared_ptr<XcbRoot::Atoms> atoms;
};

}  // namespace

struct XcbRoot::Atoms {
    std::mutex mutex;
    std::map<std::string, xcb_atom_t> byName;
    std::map<xcb_atom_t, std::string> names;
};

QGuiApplication* guiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

std::optional<XcbRoot> XcbRoot::fromQt() {
    QGuiApplication* application = guiApplication();
    if (application == nullptr) {
        return std::nullopt;
    }
    const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return std::nullopt;
    }
    auto* shared = dynamic_cast<SharedAtoms*>(
        application->findChild<QObject*>(QString::fromLatin1(SharedAtoms::name), Qt::FindDirectChildrenOnly));
    if (shared == nullptr) {
        shared = new SharedAtoms(application);
    }
    return XcbRoot(connection, screen->root, shared->atoms);
}

std::optional<xcb_atom_t> XcbRoot::known(const std::string& name) const {
    const std::lock_guard lock(atoms_->mutex);
    if (const auto found = atoms_->byName.find(name); found != atoms_->byName.end()) {
        return found->second;
    }
    return std::nullopt;
}

void XcbRoot::learn(const std::string& name, xcb_atom_t atom) {
    if (atom == XCB_ATOM_NONE) {
        return;
    }
    const std::lock_guard lock(atoms_->mutex);
    atoms_->byName.emplace(name, atom);
    atoms_->names.emplace(atom, name);
}

xcb_atom_t XcbRoot::atom(const std::string& name) {
    if (const auto atom = known(name)) {
        return *atom;
    }
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const auto reply = ownedReply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    learn(name, atom);
    return atom;
}

std::string XcbRoot::atomName(xcb_atom_t atom) {
    {
        const std::lock_guard lock(atoms_->mutex);
        if (const auto found = atoms_->names.find(atom); found != atoms_->names.end()) {
            return found->second;
        }
    }
    const auto reply = ownedReply(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!reply) {
        return {};
    }
    std::string name(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    learn(name, atom);
    return name;
}

std::vector<std::uint32_t> XcbRoot::items(xcb_window_t window, const std::string& property, xcb_atom_t type) {
    return itemsAnswer(askItems(window, property, type));
}

XcbRoot::ItemsAsked XcbRoot::askItems(xcb_window_t window, const std::string& property, xcb_atom_t type) {
    const xcb_atom_t name = atom(property);
    if (name == XCB_ATOM_NONE) {
        return {std::nullopt, type};
    }
    return {xcb_get_property(connection_, 0, window, name, type, 0, maxItems), type};
}

std::vector<std::uint32_t> XcbRoot::itemsAnswer(const ItemsAsked& asked) {
    if (!asked.cookie) {
        return {};
    }
    const auto reply = ownedReply(xcb_get_property_reply(connection_, *asked.cookie, nullptr));
    if (!reply || reply->type != asked.type || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get()) / 4;
    return {values, values + length};
}

std::string XcbRoot::text(xcb_window_t window, const std::string& property) {
    const xcb_atom_t name = atom(property);
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        return {};
    }
    const auto cookie = xcb_get_property(connection_, 0, window, name, utf8, 0, 256);
    const auto reply = ownedReply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->type != utf8 || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool XcbRoot::mapped(xcb_window_t window) {
    const auto reply = ownedReply(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

void XcbRoot::addEvents(xcb_window_t window, std::uint32_t events) {
    const auto attributes = ownedReply(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (attributes && (attributes->your_event_mask & events) != events) {
        const std::uint32_t mask = attributes->your_event_mask | events;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    }
}

xcb_window_t XcbRoot::windowManagerCheck() {
    const auto check = rootItems("_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    return check.size() == 1 ? check[0] : xcb_window_t{XCB_WINDOW_NONE};
}

std::string XcbRoot::windowManagerName() {
    const xcb_window_t check = windowManagerCheck();
    return check != XCB_WINDOW_NONE ? text(check, "_NET_WM_NAME") : std::string();
}

}  // namespace kestrovan
