#pragma once

// Notifications from the system that the program reacts to: for now, the
// computer waking from sleep.

#include <cstdint>
#include <functional>

namespace kestrovan {

class SystemEvents {
public:
    using ObserverID = std::uint64_t;

    virtual ~SystemEvents() = default;

    // Calls `onWake` on the main thread once per wake-up until the observer is
    // removed.
    virtual ObserverID observeWake(std::function<void()> onWake) = 0;

    // Removes an observer; unknown ids are ignored.
    virtual void removeObserver(ObserverID id) = 0;
};

}  // namespace kestrovan
