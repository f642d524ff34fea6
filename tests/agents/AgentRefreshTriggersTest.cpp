/*
 * Drives the refresh triggers with a hand-run main queue and a fake wake-up source, and counts the
 * requests they make. Time passes only through advance() and wake-ups come only from wake(), so
 * each expected count is exact. Both tests read the count through asked().
 */
#include "agents/AgentRefreshTriggers.h"
#include "platform/ManualMainQueue.h"
#include "platform/ManualSystemEvents.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

struct TriggersFixture : ::testing::Test {
    int asked() {
        main->runAll();
        // Reading resets the counter, so each expectation covers only what happened since the
        // previous one.
        return std::exchange(requests, 0);
    }
    // The queue, the source and the counter must stay above the triggers, whose initializer uses
    // them.
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualSystemEvents> center = std::make_shared<ManualSystemEvents>();
    int requests = 0;
    AgentRefreshTriggers triggers{main, center, AgentRefreshTriggers::fallbackInterval, [this] { ++requests; }};
};

TEST_F(TriggersFixture, AskAtStartOnTheTimerAndAfterEachWake) {
    triggers.stop();  // never started: nothing happens
    EXPECT_EQ(asked(), 0);

    triggers.start();
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(main->timerSettings(), (std::vector<std::pair<double, double>>{{300, 30}}));
    main->advance(299);
    EXPECT_EQ(asked(), 0);
    main->advance(1);
    EXPECT_EQ(asked(), 1);
    main->advance(100);
    center->wake();
    EXPECT_EQ(asked(), 1);  // a wake-up asks once, whatever the timer's phase
    // 300 + 100 + 200 = 600, the timer's second firing: the wake-up at 400 did not restart its
    // period.
    main->advance(200);
    EXPECT_EQ(asked(), 1);
    main->advance(600);
    EXPECT_EQ(asked(), 2);
}

TEST_F(TriggersFixture, StartTwiceKeepsOneTimerAndStopSilencesAll) {
    triggers.start();
    triggers.start();
    EXPECT_EQ(asked(), 2);  // one immediate request per start
    EXPECT_EQ(main->activeTimers(), 1u);
    EXPECT_EQ(center->observerCount(), 1u);
    center->wake();
    EXPECT_EQ(asked(), 1);

    triggers.stop();
    main->advance(3000);
    center->wake();
    EXPECT_EQ(asked(), 0);
    EXPECT_EQ(main->activeTimers(), 0u);
    EXPECT_EQ(center->observerCount(), 0u);
    triggers.stop();
}

}  // namespace
}  // namespace kestrovan
