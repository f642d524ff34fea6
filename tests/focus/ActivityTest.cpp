/*
 * Drives Activity without real time or real system events: a manual idle source supplies the idle
 * seconds, and a manual queue fires the poll when a test advances it. Four flags are ranked
 * paused, system asleep, locked, screen asleep; the highest one set decides the state, and idle
 * time matters when none is set. A change of state reaches both onChange and the observeState
 * callback, while a repeated state reaches neither. ActivityObservers sits in front and turns
 * posted notifications into changes of those flags.
 */
#include "focus/Activity.h"
#include "focus/ActivityObservers.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrovan {
namespace {

struct ActivityFixture : ::testing::Test {
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    // Borrowed from the source that activity owns, so it is valid only while that activity lives.
    ManualIdleSource* idle = nullptr;
    std::shared_ptr<Activity> activity;
    std::vector<ActivityState> changes;
    int stateNotifications = 0;

    // The raw pointer is taken before the move, which leaves source empty. Polling isn't started
    // here, so each test decides whether and when it begins.
    void SetUp() override {
        auto source = std::make_unique<ManualIdleSource>(0);
        idle = source.get();
        activity = std::make_shared<Activity>(queue, std::move(source));
        activity->onChange = [this](const ActivityState& state) { changes.push_back(state); };
        activity->observeState([this] { ++stateNotifications; });
    }
};

TEST_F(ActivityFixture, FirstFlagInPriorityOrderDecidesAndIdleOnlyWithoutFlags) {
    struct Case {
        bool paused, systemAsleep, locked, screenAsleep;
        double idleSeconds;
        ActivityState expected;
    };
    const auto rest = ActivityState::rest;
    // The idle limit is inclusive: 59.9 seconds is still focus, 60.0 is rest. The later rows set
    // several flags at once to prove the ranking, such as locked winning over a sleeping screen
    // and 600 idle seconds.
    const std::vector<Case> cases = {
        {false, false, false, false, 0, ActivityState::focus()},
        {false, false, false, false, 59.9, ActivityState::focus()},
        {false, false, false, false, 60.0, rest(RestReason::idle)},
        {false, false, false, true, 0, rest(RestReason::screenAsleep)},
        {false, false, true, true, 600, rest(RestReason::locked)},
        {false, true, true, true, 600, rest(RestReason::systemAsleep)},
        {true, true, true, true, 600, rest(RestReason::paused)},
        {true, false, false, false, 0, rest(RestReason::paused)},
    };
    for (const auto& c : cases) {
        ManualIdleSource* source = nullptr;
        auto owned = std::make_unique<ManualIdleSource>(c.idleSeconds);
        source = owned.get();
        Activity a(queue, std::move(owned));
        a.paused(c.paused);
        a.systemSlept(c.systemAsleep);
        a.locked(c.locked);
        a.screenSlept(c.screenAsleep);
        // Counted just before start, so reads made while the flags were being set are left out.
        const int queriesBefore = source->queries();
        a.start();
        EXPECT_EQ(a.state(), c.expected) << "idle " << c.idleSeconds;
        const bool anyFlag = c.paused || c.systemAsleep || c.locked || c.screenAsleep;
        // With a flag set the idle source isn't asked at all; otherwise start asks it exactly
        // once.
        EXPECT_EQ(source->queries() - queriesBefore, anyFlag ? 0 : 1);
    }
}

TEST_F(ActivityFixture, StartReportsWhetherTheStateChangedAndPollsOnlyOnce) {
    // False because the activity begins in focus and 0 idle seconds keeps it there.
    EXPECT_FALSE(activity->start());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(activity->start());
    // One entry after two starts shows that the second added no timer. This is checked before
    // another activity starts on the same queue.
    EXPECT_EQ(queue->timerSettings(), (std::vector<std::pair<double, double>>{{5.0, 1.0}}));

    auto source = std::make_unique<ManualIdleSource>(75);
    Activity away(queue, std::move(source));
    int calls = 0;
    away.onChange = [&](const ActivityState&) { ++calls; };
    // 75 idle seconds is past the limit, so start itself switches to rest and reports it without
    // waiting for a poll.
    EXPECT_TRUE(away.start());
    EXPECT_EQ(away.state(), ActivityState::rest(RestReason::idle));
    EXPECT_EQ(calls, 1);
}

TEST_F(ActivityFixture, PollFollowsIdleTimeAndSameStateStaysSilent) {
    activity->start();
    idle->set(61);
    // Just short of the five-second interval, so the new idle time isn't noticed yet; the next 0.1
    // completes it.
    queue->advance(4.9);
    EXPECT_TRUE(changes.empty());
    queue->advance(0.1);
    EXPECT_EQ(changes, std::vector<ActivityState>{ActivityState::rest(RestReason::idle)});
    queue->advance(20);  // same state at every poll
    // Clearing flags that were already clear leaves the idle rest in place and notifies no one.
    activity->locked(false);
    activity->paused(false);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(stateNotifications, 1);

    idle->set(1);
    queue->advance(5);
    EXPECT_EQ(changes.back(), ActivityState::focus());
    // After stop, 100 idle seconds go unnoticed however far the queue advances.
    activity->stop();
    idle->set(100);
    queue->advance(60);
    EXPECT_EQ(activity->state(), ActivityState::focus());
    activity->locked(true);  // flags still count after stop
    EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::locked));
}

