#pragma once

// For the tests on an X display: waits until this program's Qt has handled
// every event the X server sent it so far, and run what it queued while
// handling them (a notice told "once the event loop comes round"). A wait
// for something that must not happen waits for this, not for a while: what
// has not been heard by then was never sent.

#include "support/HangGuard.h"

#include <xcb/xcb.h>
#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace kestrovan::testing {

namespace detail {

// Runs Qt's events until `done` or the time is up; returns done().
inline bool runEventsUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(2000);
    }
    return done();
}

// Sees the mark come back, and keeps it from Qt.
class MarkFilter final : public QAbstractNativeEventFilter {
public:
    MarkFilter(xcb_window_t window, xcb_atom_t type, std::uint32_t mark) : window_(window), type_(type), mark_(mark) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->window != window_ || client->type != type_ || client->data.data32[0] != mark_) {
            return false;
        }
        seen = true;
        return true;
    }
    bool seen = false;

private:
    xcb_window_t window_;
    xcb_atom_t type_;
    std::uint32_t mark_;
};

}  // namespace detail

// Sends a mark to a window of Qt's own connection through the server and
// waits until Qt's event handling meets it: every event sent before it has
// been handled then, since a connection's events come in order. Then waits
// for a call queued behind whatever that handling queued. False when there
// is no X display or the mark did not come back in time.
inline bool xEventsHandled(int milliseconds = hangGuardMilliseconds) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) {
        return false;
    }
    xcb_connection_t* c = x11->connection();
    // One small unmapped window for the program, never shown. A message sent
    // with no event mask goes to the client that made the window: this one.
    static const xcb_window_t window = [c] {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t made = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, made, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          screen->root_visual, 0, nullptr);
        return made;
    }();
    static const xcb_atom_t type = [c] {
        const char* name = "KESTROVAN_TEST_EVENTS_HANDLED";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    static std::uint32_t marks = 0;

    detail::MarkFilter filter(window, type, ++marks);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = marks;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    const bool met = detail::runEventsUntil([&] { return filter.seen; }, milliseconds);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    if (!met) {
        return false;
    }
    // Shared: the call may still come after a wait that gave up.
    const auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [ran] { *ran = true; });
    return detail::runEventsUntil([&] { return *ran; }, milliseconds);
}

}  // namespace kestrovan::testing
