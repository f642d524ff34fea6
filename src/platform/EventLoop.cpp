/*
 * Each pass of `step` handles at most one thing: a quit, a posted item or a due timer, in that
 * order, and otherwise sleeps. `post`, `startRepeatingTimer` and `quit` change the shared state
 * under the mutex and then wake the loop. Callbacks run with the mutex released, so they may call
 * these methods themselves.
 */
#include "platform/EventLoop.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace kestrovan {

struct EventLoop::Timer final : RepeatingTimer {
    Clock::duration interval{};
    Clock::time_point due{};
    std::function<void()> fire;
    // Atomic because `invalidate` takes no lock; `step` drops the timer from the list on its next
    // pass.
    std::atomic<bool> valid{true};

    void invalidate() override { valid = false; }
};

void EventLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wakeUp_.notify_one();
}

std::shared_ptr<RepeatingTimer> EventLoop::startRepeatingTimer(double interval, double /*tolerance*/,
                                                               std::function<void()> fire) {
    auto timer = std::make_shared<Timer>();
    timer->interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    // A zero or negative interval would leave the timer due at every pass, so it becomes one
    // millisecond.
    if (timer->interval <= Clock::duration::zero()) {
        timer->interval = std::chrono::milliseconds(1);
    }
    timer->due = Clock::now() + timer->interval;
    timer->fire = std::move(fire);
    {
        std::lock_guard lock(mutex_);
        timers_.push_back(timer);
    }
    wakeUp_.notify_one();
    return timer;
}

void EventLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wakeUp_.notify_one();
}

bool EventLoop::step(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (quitting_) {
            // Cleared so that the loop can run again; a quit requested before `run` ends that run
            // at once.
            quitting_ = false;
            return false;
        }
        std::erase_if(timers_, [](const auto& timer) { return !timer->valid; });
        const auto now = Clock::now();
        if (!work_.empty()) {
            auto item = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            item();
            return true;
        }
        std::shared_ptr<Timer> next;
        for (const auto& timer : timers_) {
            if (!next || timer->due < next->due) {
                next = timer;
            }
        }
        if (next && next->due <= now) {
            // Set before firing, while the mutex is held. A late timer catches up once, not for
            // every missed beat: with interval 2, due at 10 and now 15, the next due time is 15,
            // and the one after that is 17.
            next->due = std::max(next->due + next->interval, now);
            lock.unlock();
            next->fire();
            return true;
        }
        if (now >= deadline) {
            return true;
        }
        const auto until = next ? std::min(deadline, next->due) : deadline;
        // Without a deadline or a timer there is no time to wait for, so only a notification ends
        // the sleep.
        if (until == Clock::time_point::max()) {
            wakeUp_.wait(lock);
        } else {
            wakeUp_.wait_until(lock, until);
        }
    }
}

void EventLoop::run() {
    while (step(Clock::time_point::max())) {
    }
}

bool EventLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        // A quit also ends the wait early, and `step` has then used it up.
        if (Clock::now() >= deadline || !step(deadline)) {
            break;
        }
    }
    return done();
}

}  // namespace kestrovan
