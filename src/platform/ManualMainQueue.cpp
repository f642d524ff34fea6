/*
 * Keeps a simulated clock and a list of timers that fire only inside advance(). Starting a timer
 * sets its first due time from the current clock, and advance() then steps from one due time to
 * the next. Invalidating only marks a timer; the next pass of advance() drops it, so the queries
 * skip marked ones themselves.
 */
#include "platform/ManualMainQueue.h"

#include <algorithm>
#include <utility>

namespace kestrovan {

struct ManualMainQueue::Timer final : RepeatingTimer {
    double interval = 0;
    double tolerance = 0;
    double due = 0;
    std::function<void()> fire;
    bool valid = true;

    void invalidate() override { valid = false; }
};

std::shared_ptr<RepeatingTimer> ManualMainQueue::startRepeatingTimer(double interval, double tolerance,
                                                                     std::function<void()> fire) {
    auto timer = std::make_shared<Timer>();
    timer->interval = interval;
    timer->tolerance = tolerance;
    timer->due = now_ + interval;
    timer->fire = std::move(fire);
    timers_.push_back(timer);
    return timer;
}

void ManualMainQueue::advance(double seconds) {
    const double target = now_ + seconds;
    for (;;) {
        // Repeated on each pass because a callback may have invalidated any timer, its own
        // included, which must then not fire again.
        std::erase_if(timers_, [](const auto& timer) { return !timer->valid; });
        std::shared_ptr<Timer> next;
        for (const auto& timer : timers_) {
            // The strict comparison lets the timer started first win when two fall due together.
            if (timer->due <= target && (!next || timer->due < next->due)) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }
        now_ = next->due;
        // Moved on before the callback runs, so nextDue() called from it sees the following
        // firing. With interval 2, advance(5) from 0 fires at 2 and 4, ends at 5 and leaves 6 due.
        // The interval must be above 0 for the loop to end.
        next->due += next->interval;
        next->fire();
    }
    now_ = target;
}

std::optional<double> ManualMainQueue::nextDue() const {
    std::optional<double> due;
    for (const auto& timer : timers_) {
        if (timer->valid && (!due || timer->due < *due)) {
            due = timer->due;
        }
    }
    return due;
}

std::size_t ManualMainQueue::activeTimers() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer->valid; }));
}

std::vector<std::pair<double, double>> ManualMainQueue::timerSettings() const {
    std::vector<std::pair<double, double>> settings;
    for (const auto& timer : timers_) {
        if (timer->valid) {
            settings.emplace_back(timer->interval, timer->tolerance);
        }
    }
    return settings;
}

}  // namespace kestrovan
