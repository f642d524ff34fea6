#pragma once

// Tells the placement probe when the desktop changed: screens through Qt
// (added, removed, a new primary, new geometry or work area) and the root
// window's properties through X (the active window, the stacking order, the
// current desktop, the work areas). A burst of changes is told once, from
// the event loop. The active window's own state is watched too, since going
// full screen changes nothing on the root. Without a QGuiApplication nothing
// is ever told.

#include "desktop/XcbRoot.h"
#include "placement/DesktopSources.h"
#include "platform/TaggedObservers.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>

#include <optional>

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
    // Follows _NET_ACTIVE_WINDOW: watches the new active window's properties.
    void watchActiveWindow();
    // Tells the observers of `kind` once the event loop comes round.
    void soon(Kind kind);

    std::optional<XcbRoot> x11_;
    TaggedObservers<Kind> observers_;
    bool screensPending_ = false;
    bool windowsPending_ = false;
    xcb_window_t activeWindow_ = XCB_WINDOW_NONE;
    // Whether this connection already watched the active window's properties (Qt does its own).
    bool activeWindowWatchedBefore_ = false;
};

}  // namespace kestrovan
