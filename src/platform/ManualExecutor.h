#pragma once

// An executor that runs nothing by itself: a test posts work through it and
// then runs the queued items one by one or all at once, on its own thread.

#include "platform/Executor.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace kestrovan {

class ManualExecutor : public Executor {
public:
    void post(std::function<void()> work) override;

    // Runs the oldest waiting item; false when none was waiting.
    bool runNext();

    // Runs items until none waits, including those posted meanwhile; returns
    // how many ran.
    std::size_t runAll();

    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

}  // namespace kestrovan
