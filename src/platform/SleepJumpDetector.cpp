/*
 * Watches the difference between two clocks and calls back when it grows by more than the
 * threshold between two checks. Checks come from a polling thread or from the owner, and share the
 * last gap and the callback under one mutex. A separate mutex in the poller serves only to end its
 * wait early.
 */
#include "platform/SleepJumpDetector.h"

#include "platform/Clocks.h"
#include "platform/WorkerState.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>
#include <utility>

namespace kestrovan {

struct SleepJumpDetector::Poller : WorkerState {
    std::thread thread;
};

SleepJumpDetector::SleepJumpDetector(double pollSeconds, double thresholdSeconds)
    : SleepJumpDetector(Clocks{bootTimeSeconds, monotonicSeconds}, pollSeconds, thresholdSeconds) {}

SleepJumpDetector::SleepJumpDetector(Clocks clocks, double pollSeconds, double thresholdSeconds)
    : clocks_(std::move(clocks)), pollSeconds_(pollSeconds > 0 ? pollSeconds : 0), threshold_(thresholdSeconds) {}

SleepJumpDetector::~SleepJumpDetector() {
    stop();
}

std::string SleepJumpDetector::name() const {
    return fmt::format("a clock comparison every {:g} s", pollSeconds_);
}

bool SleepJumpDetector::start(std::function<void()> onWake) {
    {
        std::lock_guard lock(mutex_);
        // A set callback doubles as the mark of being started; stop() clears it so that start()
        // works again.
        if (onWake_) {
            return false;
        }
        onWake_ = std::move(onWake);
    }
    check();  // the starting point
    if (pollSeconds_ > 0) {
        // Assigned before the thread starts, because the thread reads it at once.
        poller_ = std::make_unique<Poller>();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(pollSeconds_));
        poller_->thread = std::thread([this, period] {
            std::unique_lock lock(poller_->mutex);
            // A timeout returns false and leads to a check; closing returns true and ends the
            // loop. The lock is dropped during the check so that stop() need not wait to set the
            // flag.
            while (!poller_->wakeUp.wait_for(lock, period, [this] { return poller_->closing; })) {
                lock.unlock();
                check();
                lock.lock();
            }
        });
    }
    return true;
}

void SleepJumpDetector::stop() {
    if (poller_) {
        {
            std::lock_guard lock(poller_->mutex);
            poller_->closing = true;
        }
        poller_->wakeUp.notify_all();
        // The thread uses the poller until it ends, so the join must precede the reset.
        poller_->thread.join();
        poller_.reset();
    }
    std::lock_guard lock(mutex_);
    onWake_ = nullptr;
}

void SleepJumpDetector::check() {
    const double gap = clocks_.bootTime() - clocks_.monotonic();
    std::function<void()> onWake;
    {
        std::lock_guard lock(mutex_);
        // The first check has nothing to compare and only records. With threshold 3, a gap going
        // from 10 to 18 reports once; the next check compares against 18.
        const bool slept = lastGap_ && gap - *lastGap_ > threshold_;
        lastGap_ = gap;
        if (slept) {
            onWake = onWake_;
        }
    }
    // Called on a copy and outside the lock, so the callback may itself call check().
    if (onWake) {
        onWake();
    }
}

}  // namespace kestrovan
