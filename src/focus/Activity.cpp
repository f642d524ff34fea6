#include "focus/Activity.h"

#include <utility>

namespace kestrovan {

Activity::Activity(std::shared_ptr<MainQueue> mainQueue, std::unique_ptr<IdleSource> idle)
    : mainQueue_(std::move(mainQueue)), idle_(std::move(idle)) {}

Activity::~Activity() {
    stop();
}

bool Activity::start() {
    if (timer_) {
        return false;
    }
    std::weak_ptr<Activity*> weak = self_;
    timer_ = mainQueue_->startRepeatingTimer(pollInterval, pollTolerance, [weak] {
        if (const auto self = weak.lock()) {
            (*self)->update();
        }
    });
    const ActivityState before = state_;
    update();
    return state_ != before;
}

void Activity::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void Activity::paused(bool value) {
    isPaused_ = value;
    update();
}

void Activity::screenSlept(bool value) {
    isScreenAsleep_ = value;
    update();
}

void Activity::locked(bool value) {
    isLocked_ = value;
    update();
}

void Activity::systemSlept(bool value) {
    isSystemAsleep_ = value;
    update();
}

ActivityState Activity::evaluate() {
    if (isPaused_) {
        return ActivityState::rest(RestReason::paused);
    }
    if (isSystemAsleep_) {
        return ActivityState::rest(RestReason::systemAsleep);
    }
    if (isLocked_) {
        return ActivityState::rest(RestReason::locked);
    }
    if (isScreenAsleep_) {
        return ActivityState::rest(RestReason::screenAsleep);
    }
    if (idle_->secondsSinceInput() >= idleAfter) {
        return ActivityState::rest(RestReason::idle);
    }
    return ActivityState::focus();
}

void Activity::update() {
    const ActivityState next = evaluate();
    if (next == state_) {
        return;
    }
    state_ = next;
    stateObservers_.notify();
    const auto callback = onChange;  // it may replace itself
    callback(next);
}

}  // namespace kestrovan
