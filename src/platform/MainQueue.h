#pragma once

// The main thread as seen by the parts that need it: work posted to it runs
// there one item at a time, and repeating timers fire there.

#include "platform/Executor.h"

#include <functional>
#include <memory>

namespace kestrovan {

// A timer that fires until it is invalidated. Letting go of the handle does
// not stop it; `invalidate` does, and a second call does nothing.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void invalidate() = 0;
};

class MainQueue : public Executor {
public:
    // Starts a timer that calls `fire` on the main thread every `interval`
    // seconds, first after one interval; it may fire up to `tolerance` seconds
    // late. Call from the main thread.
    virtual std::shared_ptr<RepeatingTimer> startRepeatingTimer(double interval, double tolerance,
                                                                std::function<void()> fire) = 0;
};

}  // namespace kestrovan
