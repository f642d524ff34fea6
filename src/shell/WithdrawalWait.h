#pragma once

// A window hidden a moment ago may still be the window manager's: mapped
// again before the manager has withdrawn it, its map can be lost (icewm
// forgets it and never maps it) or the states set for it dropped, as the
// manager's withdrawal of the old map comes after them (xfwm4 then keeps the
// strip neither above other windows nor on every workspace). A show waits
// here until the manager has let the window go, or has had long enough: a
// manager that never says it let the window go gets a time limit.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QWindow;

namespace kestrovan {

class WithdrawalWait {
public:
    // `show` is called once the wait ends.
    WithdrawalWait(const QWindow& window, std::function<void()> show);
    WithdrawalWait(const WithdrawalWait&) = delete;
    WithdrawalWait& operator=(const WithdrawalWait&) = delete;

    // Waits when the window manager still holds the window; whether it does.
    bool waitIfHeld();
    bool isActive() const { return poll_.isActive(); }
    void stop() { poll_.stop(); }
    // The time limit counts anew: another window manager took over.
    void restartClock() { since_.start(); }

private:
    void check();

    const QWindow& window_;
    std::function<void()> show_;
    QTimer poll_;
    QElapsedTimer since_;
};

}  // namespace kestrovan
