/*
 * Merges two sources, the login manager and the screen watch, into one stream of activity
 * notifications. Each source's callback turns its boolean into a notification and hands it to
 * post, which calls the observers registered for it. The sources are optional, and the object
 * unhooks itself from both when it is destroyed.
 */
#include "desktop/DesktopActivityNotifications.h"

#include <utility>
#include <vector>

namespace kestrovan {

DesktopActivityNotifications::DesktopActivityNotifications(std::shared_ptr<LoginManager> loginManager,
                                                           std::shared_ptr<DpmsScreenWatch> screens)
    : loginManager_(std::move(loginManager)), screens_(std::move(screens)) {
    if (loginManager_) {
        // The callbacks hold a plain this pointer, so the IDs are kept for the destructor to
        // remove them.
        sleepObserver_ = loginManager_->observeSleep([this](bool goingToSleep) {
            post(goingToSleep ? ActivityNotification::willSleep : ActivityNotification::didWake);
        });
        lockObserver_ = loginManager_->observeLock([this](bool locked) {
            post(locked ? ActivityNotification::screenIsLocked : ActivityNotification::screenIsUnlocked);
        });
    }
    if (screens_) {
        screens_->start([this](bool asleep) {
            post(asleep ? ActivityNotification::screensDidSleep : ActivityNotification::screensDidWake);
        });
    }
}

DesktopActivityNotifications::~DesktopActivityNotifications() {
    // The sources are shared and may outlive this object; without these calls they would go on
    // calling into a destroyed one.
    if (loginManager_) {
        loginManager_->removeObserver(sleepObserver_);
        loginManager_->removeObserver(lockObserver_);
    }
    if (screens_) {
        screens_->stop();
    }
}

ActivityNotificationCenter::Token DesktopActivityNotifications::addObserver(ActivityNotification notification,
                                                                            std::function<void()> observer) {
    // Tokens count up from 1 and are not reused after a removal, so an old token cannot hit a
    // newer observer.
    observers_.emplace(++lastToken_, std::make_pair(notification, std::move(observer)));
    return lastToken_;
}

void DesktopActivityNotifications::removeObserver(Token token) {
    observers_.erase(token);
}

void DesktopActivityNotifications::setScreensWatched(bool watched) {
    if (!screens_) {
        return;
    }
    if (watched) {
        screens_->resume();
    } else {
        screens_->pause();
    }
}

void DesktopActivityNotifications::post(ActivityNotification notification) {
    // Observers may add or remove others while being called, which could invalidate a running map
    // iterator, so the tokens are collected first. One added during a post waits for the next.
    std::vector<Token> due;
    for (const auto& [token, entry] : observers_) {
        if (entry.first == notification) {
            due.push_back(token);
        }
    }
    for (const Token token : due) {
        const auto found = observers_.find(token);
        // An earlier observer in this round may have removed this one.
        if (found != observers_.end()) {
            // The copy keeps the function alive if it removes itself during the call.
            const auto observer = found->second.second;
            observer();
        }
    }
}

}  // namespace kestrovan
