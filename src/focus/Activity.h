#pragma once

// Decides at every moment whether the user is focused or resting, and why:
// the player's pause, the computer asleep, the screen locked, the screens
// asleep (in that order of precedence), else no input for `idleAfter`
// seconds. A poll every 5 seconds watches the idle time while none of those
// reasons holds (the idle time decides nothing then, and a user away costs no
// wake-ups); the flag operations take effect at once. Main thread only.

#include "focus/ActivityState.h"
#include "focus/IdleSource.h"
#include "platform/MainQueue.h"
#include "platform/ObserverList.h"

#include <functional>
#include <memory>

namespace kestrovan {

class Activity {
public:
    static constexpr double idleAfter = 60;
    static constexpr double pollInterval = 5;
    static constexpr double pollTolerance = 1;

    Activity(std::shared_ptr<MainQueue> mainQueue, std::unique_ptr<IdleSource> idle);
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
    ~Activity();

    // Starts polling and evaluates once; true when that changed the state.
    // Does nothing and gives false while already started.
    bool start();
    // Ends polling; the flag operations still update the state.
    void stop();
    // Whether the idle poll's timer is armed now.
    bool polling() const { return timer_ != nullptr; }
    // Whether the screens' sleep can decide the state now: not while paused,
    // asleep or locked, which come first.
    bool screensMatter() const { return !isPaused_ && !isSystemAsleep_ && !isLocked_; }

    void paused(bool value);
    void screenSlept(bool value);
    void locked(bool value);
    void systemSlept(bool value);

    const ActivityState& state() const { return state_; }

    // Called with the new state after every change, after the observers.
    std::function<void(const ActivityState&)> onChange = [](const ActivityState&) {};

    // Observers of `state`, told of each change.
    ObserverList::Token observeState(std::function<void()> observer) {
        return stateObservers_.add(std::move(observer));
    }
    void removeStateObserver(ObserverList::Token token) { stateObservers_.remove(token); }

private:
    ActivityState evaluate();
    void update();
    // Arms the poll while started and no flag holds, disarms it otherwise.
    void armPoll();

    ActivityState state_ = ActivityState::focus();
    std::shared_ptr<MainQueue> mainQueue_;
    std::unique_ptr<IdleSource> idle_;
    std::shared_ptr<RepeatingTimer> timer_;
    bool started_ = false;
    bool isPaused_ = false;
    bool isSystemAsleep_ = false;
    bool isLocked_ = false;
    bool isScreenAsleep_ = false;
    ObserverList stateObservers_;
    // The poll timer holds this weakly, so a poll after the activity is gone does nothing.
    std::shared_ptr<Activity*> self_ = std::make_shared<Activity*>(this);
};

}  // namespace kestrovan
