#pragma once

// One way of learning that the computer woke from sleep: the login manager's
// signal, a kernel timer that the resume cancels, or a thread that compares
// clocks every few seconds. WakeEvents picks the first one that works here.

#include <functional>
#include <string>

namespace kestrovan {

class WakeSource {
public:
    virtual ~WakeSource() = default;

    // Starts listening: from then on calls `onWake`, on any thread, once per
    // wake-up until `stop`. Returns false, and never calls `onWake`, when the
    // system does not offer this source. Called at most once.
    virtual bool start(std::function<void()> onWake) = 0;

    // Stops listening. When it returns, `onWake` is running nowhere and is
    // never called again. A second call, or one without a start, does nothing.
    virtual void stop() = 0;

    // True when the source wakes the process at regular intervals to look,
    // instead of waiting for the system to tell it.
    virtual bool polls() const = 0;

    // What the log calls it.
    virtual std::string name() const = 0;
};

}  // namespace kestrovan
