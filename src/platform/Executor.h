#pragma once

// Somewhere to run work later: a serial queue, the main thread, or a queue a
// test drives by hand.

#include <functional>

namespace kestrovan {

class Executor {
public:
    virtual ~Executor() = default;

    // Queues `work` to run after everything posted before it. Safe to call
    // from any thread; never runs `work` inside the call.
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace kestrovan
