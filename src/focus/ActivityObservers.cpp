/*
 * Connects a notification centre to an Activity in both directions. Sleep, wake, screen and lock
 * notifications set the activity's flags, and the activity's state changes tell the centre whether
 * to watch the screens. Both links are made in start and undone in stop.
 */
#include "focus/ActivityObservers.h"

#include <utility>

namespace kestrovan {

ActivityObservers::ActivityObservers(std::weak_ptr<Activity> activity,
                                     std::shared_ptr<ActivityNotificationCenter> center)
    : activity_(std::move(activity)), center_(std::move(center)) {}

ActivityObservers::~ActivityObservers() {
    stop();
}

void ActivityObservers::start() {
    // Held tokens are the mark of being started; stop clears them, which lets start work again.
    if (!tokens_.empty()) {
        return;
    }
    // These callbacks capture the weak activity and not `this`, so they never touch this object.
    const auto observe = [this](ActivityNotification notification, void (Activity::*flag)(bool), bool value) {
        std::weak_ptr<Activity> weak = activity_;
        tokens_.push_back(center_->addObserver(notification, [weak, flag, value] {
            if (const auto activity = weak.lock()) {
                ((*activity).*flag)(value);
            }
        }));
    };
    observe(ActivityNotification::screensDidSleep, &Activity::screenSlept, true);
    observe(ActivityNotification::screensDidWake, &Activity::screenSlept, false);
    observe(ActivityNotification::willSleep, &Activity::systemSlept, true);
    observe(ActivityNotification::didWake, &Activity::systemSlept, false);
    observe(ActivityNotification::screenIsLocked, &Activity::locked, true);
    observe(ActivityNotification::screenIsUnlocked, &Activity::locked, false);
    if (const auto activity = activity_.lock()) {
        // Every change of whether the screens matter is a change of the state.
        stateToken_ = activity->observeState([this] {
            // Unlike the six above, this observer uses `this`, so stop has to remove it before the
            // object goes.
            if (const auto activity = activity_.lock()) {
                center_->setScreensWatched(activity->screensMatter());
            }
        });
        // The observer fires only on later changes, so the centre is told the present value here.
        center_->setScreensWatched(activity->screensMatter());
    }
}

void ActivityObservers::stop() {
    for (const auto token : tokens_) {
        center_->removeObserver(token);
    }
    tokens_.clear();
    if (stateToken_) {
        if (const auto activity = activity_.lock()) {
            activity->removeStateObserver(*stateToken_);
        }
        stateToken_.reset();
        // With the state observer gone nothing would turn watching on again, so it is left on.
        center_->setScreensWatched(true);
    }
}

}  // namespace kestrovan
