#pragma once

// Tells the placement probe when the desktop changed: screens through Qt
// (added, removed, a new primary, new geometry or work area) and the root
// window's properties through X (the active window, the stacking order, the
// current desktop, the work areas). A burst of changes is told once, from
// the event loop. The state of every window the window manager lists, and of
// the active one, is watched too, since a window entering or leaving full
// screen changes nothing on the root. Without a QGuiApplication nothing is
// ever told.

#include "desktop/XcbRoot.h"
#include "placement/DesktopSources.h"
#include "platform/TaggedObservers.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>

#include <map>
#include <optional>
#include <vector>

class QScreen;

namespace kestrovan {

class X11DesktopNotices final : public QObject, public DesktopNotices, private QAbstractNativeEventFilter {
public:
    X11DesktopNotices();
    ~X11DesktopNotices() override;

    Token observeScreens(std::function<void()> changed) override;
    Token observeWindows(std::function<void()> changed) override;
    void remove(Token token) override;

private:
    enum class Kind { screens, windows };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void watch(QScreen* screen);
    // Follows _NET_CLIENT_LIST and _NET_ACTIVE_WINDOW: watches the properties
    // of windows newly listed and stops watching those that left.
    void followWindows();
    // Sets or clears the property-change bit in this connection's mask on each
    // window; tells for each whether it changed the mask, none when the window is gone.
    std::vector<std::optional<bool>> setWatched(const std::vector<xcb_window_t>& windows, bool watched);
    // Tells the observers of `kind` once the event loop comes round.
    void soon(Kind kind);

    std::optional<XcbRoot> x11_;
    TaggedObservers<Kind> observers_;
    bool screensPending_ = false;
    bool windowsPending_ = false;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    // The windows whose properties are watched, each with whether this
    // connection added the watch (Qt watches its own windows already).
    std::map<xcb_window_t, bool> watched_;
};

}  // namespace kestrovan
