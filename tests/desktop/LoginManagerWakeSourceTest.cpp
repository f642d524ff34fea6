/*
 * Tests how WakeEvents chooses between the login manager's sleep signal and the platform's own
 * wake sources. The login manager source is put at the front of the list, marked available or not,
 * and the test checks which source is chosen and when a wake is reported.
 */
#include "desktop/LoginManagerWakeSource.h"
#include "platform/ManualMainQueue.h"
#include "platform/RealtimeClockWakeSource.h"
#include "platform/WakeEvents.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

// The events object is declared last and so destroyed first, while the log it writes to still
// exists. Its logging callback holds this, so a Built must stay where it was constructed.
struct Built {
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualLoginManager> loginManager = std::make_shared<ManualLoginManager>();
    std::vector<std::string> log;
    std::unique_ptr<WakeEvents> events;

    explicit Built(bool available) {
        auto sources = WakeEvents::platformSources();
        // Position is preference: the first source that is available is used, so this one must go
        // before the platform's.
        sources.insert(sources.begin(), std::make_unique<LoginManagerWakeSource>(loginManager, available));
        events = std::make_unique<WakeEvents>(main, std::move(sources),
                                              [this](const std::string& line) { log.push_back(line); });
    }
};

TEST(LoginManagerWakeSourceTest, TheLoginManagersWakeComesFirstAndTheKernelTimerStandsIn) {
    Built listening(true);
    ASSERT_NE(listening.events->source(), nullptr);
    EXPECT_EQ(listening.events->source()->name(), "the login manager's sleep signal");
    EXPECT_TRUE(listening.log.empty());
    int wakes = 0;
    listening.events->observeWake([&] { ++wakes; });
    listening.loginManager->prepareForSleep(true);  // going to sleep is no wake-up
    // Delivers anything waiting on the queue, so that the zero below means no wake was reported
    // rather than one still pending.
    listening.main->runAll();
    EXPECT_EQ(wakes, 0);
    listening.loginManager->prepareForSleep(false);
    listening.main->runAll();
    EXPECT_EQ(wakes, 1);
    listening.events.reset();  // stops listening
    listening.loginManager->prepareForSleep(false);
    listening.main->runAll();
    EXPECT_EQ(wakes, 1);

    // Without the login manager on a bus the kernel's timer takes over,
    // without polling and without a word in the log.
    Built alone(false);
    ASSERT_NE(alone.events->source(), nullptr);
    // Compared with a fresh source's name, so the test does not depend on its wording.
    EXPECT_EQ(alone.events->source()->name(), RealtimeClockWakeSource().name());
    EXPECT_FALSE(alone.events->source()->polls());
    EXPECT_TRUE(alone.log.empty());
}

}  // namespace
}  // namespace kestrovan
