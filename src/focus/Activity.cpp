/*
 * Turns four flags and the idle time into one focus or rest state. Each flag operation stores its
 * flag, arms or disarms the poll, then evaluates again, and the poll's timer runs the same
 * evaluation. Observers and onChange hear only of real changes.
 */
#include "focus/Activity.h"

#include <utility>

namespace kestrovan {

Activity::Activity(std::shared_ptr<MainQueue> mainQueue, std::unique_ptr<IdleSource> idle)
    : mainQueue_(std::move(mainQueue)), idle_(std::move(idle)) {}

Activity::~Activity() {
    stop();
}

bool Activity::start() {
    if (started_) {
        return false;
    }
    started_ = true;
    armPoll();
    // update tells the observers itself; the comparison only serves the return value. The state
    // begins as focus, so this gives true when, say, the user is already idle.
    const ActivityState before = state_;
    update();
    return state_ != before;
}

void Activity::stop() {
    started_ = false;
    armPoll();
}

void Activity::armPoll() {
    const bool wanted = started_ && !isPaused_ && !isSystemAsleep_ && !isLocked_ && !isScreenAsleep_;
    if (wanted && !timer_) {
        std::weak_ptr<Activity*> weak = self_;
        timer_ = mainQueue_->startRepeatingTimer(pollInterval, pollTolerance, [weak] {
            if (const auto self = weak.lock()) {
                (*self)->update();
            }
        });
    } else if (!wanted && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void Activity::paused(bool value) {
    isPaused_ = value;
    armPoll();
    update();
}

void Activity::screenSlept(bool value) {
    isScreenAsleep_ = value;
    armPoll();
    update();
}

void Activity::locked(bool value) {
    isLocked_ = value;
    armPoll();
    update();
}

void Activity::systemSlept(bool value) {
    isSystemAsleep_ = value;
    armPoll();
    update();
}

// The order of the tests is the precedence: locking while paused still gives paused. The idle
// source is asked only when no flag holds; 59.9 seconds is still focus, 60 is idle.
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
    // Stored before anyone is told, so observers that read state() see the new value.
    state_ = next;
    stateObservers_.notify();
    const auto callback = onChange;  // it may replace itself
    callback(next);
}

}  // namespace kestrovan
