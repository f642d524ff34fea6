/*
 * Puts off a callback until the window manager releases a window: waitIfHeld() starts a polling
 * timer, and check() ends it.
 */
#include "shell/WithdrawalWait.h"

#include "shell/X11Session.h"

#include <utility>

namespace kestrovan {

namespace {

// How often the wait looks, and for how long at the most.
constexpr int pollMs = 5;
constexpr qint64 maxWaitMs = 1000;

}  // namespace

WithdrawalWait::WithdrawalWait(const QWindow& window, std::function<void()> show)
    : window_(window), show_(std::move(show)) {
    poll_.setInterval(pollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
}

bool WithdrawalWait::waitIfHeld() {
    if (!X11Session::heldByWindowManager(window_)) {
        return false;
    }
    since_.start();
    poll_.start();
    return true;
}

void WithdrawalWait::check() {
    if (X11Session::heldByWindowManager(window_) && since_.elapsed() < maxWaitMs) {
        return;
    }
    // Stopped before the callback runs, so that show_() finds isActive() false and may begin a new
    // wait.
    poll_.stop();
    show_();
}

}  // namespace kestrovan
