#pragma once

// The X display that Qt's xcb platform talks to, seen from its root window:
// atoms by name and the root's and other windows' properties. Qt owns the
// connection; this only borrows it. Every XcbRoot of one application shares
// the atoms it learnt: each is asked of the server once while the
// application lives, not once for each XcbRoot made.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QGuiApplication;

namespace kestrovan {

// xcb hands out replies the caller frees with free().
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> ownedReply(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

// The application object when it is a QGuiApplication; null for none or a
// bare QCoreApplication (where qGuiApp would be a wrong cast).
QGuiApplication* guiApplication();

class XcbRoot {
public:
    // Qt's connection and the default screen's root; none when there is no
    // QGuiApplication or it does not run on X11.
    static std::optional<XcbRoot> fromQt();

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // The atom of `name`, asked of the server once.
    xcb_atom_t atom(const std::string& name);
    // The name of an atom, asked of the server once.
    std::string atomName(xcb_atom_t atom);

    // A property of 32-bit items (cardinals, windows, atoms); empty when the
    // window has none of that type or is gone.
    std::vector<std::uint32_t> items(xcb_window_t window, const std::string& property, xcb_atom_t type);
    // The same asked now and read later, so that many questions share one
    // round trip: every one asked must be read (itemsAnswer), in any order.
    struct ItemsAsked {
        std::optional<xcb_get_property_cookie_t> cookie;  // none for a property the server has no atom for
        xcb_atom_t type = XCB_ATOM_NONE;
    };
    ItemsAsked askItems(xcb_window_t window, const std::string& property, xcb_atom_t type);
    std::vector<std::uint32_t> itemsAnswer(const ItemsAsked& asked);
    std::vector<std::uint32_t> rootItems(const std::string& property, xcb_atom_t type) {
        return items(root_, property, type);
    }
    // A UTF-8 text property; empty when the window has none or is gone.
    std::string text(xcb_window_t window, const std::string& property);
    // Whether `window` itself is mapped (its ancestors need not be); false when it is gone.
    bool mapped(xcb_window_t window);
    // Adds `events` to what this connection hears of `window`, keeping what
    // it asked for already (Qt's own mask among it). Not flushed.
    void addEvents(xcb_window_t window, std::uint32_t events);

    // The running window manager's check window (_NET_SUPPORTING_WM_CHECK); none without one.
    xcb_window_t windowManagerCheck();
    // The running window manager's name (_NET_WM_NAME of its check window); empty without one.
    std::string windowManagerName();

    // The atoms and names learnt on one connection.
    struct Atoms;

private:
    XcbRoot(xcb_connection_t* connection, xcb_window_t root, std::shared_ptr<Atoms> atoms)
        : connection_(connection), root_(root), atoms_(std::move(atoms)) {}

    std::optional<xcb_atom_t> known(const std::string& name) const;
    void learn(const std::string& name, xcb_atom_t atom);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::shared_ptr<Atoms> atoms_;
};

}  // namespace kestrovan
