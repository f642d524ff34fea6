#pragma once

// A main queue for tests: posted work waits until the test runs it, and
// timers follow a clock that moves only when the test advances it.

#include "platform/MainQueue.h"
#include "platform/ManualExecutor.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class ManualMainQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override { work_.post(std::move(work)); }

    std::shared_ptr<RepeatingTimer> startRepeatingTimer(double interval, double tolerance,
                                                        std::function<void()> fire) override;

    bool runNext() { return work_.runNext(); }
    std::size_t runAll() { return work_.runAll(); }
    std::size_t waiting() const { return work_.waiting(); }

    // Moves the clock forward by `seconds`, firing every timer that falls due
    // on the way, in time order, on the calling thread. Posted work is not run.
    void advance(double seconds);

    double now() const { return now_; }
    // When the earliest running timer falls due, on this queue's clock; none without timers.
    std::optional<double> nextDue() const;
    std::size_t activeTimers() const;
    // Interval and tolerance of the timers still running, in start order.
    std::vector<std::pair<double, double>> timerSettings() const;

private:
    struct Timer;
    ManualExecutor work_;
    double now_ = 0;
    std::vector<std::shared_ptr<Timer>> timers_;
};

}  // namespace kestrovan
