#include "desktop/X11DesktopNotices.h"

#include "desktop/Notice.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cstdlib>
#include <memory>

namespace kestrovan {

X11DesktopNotices::X11DesktopNotices() : x11_(XcbRoot::fromQt()) {
    if (guiApplication() == nullptr) {
        desktopNotice("no graphical session: changes of screens and windows go unnoticed");
        return;
    }
    connect(guiApplication(), &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        soon(Kind::screens);
    });
    connect(guiApplication(), &QGuiApplication::screenRemoved, this, [this] { soon(Kind::screens); });
    connect(guiApplication(), &QGuiApplication::primaryScreenChanged, this, [this] { soon(Kind::screens); });
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    if (!x11_) {
        desktopNotice("not on an X display: changes of other windows go unnoticed");
        return;
    }
    // Ask for the root's property changes without dropping what Qt asked for.
    x11_->addEvents(x11_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    watchActiveWindow();
    xcb_flush(x11_->connection());
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void X11DesktopNotices::watchActiveWindow() {
    const auto active = x11_->rootItems("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    const xcb_window_t window = active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active[0];
    if (window == activeWindow_) {
        return;
    }
    xcb_connection_t* c = x11_->connection();
    // Each client's event mask on a window is its own: this one only adds to
    // what Qt asked of its own windows, and takes back only what it added.
    if (activeWindow_ != XCB_WINDOW_NONE && !activeWindowWatchedBefore_) {
        const auto attributes =
            ownedReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, activeWindow_), nullptr));
        if (attributes) {
            const std::uint32_t mask = attributes->your_event_mask & ~std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE);
            xcb_change_window_attributes(c, activeWindow_, XCB_CW_EVENT_MASK, &mask);
        }
    }
    activeWindow_ = window;
    activeWindowWatchedBefore_ = false;
    if (window == XCB_WINDOW_NONE) {
        return;
    }
    const auto attributes =
        ownedReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes) {
        return;
    }
    activeWindowWatchedBefore_ = (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

X11DesktopNotices::~X11DesktopNotices() {
    if (x11_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

DesktopNotices::Token X11DesktopNotices::observeScreens(std::function<void()> changed) {
    return observers_.add(Kind::screens, std::move(changed));
}

DesktopNotices::Token X11DesktopNotices::observeWindows(std::function<void()> changed) {
    return observers_.add(Kind::windows, std::move(changed));
}

void X11DesktopNotices::remove(Token token) {
    observers_.remove(token);
}

void X11DesktopNotices::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { soon(Kind::screens); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { soon(Kind::screens); });
}

void X11DesktopNotices::soon(Kind kind) {
    bool& pending = kind == Kind::screens ? screensPending_ : windowsPending_;
    if (pending) {
        return;
    }
    pending = true;
    QTimer::singleShot(0, this, [this, kind] {
        (kind == Kind::screens ? screensPending_ : windowsPending_) = false;
        observers_.notify(kind);
    });
}

bool X11DesktopNotices::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window == activeWindow_ && notify->window != x11_->root()) {
        // The active window entering or leaving full screen changes only its own state.
        if (x11_->atomName(notify->atom) == "_NET_WM_STATE") {
            soon(Kind::windows);
        }
        return false;
    }
    if (notify->window != x11_->root()) {
        return false;
    }
    const std::string name = x11_->atomName(notify->atom);
    if (name == "_NET_ACTIVE_WINDOW") {
        watchActiveWindow();
        xcb_flush(x11_->connection());
    }
    if (name == "_NET_ACTIVE_WINDOW" || name == "_NET_CLIENT_LIST_STACKING" || name == "_NET_CURRENT_DESKTOP") {
        soon(Kind::windows);
    }
    if (name == "_NET_WORKAREA" || name.starts_with("_GTK_WORKAREAS_D") || name == "_NET_CURRENT_DESKTOP") {
        soon(Kind::screens);
    }
    return false;
}

}  // namespace kestrovan
