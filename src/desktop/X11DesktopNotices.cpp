#include "desktop/X11DesktopNotices.h"

#include "desktop/Notice.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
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
    wmState_ = x11_->atom("_NET_WM_STATE");
    followWindows();
    xcb_flush(x11_->connection());
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void X11DesktopNotices::followWindows() {
    std::vector<xcb_window_t> listed = x11_->rootItems("_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    const auto active = x11_->rootItems("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (!active.empty() && active[0] != XCB_WINDOW_NONE) {
        listed.push_back(active[0]);
    }
    std::ranges::sort(listed);
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());

    // Each client's event mask on a window is its own: this one only adds to
    // what Qt asked of its own windows, and takes back only what it added.
    std::vector<xcb_window_t> added;
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (std::ranges::binary_search(listed, it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            added.push_back(it->first);
        }
        it = watched_.erase(it);
    }
    setWatched(added, false);

    std::vector<xcb_window_t> fresh;
    for (const xcb_window_t window : listed) {
        if (!watched_.contains(window)) {
            fresh.push_back(window);
        }
    }
    const auto changed = setWatched(fresh, true);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (changed[i]) {
            watched_.emplace(fresh[i], *changed[i]);
        }
    }
}

std::vector<std::optional<bool>> X11DesktopNotices::setWatched(const std::vector<xcb_window_t>& windows, bool watched) {
    xcb_connection_t* c = x11_->connection();
    // All the questions first, then the answers: one round trip for the whole list.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.push_back(xcb_get_window_attributes(c, window));
    }
    std::vector<std::optional<bool>> changed(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const auto attributes = ownedReply(xcb_get_window_attributes_reply(c, cookies[i], &error));
        std::free(error);
        if (!attributes) {
            continue;  // gone
        }
        const std::uint32_t bit = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const std::uint32_t mask = watched ? attributes->your_event_mask | bit : attributes->your_event_mask & ~bit;
        changed[i] = mask != attributes->your_event_mask;
        if (*changed[i]) {
            // The window may go before this arrives; its error is of no interest.
            xcb_discard_reply(c,
                              xcb_change_window_attributes_checked(c, windows[i], XCB_CW_EVENT_MASK, &mask).sequence);
        }
    }
    return changed;
}

X11DesktopNotices::~X11DesktopNotices() {
    if (x11_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        std::vector<xcb_window_t> added;
        for (const auto& [window, ours] : watched_) {
            if (ours) {
                added.push_back(window);
            }
        }
        setWatched(added, false);
        xcb_flush(x11_->connection());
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
    if (notify->window != x11_->root()) {
        // A window entering or leaving full screen changes only its own state.
        // (Other properties, a terminal's title among them, change often.)
        if (notify->atom == wmState_ && watched_.contains(notify->window)) {
            soon(Kind::windows);
        }
        return false;
    }
    const std::string name = x11_->atomName(notify->atom);
    if (name == "_NET_ACTIVE_WINDOW" || name == "_NET_CLIENT_LIST") {
        followWindows();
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
