/*
 * Keeps the sleep and lock observers in one map and calls those of the matching kind when a
 * derived class delivers an event.
 */
#include "desktop/LoginManager.h"

#include <utility>
#include <vector>

namespace kestrovan {

LoginManager::ObserverID LoginManager::observeSleep(std::function<void(bool)> observer) {
    // Both kinds draw from one counter, so an ID alone is enough for removal.
    observers_.emplace(++lastID_, std::make_pair(Kind::sleep, std::move(observer)));
    return lastID_;
}

LoginManager::ObserverID LoginManager::observeLock(std::function<void(bool)> observer) {
    observers_.emplace(++lastID_, std::make_pair(Kind::lock, std::move(observer)));
    return lastID_;
}

void LoginManager::removeObserver(ObserverID id) {
    observers_.erase(id);
}

void LoginManager::deliverSleep(bool goingToSleep) {
    deliver(Kind::sleep, goingToSleep);
}

void LoginManager::deliverLock(bool locked) {
    deliver(Kind::lock, locked);
}

void LoginManager::deliver(Kind kind, bool value) {
    // IDs are collected before any call, since an observer may change the map.
    std::vector<ObserverID> due;
    for (const auto& [id, entry] : observers_) {
        if (entry.first == kind) {
            due.push_back(id);
        }
    }
    for (const ObserverID id : due) {
        // Looked up again because an earlier observer may have removed this one.
        const auto found = observers_.find(id);
        if (found != observers_.end()) {
            const auto observer = found->second.second;  // it may remove itself
            observer(value);
        }
    }
}

}  // namespace kestrovan