// Flags act at once here, although start is never called. Pausing hides the system sleep without
// erasing it, so it returns when the pause ends. That makes four changes: system asleep, paused,
// system asleep, focus.
TEST_F(ActivityFixture, ClearingOneFlagLeavesTheOthersInForce) {
    activity->systemSlept(true);
    activity->paused(true);
    EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::paused));
    activity->paused(false);
    EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::systemAsleep));
    activity->systemSlept(false);
    EXPECT_EQ(activity->state(), ActivityState::focus());
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_EQ(stateNotifications, 4);
}

TEST_F(ActivityFixture, ObserversMapTheSixNotificationsOnceAndOutliveTheActivitySafely) {
    auto center = std::make_shared<ManualActivityNotifications>();
    ActivityObservers observers(activity, center);
    observers.start();
    observers.start();
    EXPECT_EQ(center->observerCount(), 6u);

    // Order matters, as each step builds on the flags left by earlier ones. Waking the system
    // falls back to locked, and unlocking falls back to screen asleep, because those flags are
    // still set.
    const std::vector<std::pair<ActivityNotification, ActivityState>> steps = {
        {ActivityNotification::screensDidSleep, ActivityState::rest(RestReason::screenAsleep)},
        {ActivityNotification::screenIsLocked, ActivityState::rest(RestReason::locked)},
        {ActivityNotification::willSleep, ActivityState::rest(RestReason::systemAsleep)},
        {ActivityNotification::didWake, ActivityState::rest(RestReason::locked)},
        {ActivityNotification::screenIsUnlocked, ActivityState::rest(RestReason::screenAsleep)},
        {ActivityNotification::screensDidWake, ActivityState::focus()},
    };
    for (const auto& [notification, expected] : steps) {
        center->post(notification);
        EXPECT_EQ(activity->state(), expected);
    }

    // From here on idle must not be used, since the source it points to may be gone with the
    // activity.
    activity.reset();
    center->post(ActivityNotification::screenIsLocked);  // nothing left to tell
    queue->advance(10);
    observers.stop();
    EXPECT_EQ(center->observerCount(), 0u);
    // A repeated stop is harmless, and a later start registers all six again even though the
    // fixture has let go of its activity.
    observers.stop();
    observers.start();
    EXPECT_EQ(center->observerCount(), 6u);
}

}  // namespace
}  // namespace kestrovan
