#pragma once

// What the login manager (systemd-logind) tells about the user's session:
// the computer is about to sleep or has woken (PrepareForSleep true/false),
// and the session was locked or unlocked. Observers are called on the main
// thread. DBusLoginManager is the system's; ManualLoginManager is driven by
// hand in tests.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace kestrovan {

class LoginManager {
public:
    using ObserverID = std::uint64_t;

    virtual ~LoginManager() = default;

    // `goingToSleep` is true just before the computer sleeps, false once it woke.
    ObserverID observeSleep(std::function<void(bool goingToSleep)> observer);
    // `locked` is true when the session was locked, false when unlocked.
    ObserverID observeLock(std::function<void(bool locked)> observer);
    // Unknown ids are ignored.
    void removeObserver(ObserverID id);

protected:
    // Tell the observers, on the calling (main) thread.
    void deliverSleep(bool goingToSleep);
    void deliverLock(bool locked);

private:
    enum class Kind { sleep, lock };
    void deliver(Kind kind, bool value);
    std::map<ObserverID, std::pair<Kind, std::function<void(bool)>>> observers_;
    ObserverID lastID_ = 0;
};

class ManualLoginManager final : public LoginManager {
public:
    void prepareForSleep(bool goingToSleep) { deliverSleep(goingToSleep); }
    void lock(bool locked) { deliverLock(locked); }
};

}  // namespace kestrovan
