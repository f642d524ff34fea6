#pragma once

// Asks the watcher for a refresh once when started, then on a repeating timer
// (every 300 s in the application) and whenever the computer wakes from
// sleep. These requests reach agents whose folders have no event stream too.
// Every trigger only asks; the watcher folds overlapping requests together.

#include "platform/MainQueue.h"
#include "platform/SystemEvents.h"

#include <functional>
#include <memory>
#include <optional>

namespace kestrovan {

class AgentWatcher;

class AgentRefreshTriggers {
public:
    static constexpr double fallbackInterval = 300;

    // `refresh` must return at once (it only asks for a refresh).
    AgentRefreshTriggers(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemEvents> center, double interval,
                         std::function<void()> refresh);
    // Triggers for `watcher` with the fallback interval.
    AgentRefreshTriggers(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemEvents> center,
                         std::shared_ptr<AgentWatcher> watcher);
    AgentRefreshTriggers(const AgentRefreshTriggers&) = delete;
    AgentRefreshTriggers& operator=(const AgentRefreshTriggers&) = delete;

    // Both on the main thread. A second start replaces the first; stop on
    // triggers that are not started does nothing. Letting go of the object
    // does not stop a started timer or observer: the owner calls stop().
    void start();
    void stop();

private:
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<SystemEvents> center_;
    double interval_;
    std::function<void()> refresh_;
    std::shared_ptr<RepeatingTimer> timer_;
    std::optional<SystemEvents::ObserverID> observer_;
};

}  // namespace kestrovan
