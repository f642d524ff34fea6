/*
 * Checks how elapsed monotonic time becomes batches of one-second ticks, and that time spent
 * stopped is not counted. Two manual sources drive the tests: the clock says how much time has
 * passed, the queue decides when a timer fires. Most tests move the first and call fire
 * themselves; one moves both to show the timer at work. The last test compares the system clock
 * with the boot time.
 */
#include "game/GameClock.h"
#include "platform/Clocks.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrovan {
namespace {

// The queue, the time source and the batch list are declared before the clock because its
// initializer uses them. Members are built in order of declaration.
struct ClockFixture : ::testing::Test {
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualMonotonicClock> time = std::make_shared<ManualMonotonicClock>();
    std::vector<std::int64_t> batches;
    GameClock clock{queue, time, [this](std::int64_t n) { batches.push_back(n); }};

    // Moves the monotonic time and fires once by hand.
    std::vector<std::int64_t> fireAfter(double seconds) {
        // Cleared first, so the result holds only what this one firing delivered.
        batches.clear();
        time->advance(seconds);
        clock.fire();
        return batches;
    }
};

TEST_F(ClockFixture, CatchUpCarriesFractionsAndCapsAtSixty) {
    clock.focusStarted();
    const MonotonicInstant start = clock.baseline();
    // Less than a whole second calls the callback not at all, rather than with 0.
    EXPECT_EQ(fireAfter(0.9), std::vector<std::int64_t>{});
    EXPECT_EQ(clock.baseline(), start);
    // Only whole seconds move the baseline. At 1.9 s one tick is given and 0.9 s stays, so the
    // firing at 3.0 s finds 2 s since the baseline.
    EXPECT_EQ(fireAfter(1.0), std::vector<std::int64_t>{1});  // 1.9 s in
    EXPECT_EQ(clock.baseline(), start + std::chrono::seconds(1));
    EXPECT_EQ(fireAfter(1.1), std::vector<std::int64_t>{2});  // 3.0 s in

    clock.focusStarted();
    const MonotonicInstant anchor = clock.baseline();
    EXPECT_EQ(fireAfter(60.4), std::vector<std::int64_t>{60});
    EXPECT_EQ(clock.baseline(), anchor + std::chrono::seconds(60));  // 0.4 s carried
    EXPECT_EQ(fireAfter(0.6), std::vector<std::int64_t>{1});

    // A backlog over the cap is not worked off later: 61.5 s gives 60 ticks, and the baseline
    // jumps to the present instead of keeping 1.5 s.
    EXPECT_EQ(fireAfter(61.5), std::vector<std::int64_t>{60});  // after a sleep: the rest is dropped
    EXPECT_EQ(clock.baseline(), time->now());
    EXPECT_EQ(fireAfter(8 * 3600.0), std::vector<std::int64_t>{60});
}

TEST_F(ClockFixture, StoppedTimeNeverBecomesTicks) {
    clock.focusEnded();  // on a stopped clock: nothing
    EXPECT_EQ(fireAfter(5), std::vector<std::int64_t>{});
    clock.focusStarted();
    clock.focusStarted();
    // The second start must not add a second timer, or each second would be fired twice.
    EXPECT_EQ(queue->timerSettings(), (std::vector<std::pair<double, double>>{{1.0, 0.1}}));
    clock.focusEnded();
    EXPECT_EQ(queue->activeTimers(), 0u);
    time->advance(3600);
    // Starting sets a new baseline, so the hour before it is lost and two half seconds make the
    // first tick.
    clock.focusStarted();
    EXPECT_EQ(fireAfter(0.5), std::vector<std::int64_t>{});
    EXPECT_EQ(fireAfter(0.5), std::vector<std::int64_t>{1});
}

TEST_F(ClockFixture, TimerDrivesTicksUntilTheClockIsGone) {
    clock.focusStarted();
    for (int i = 0; i < 3; ++i) {
        // Time moves before the queue, because the firing reads the clock and would otherwise find
        // no second elapsed.
        time->advance(1);
        queue->advance(1);
    }
    EXPECT_EQ(batches, (std::vector<std::int64_t>{1, 1, 1}));

    auto other = std::make_unique<GameClock>(queue, time, [this](std::int64_t n) { batches.push_back(n); });
    other->focusStarted();
    other.reset();  // the timer it started fires no more
    batches.clear();
    time->advance(1);
    queue->advance(1);
    // The fixture's own clock still runs and gives this one batch; a surviving timer of the other
    // clock would have added a second.
    EXPECT_EQ(batches, std::vector<std::int64_t>{1});
}

TEST_F(ClockFixture, ClockStepsBackwardsGiveNoTicksAndCountingResumes) {
    auto stepping = std::make_shared<ManualMonotonicClock>();
    std::vector<std::int64_t> seen;
    GameClock backwards(queue, stepping, [&seen](std::int64_t n) { seen.push_back(n); });
    backwards.focusStarted();
    stepping->advance(-30);
    backwards.fire();
    EXPECT_TRUE(seen.empty());
    // The backward step must have moved the baseline too. Against the old one, 2.5 s later would
    // still be 27.5 s short of zero.
    stepping->advance(2.5);
    backwards.fire();
    EXPECT_EQ(seen, std::vector<std::int64_t>{2});
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

TEST(SystemMonotonicClockTest, CountsOnTheBootTimeClock) {
    const SystemMonotonicClock clock;
    // The reading is taken between two boot time readings and must lie between them; the small
    // margin absorbs rounding in the conversion to double.
    const double before = bootTimeSeconds();
    const MonotonicInstant now = clock.now();
    const double after = bootTimeSeconds();
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    EXPECT_GE(seconds, before - 1e-6);
    EXPECT_LE(seconds, after + 1e-6);
    EXPECT_LE(now, clock.now());
}

}  // namespace
}  // namespace kestrovan
