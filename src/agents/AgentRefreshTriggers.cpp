/*
 * Ties one refresh callback to an immediate post, a repeating timer and a wake observer, and takes
 * the timer and the observer down again on stop.
 */
#include "agents/AgentRefreshTriggers.h"

#include "agents/AgentWatcher.h"

namespace kestrovan {

AgentRefreshTriggers::AgentRefreshTriggers(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemEvents> center,
                                           double interval, std::function<void()> refresh)
    : mainQueue_(std::move(mainQueue)), center_(std::move(center)), interval_(interval), refresh_(std::move(refresh)) {}

AgentRefreshTriggers::AgentRefreshTriggers(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemEvents> center,
                                           std::shared_ptr<AgentWatcher> watcher)
    : AgentRefreshTriggers(std::move(mainQueue), std::move(center), fallbackInterval,
                           [watcher = std::move(watcher)] { watcher->refresh(); }) {}

void AgentRefreshTriggers::start() {
    // Without this a second start would overwrite both handles, and the first timer and observer
    // would go on with nothing left to stop them.
    stop();
    mainQueue_->post(refresh_);
    timer_ = mainQueue_->startRepeatingTimer(interval_, interval_ / 10, refresh_);
    observer_ = center_->observeWake(refresh_);
}

// Both handles are emptied once ended, so a repeated stop finds nothing to do.
void AgentRefreshTriggers::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (observer_) {
        center_->removeObserver(*observer_);
        observer_.reset();
    }
}

}  // namespace kestrovan
