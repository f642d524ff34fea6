/*
 * Measures focused time from a baseline that moves forward by the seconds reported. Gaining focus
 * resets the baseline and makes sure a timer runs, each firing turns the time since then into
 * ticks, and losing focus drops the timer.
 */
#include "game/GameClock.h"

#include <utility>

namespace kestrovan {

// The baseline reads the member clock_, which must stay declared before it, as the parameter has
// been moved from.
GameClock::GameClock(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<const MonotonicClock> clock,
                     std::function<void(std::int64_t)> onTicks)
    : mainQueue_(std::move(mainQueue)),
      clock_(std::move(clock)),
      onTicks_(std::move(onTicks)),
      baseline_(clock_->now()) {}

GameClock::~GameClock() {
    focusEnded();
}

void GameClock::focusStarted() {
    baseline_ = clock_->now();
    if (timer_) {
        return;
    }
    // The callback holds only a weak pointer, so a firing that arrives after destruction finds
    // nothing to call.
    std::weak_ptr<GameClock*> weak = self_;
    timer_ = mainQueue_->startRepeatingTimer(interval, tolerance, [weak] {
        if (const auto self = weak.lock()) {
            (*self)->fire();
        }
    });
}

void GameClock::focusEnded() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void GameClock::fire() {
    if (!timer_) {
        return;
    }
    const MonotonicInstant now = clock_->now();
    if (now < baseline_) {
        // The clock went backwards: count from here rather than waiting for it to catch up.
        baseline_ = now;
        return;
    }
    const std::int64_t whole = wholeSeconds(now - baseline_);
    if (whole <= maxCatchUp) {
        // Moving by whole seconds keeps the fraction: 2.7 seconds report 2 and leave 0.7.
        baseline_ += std::chrono::seconds(whole);
        if (whole > 0) {
            onTicks_(whole);
        }
        return;
    }
    // A longer gap is cut, not queued: 90 seconds report 60 and the other 30 are lost.
    baseline_ = now;
    onTicks_(maxCatchUp);
}

}  // namespace kestrovan
