#pragma once

// Game time: one tick for every whole second that passes on a monotonic
// clock while the user is focused. A one-second timer on the main thread
// reports the seconds counted since the last report, at most `maxCatchUp` at
// a time; the fraction of a second carries over to the next report. Time
// while stopped never becomes ticks. Main thread only.

#include "game/MonotonicClock.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrovan {

class GameClock {
public:
    static constexpr std::int64_t maxCatchUp = 60;
    static constexpr double interval = 1.0;
    static constexpr double tolerance = 0.1;

    // Stopped; `onTicks` is only ever called with 1 to 60.
    GameClock(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<const MonotonicClock> clock,
              std::function<void(std::int64_t)> onTicks);
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;
    ~GameClock();

    // Counts from now on; starts the timer unless it runs already.
    void focusStarted();
    // Stops the timer.
    void focusEnded();

    // One firing of the timer (tests call it directly): reports the whole
    // seconds since the baseline. Does nothing while stopped.
    void fire();

    bool running() const { return timer_ != nullptr; }
    MonotonicInstant baseline() const { return baseline_; }

private:
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<const MonotonicClock> clock_;
    std::function<void(std::int64_t)> onTicks_;
    MonotonicInstant baseline_;
    std::shared_ptr<RepeatingTimer> timer_;
    std::shared_ptr<GameClock*> self_ = std::make_shared<GameClock*>(this);
};

}  // namespace kestrovan
