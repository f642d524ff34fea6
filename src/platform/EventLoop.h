#pragma once

// A plain main loop: the thread that calls `run` or `runUntil` becomes the
// main thread; posted work and timers run there. It stands in for the desktop
// toolkit's loop in command-line use and in tests on real folders.

#include "platform/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrovan {

class EventLoop final : public MainQueue {
public:
    void post(std::function<void()> work) override;
    std::shared_ptr<RepeatingTimer> startRepeatingTimer(double interval, double tolerance,
                                                        std::function<void()> fire) override;

    // Runs work and timers until `quit` is called.
    void run();
    void quit();

    // Runs work and timers until `done` is true (checked after each item) or
    // `timeout` has passed; returns `done()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Timer;
    using Clock = std::chrono::steady_clock;

    // Runs one due item or waits for one until `deadline`; false on quit.
    bool step(Clock::time_point deadline);

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::deque<std::function<void()>> work_;
    std::vector<std::shared_ptr<Timer>> timers_;
    bool quitting_ = false;
};

}  // namespace kestrovan
