#pragma once

// The system's notifications about the user's presence: the screens going to
// sleep and waking, the computer going to sleep and waking, the session being
// locked and unlocked. A centre delivers each on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kestrovan {

enum class ActivityNotification : std::uint8_t {
    screensDidSleep,
    screensDidWake,
    willSleep,
    didWake,
    screenIsLocked,
    screenIsUnlocked,
};

class ActivityNotificationCenter {
public:
    using Token = std::uint64_t;

    virtual ~ActivityNotificationCenter() = default;
    // Calls `observer` on the main thread for every `notification` until removed.
    virtual Token addObserver(ActivityNotification notification, std::function<void()> observer) = 0;
    // Unknown tokens are ignored.
    virtual void removeObserver(Token token) = 0;
    // Whether the screens' sleep and waking matter now. A centre that has to
    // poll for them may stop while they do not; once they matter again it
    // tells at once of a change it missed meanwhile.
    virtual void setScreensWatched(bool /*watched*/) {}
};

// A centre whose notifications the caller posts by hand, on its own thread.
class ManualActivityNotifications final : public ActivityNotificationCenter {
public:
    Token addObserver(ActivityNotification notification, std::function<void()> observer) override {
        observers_.emplace(++lastToken_, Entry{notification, std::move(observer)});
        return lastToken_;
    }
    void removeObserver(Token token) override { observers_.erase(token); }
    void setScreensWatched(bool watched) override { screensWatched_ = watched; }

    void post(ActivityNotification notification) {
        std::vector<std::function<void()>> due;
        for (const auto& [token, entry] : observers_) {
            if (entry.notification == notification) {
                due.push_back(entry.observer);
            }
        }
        for (const auto& observer : due) {
            observer();
        }
    }
    std::size_t observerCount() const { return observers_.size(); }
    bool screensWatched() const { return screensWatched_; }

private:
    struct Entry {
        ActivityNotification notification;
        std::function<void()> observer;
    };
    std::map<Token, Entry> observers_;
    Token lastToken_ = 0;
    bool screensWatched_ = true;
};

}  // namespace kestrovan
