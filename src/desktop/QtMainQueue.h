#pragma once

// The main queue over Qt's event loop: posted work and timers run on the
// thread of the QCoreApplication, which must exist before the first use.

#include "platform/MainQueue.h"

namespace kestrovan {

class QtMainQueue final : public MainQueue {
public:
    // Safe from any thread.
    void post(std::function<void()> work) override;
    // From the main thread. A tolerance of 5% of the interval or more lets Qt
    // coalesce the timer with others.
    std::shared_ptr<RepeatingTimer> startRepeatingTimer(double interval, double tolerance,
                                                        std::function<void()> fire) override;
};

}  // namespace kestrovan
