#include "platform/WakeEvents.h"

#include "platform/RealtimeClockWakeSource.h"
#include "platform/SleepJumpDetector.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrovan {

namespace {

struct Observer {
    std::function<void()> onWake;
    std::atomic<bool> active{true};
};

}  // namespace

struct WakeEvents::Observers {
    std::shared_ptr<MainQueue> mainQueue;
    std::mutex mutex;
    std::map<ObserverID, std::shared_ptr<Observer>> byID;
    ObserverID lastID = 0;

    // On the source's thread: one call per observer, on the main queue.
    void woke() {
        std::vector<std::shared_ptr<Observer>> toTell;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, observer] : byID) {
                toTell.push_back(observer);
            }
        }
        for (auto& observer : toTell) {
            mainQueue->post([observer] {
                if (observer->active) {
                    observer->onWake();
                }
            });
        }
    }
};

WakeEvents::WakeEvents(std::shared_ptr<MainQueue> mainQueue, std::vector<std::unique_ptr<WakeSource>> sources, Log log)
    : observers_(std::make_shared<Observers>()) {
    observers_->mainQueue = std::move(mainQueue);
    if (!log) {
        log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    }
    for (auto& source : sources) {
        if (source && source->start([observers = observers_] { observers->woke(); })) {
            source_ = std::move(source);
            break;
        }
    }
    if (!source_) {
        log("Kestrovan: the system offers no way to notice wake-ups from sleep; agents are read again on the timer.");
    } else if (source_->polls()) {
        log(fmt::format("Kestrovan: the system sends no wake-up signal; wake-ups from sleep are noticed by {}.",
                        source_->name()));
    }
}

WakeEvents::~WakeEvents() {
    if (source_) {
        source_->stop();
    }
    std::lock_guard lock(observers_->mutex);
    for (auto& [id, observer] : observers_->byID) {
        observer->active = false;
    }
}

SystemEvents::ObserverID WakeEvents::observeWake(std::function<void()> onWake) {
    std::lock_guard lock(observers_->mutex);
    auto observer = std::make_shared<Observer>();
    observer->onWake = std::move(onWake);
    observers_->byID.emplace(++observers_->lastID, std::move(observer));
    return observers_->lastID;
}

void WakeEvents::removeObserver(ObserverID id) {
    std::lock_guard lock(observers_->mutex);
    if (const auto found = observers_->byID.find(id); found != observers_->byID.end()) {
        found->second->active = false;
        observers_->byID.erase(found);
    }
}

std::vector<std::unique_ptr<WakeSource>> WakeEvents::platformSources() {
    std::vector<std::unique_ptr<WakeSource>> sources;
    sources.push_back(std::make_unique<RealtimeClockWakeSource>());
    sources.push_back(std::make_unique<SleepJumpDetector>());
    return sources;
}

}  // namespace kestrovan
