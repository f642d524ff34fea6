#include "platform/SleepJumpDetector.h"

#include "platform/Clocks.h"
#include "platform/WorkerState.h"

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace kestrovan {

struct SleepJumpDetector::Observer {
    std::function<void()> onWake;
    std::atomic<bool> active{true};
};

struct SleepJumpDetector::Poller : WorkerState {
    std::thread thread;
};

SleepJumpDetector::SleepJumpDetector(std::shared_ptr<MainQueue> mainQueue, double pollSeconds,
                                     double thresholdSeconds)
    : SleepJumpDetector(std::move(mainQueue), Clocks{bootTimeSeconds, monotonicSeconds}, pollSeconds,
                        thresholdSeconds) {}

SleepJumpDetector::SleepJumpDetector(std::shared_ptr<MainQueue> mainQueue, Clocks clocks, double pollSeconds,
                                     double thresholdSeconds)
    : mainQueue_(std::move(mainQueue)), clocks_(std::move(clocks)), threshold_(thresholdSeconds) {
    check();
    if (pollSeconds > 0) {
        poller_ = std::make_unique<Poller>();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(pollSeconds));
        poller_->thread = std::thread([this, period] {
            std::unique_lock lock(poller_->mutex);
            while (!poller_->wakeUp.wait_for(lock, period, [this] { return poller_->closing; })) {
                lock.unlock();
                check();
                lock.lock();
            }
        });
    }
}

SleepJumpDetector::~SleepJumpDetector() {
    if (poller_) {
        {
            std::lock_guard lock(poller_->mutex);
            poller_->closing = true;
        }
        poller_->wakeUp.notify_all();
        poller_->thread.join();
    }
}

SystemEvents::ObserverID SleepJumpDetector::observeWake(std::function<void()> onWake) {
    std::lock_guard lock(mutex_);
    auto observer = std::make_shared<Observer>();
    observer->onWake = std::move(onWake);
    observers_.emplace(++lastID_, std::move(observer));
    return lastID_;
}

void SleepJumpDetector::removeObserver(ObserverID id) {
    std::lock_guard lock(mutex_);
    if (const auto found = observers_.find(id); found != observers_.end()) {
        found->second->active = false;
        observers_.erase(found);
    }
}

void SleepJumpDetector::check() {
    const double gap = clocks_.bootTime() - clocks_.monotonic();
    std::vector<std::shared_ptr<Observer>> toTell;
    {
        std::lock_guard lock(mutex_);
        const bool slept = lastGap_ && gap - *lastGap_ > threshold_;
        lastGap_ = gap;
        if (slept) {
            for (const auto& [id, observer] : observers_) {
                toTell.push_back(observer);
            }
        }
    }
    for (auto& observer : toTell) {
        mainQueue_->post([observer] {
            if (observer->active) {
                observer->onWake();
            }
        });
    }
}

}  // namespace kestrovan
