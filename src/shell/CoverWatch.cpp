/*
 * Listens to the X events that reach Qt and turns those about one window into a raise or a renewed
 * request for its states. watch() has to run before most of this works, since until then the root
 * and the atoms are zero and nothing is matched against them. Visibility events get a raise at
 * once, while property changes and restacking at the top level only queue a look, with one flag
 * for each kind so that a burst of events leads to a single look.
 */
#include "shell/CoverWatch.h"

#include "desktop/XcbRoot.h"
#include "shell/NoticeOnce.h"
#include "shell/X11Session.h"

#include <QCoreApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace kestrovan {

namespace {

// Times a window asks again for its states between two shows.
constexpr int maxAsks = 3;

}  // namespace

CoverWatch::CoverWatch(QWindow& window, std::string what) : window_(window), what_(std::move(what)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CoverWatch::~CoverWatch() {
    // The application object may be gone before the watch is, and instance() is then null.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void CoverWatch::watch() {
    auto root = XcbRoot::fromQt();
    if (!root) {
        return;
    }
    root_ = root->root();
    stateAtom_ = root->atom("_NET_WM_STATE");
    desktopAtom_ = root->atom("_NET_WM_DESKTOP");
    wmStateAtom_ = root->atom("WM_STATE");
    changeStateAtom_ = root->atom("_KDE_WM_CHANGE_STATE");
    // Refilled on each call, so a manager that keeps refusing gets at most three requests until
    // the next one.
    asksLeft_ = maxAsks;
    // winId() would create a native window where none exists yet, so the handle is tested first.
    if (window_.handle() != nullptr) {
        root->addEvents(static_cast<xcb_window_t>(window_.winId()),
                        XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    // The root's property changes tell of a new window manager, its
    // structure changes of windows shown or restacked over ours.
    root->addEvents(root_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    // xcb only buffers requests; without the flush the event selections could stay unsent while
    // the program waits for those very events.
    xcb_flush(root->connection());
}

bool CoverWatch::bypasses() const {
    return window_.isVisible() && window_.flags().testFlag(Qt::X11BypassWindowManagerHint);
}

bool CoverWatch::raise() {
    if (!bypasses() || !X11Session::raiseOverFrames(window_)) {
        return false;
    }
    noticeOnce(said_, "a window manager's frame covered the " + what_ + "; it goes back on top");
    return true;
}

void CoverWatch::keepStates() {
    // An ask is used up only when a request really goes out: a hidden window, or one that still
    // has its states, leaves the count alone.
    if (bypasses() || !window_.isVisible() || asksLeft_ <= 0 || X11Session::keptAboveEverywhere(window_)) {
        return;
    }
    --asksLeft_;
    noticeOnce(saidStates_, "the window manager dropped the " + what_ + "'s place above other windows; it asks again");
    X11Session::askAboveEverywhere(window_);
}

void CoverWatch::checkStatesSoon() {
    if (checkPending_) {
        return;
    }
    checkPending_ = true;
    QMetaObject::invokeMethod(
        &window_,
        [this] {
            // Cleared before the look, so that a change heard from then on queues a new one.
            checkPending_ = false;
            keepStates();
        },
        Qt::QueuedConnection);
}

bool CoverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || window_.handle() == nullptr) {
        return false;
    }
    const auto ours = static_cast<xcb_window_t>(window_.winId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events made with SendEvent. Client messages come that way, as 33 + 128 =
    // 161, and would not equal XCB_CLIENT_MESSAGE (33) with the bit left in.
    const int type = event->response_type & 0x7f;
    if (type == XCB_VISIBILITY_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        if (notify->window != ours) {
            return false;
        }
        // raise() is false for a managed window too, which is how such a window gets to the check
        // of its states.
        if (notify->state != XCB_VISIBILITY_UNOBSCURED && !raise()) {
            checkStatesSoon();
        }
        if (coveredChanged) {
            // Passes on the state the event carried, not one read after the raise.
            coveredChanged(notify->state == XCB_VISIBILITY_FULLY_OBSCURED);
        }
        return false;
    }
    if (type == XCB_CLIENT_MESSAGE) {
        // Messages for the window manager about our window, heard on the root.
        const auto* sent = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // True stops Qt from handling the event. Atoms not yet looked up are zero, so a zero type
        // must not count as a match.
        return sent->window == ours && sent->type != XCB_ATOM_NONE &&
               (sent->type == changeStateAtom_ || sent->type == stateAtom_ || sent->type == desktopAtom_);
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == ours && notify->atom != XCB_ATOM_NONE &&
            (notify->atom == stateAtom_ || notify->atom == desktopAtom_ || notify->atom == wmStateAtom_)) {
            checkStatesSoon();
        }
        return false;
    }
    // Another window shown or restacked at the top level may lie over ours.
    xcb_window_t parent = XCB_WINDOW_NONE;
    xcb_window_t changed = XCB_WINDOW_NONE;
    if (type == XCB_MAP_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        parent = notify->event;
        changed = notify->window;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        parent = notify->event;
        changed = notify->window;
    }
    // The parent stays XCB_WINDOW_NONE for other event types and would equal a root not yet set,
    // hence the test of root_. Our own window is left out because raising it is itself a
    // restacking, which would queue look after look.
    if (parent == root_ && root_ != XCB_WINDOW_NONE && changed != ours && !pending_ && bypasses()) {
        pending_ = true;
        QMetaObject::invokeMethod(
            &window_,
            [this] {
                pending_ = false;
                raise();
            },
            Qt::QueuedConnection);
    }
    return false;
}

}  // namespace kestrovan
