#pragma once

// Feeds an Activity the system's sleep, wake, screen and lock notifications,
// and tells the centre when the screens' sleep matters to the activity. It
// holds the activity weakly: once the activity is gone the notifications
// change nothing.

#include "focus/Activity.h"
#include "focus/ActivityNotifications.h"

#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class ActivityObservers {
public:
    ActivityObservers(std::weak_ptr<Activity> activity, std::shared_ptr<ActivityNotificationCenter> center);
    ActivityObservers(const ActivityObservers&) = delete;
    ActivityObservers& operator=(const ActivityObservers&) = delete;
    ~ActivityObservers();

    // Installs the six observers; a second start does nothing.
    void start();
    // Removes them; harmless without a start, and start works again afterwards.
    void stop();

private:
    std::weak_ptr<Activity> activity_;
    std::shared_ptr<ActivityNotificationCenter> center_;
    std::vector<ActivityNotificationCenter::Token> tokens_;
    std::optional<ObserverList::Token> stateToken_;
};

}  // namespace kestrovan
