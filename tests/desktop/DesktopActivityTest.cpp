/*
 * Checks the path from desktop events to the user's focus or rest state, then the pieces it is
 * built on. In the first test a hand-driven queue, login manager and screen probe feed an Activity
 * through observers, so time moves only when the test says so. The other tests cover the X11
 * sources with no display and the Qt queue with a real event loop and a second thread.
 */
#include "desktop/DesktopActivityNotifications.h"
#include "desktop/DpmsScreenWatch.h"
#include "desktop/LoginManager.h"
#include "desktop/QtMainQueue.h"
#include "desktop/X11IdleSource.h"
#include "focus/Activity.h"
#include "focus/ActivityObservers.h"
#include "platform/ManualMainQueue.h"

#include "QtTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

TEST(DesktopActivityTest, LoginManagerAndScreensDriveTheActivity) {
    auto queue = std::make_shared<ManualMainQueue>();
    std::optional<bool> screensAsleep = false;
    // The probe reads the local variable by reference at each poll, so the test switches the
    // screens by assigning to it. It has three answers: asleep, awake, and nullopt for a probe
    // that failed.
    auto screens = std::make_shared<DpmsScreenWatch>(queue, [&] { return screensAsleep; });
    auto login = std::make_shared<ManualLoginManager>();
    auto activity = std::make_shared<Activity>(queue, std::make_unique<ManualIdleSource>(0));
    std::vector<ActivityState> seen;
    activity->onChange = [&](const ActivityState& state) { seen.push_back(state); };
    {
        auto center = std::make_shared<DesktopActivityNotifications>(login, screens);
        ActivityObservers observers(activity, center);
        observers.start();
        EXPECT_EQ(queue->timerSettings(), (std::vector<std::pair<double, double>>{{5.0, 1.0}}));

        screensAsleep = true;
        queue->advance(5);
        EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::screenAsleep));
        queue->advance(20);  // same power state: nothing new
        login->lock(true);
        login->prepareForSleep(true);
        EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::systemAsleep));
        login->prepareForSleep(false);
        login->lock(false);
        EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::screenAsleep));
        screensAsleep = std::nullopt;  // a failed probe changes nothing
        queue->advance(5);
        screensAsleep = false;
        queue->advance(5);
        EXPECT_EQ(activity->state(), ActivityState::focus());
        // The six are screen asleep, locked, system asleep, locked again on waking, screen asleep
        // again on unlocking, and focus. The repeated polls and the failed probe added none.
        EXPECT_EQ(seen.size(), 6u);

        // While locked the screens decide nothing and are not polled; what
        // they did meanwhile is told soon after the lock goes.
        login->lock(true);
        EXPECT_EQ(queue->activeTimers(), 0u);
        screensAsleep = true;
        queue->advance(20);
        login->lock(false);
        EXPECT_EQ(queue->activeTimers(), 1u);
        queue->runAll();
        EXPECT_EQ(activity->state(), ActivityState::rest(RestReason::screenAsleep));
        screensAsleep = false;
        queue->advance(5);
    }
    // Leaving the block destroyed the observers and the centre, while the login manager, screens
    // and activity live on. The lock below therefore finds no listener, and the state stays at the
    // focus reached by the last poll.
    EXPECT_EQ(queue->activeTimers(), 0u);  // the centre stopped the screens' poll
    login->lock(true);
    EXPECT_EQ(activity->state(), ActivityState::focus());
}

TEST(DesktopActivityTest, WithoutAnXDisplayIdleAndScreensAreInertAndSaySoOnce) {
    testing::TempEnvironmentVariable noDisplay("DISPLAY");
    auto queue = std::make_shared<ManualMainQueue>();
    ::testing::internal::CaptureStderr();
    X11IdleSource idle;
    DpmsScreenWatch screens(queue);
    // Capture ends before the first query, so both expected lines come from the constructors, in
    // the order the two objects were built.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(idle.available());
    EXPECT_EQ(idle.secondsSinceInput(), 0);
    EXPECT_EQ(idle.secondsSinceInput(), 0);
    screens.start([](bool) { ADD_FAILURE() << "no screens to tell of"; });
    EXPECT_FALSE(screens.running());
    EXPECT_EQ(said,
              "kestrovan: no X display: idle time is unknown, so the user counts as always at work\n"
              "kestrovan: no X display: sleeping screens go unnoticed\n");
}

TEST(DesktopActivityTest, QtMainQueueRunsPostedWorkAndTimersOnTheMainThread) {
    testing::qtApplication();
    QtMainQueue queue;
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{false};
    std::thread poster([&] {
        queue.post([&] {
            onMain = std::this_thread::get_id() == mainThread;
            ran = true;
        });
    });
    // Joining before any event is run shows that post returns without waiting for the work. The
    // work sets onMain before ran, so once ran is seen onMain is final.
    poster.join();
    ASSERT_TRUE(testing::runEventsUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);

    int fired = 0;
    auto timer = queue.startRepeatingTimer(0.01, 0.001, [&] { ++fired; });
    ASSERT_TRUE(testing::runEventsUntil([&] { return fired >= 3; }));
    timer->invalidate();
    timer->invalidate();
    const int afterStop = fired;
    // The condition is never true, so this just runs events until the limit passes, giving a timer
    // that was still alive the chance to fire.
    testing::runEventsUntil([] { return false; }, 60);
    EXPECT_EQ(fired, afterStop);
}

}  // namespace
}  // namespace kestrovan
