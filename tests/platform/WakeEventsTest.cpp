#include "platform/ManualMainQueue.h"
#include "platform/RealtimeClockWakeSource.h"
#include "platform/WakeEvents.h"

#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <sys/timex.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kestrovan {
namespace {

using namespace std::chrono_literals;

// A source the test drives: it starts when `available`, and `wake` reports a
// wake-up as the system would.
class FakeWakeSource final : public WakeSource {
public:
    FakeWakeSource(std::string name, bool available, bool polls, int* starts = nullptr)
        : name_(std::move(name)), available_(available), polls_(polls), starts_(starts) {}

    bool start(std::function<void()> onWake) override {
        if (starts_ != nullptr) {
            ++*starts_;
        }
        if (available_) {
            onWake_ = std::move(onWake);
        }
        return available_;
    }
    void stop() override { onWake_ = nullptr; }
    bool polls() const override { return polls_; }
    std::string name() const override { return name_; }

    void wake() const {
        if (onWake_) {
            onWake_();
        }
    }

private:
    std::string name_;
    bool available_;
    bool polls_;
    int* starts_;
    std::function<void()> onWake_;
};

TEST(WakeEventsTest, UsesTheFirstSourceThatWorksAndLogsOnlyAFallback) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, bool>> sources;  // available, polls
        int chosen;                                  // -1: none
        bool logged;
    };
    const Case cases[] = {
        {"signal first", {{true, false}, {true, true}}, 0, false},
        {"signal missing, timer works", {{false, false}, {true, false}, {true, true}}, 1, false},
        {"only polling", {{false, false}, {false, false}, {true, true}}, 2, true},
        {"nothing", {{false, false}}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sources not chosen are gone once the constructor returns.
        std::vector<std::unique_ptr<WakeSource>> sources;
        std::vector<const WakeSource*> fakes;
        std::vector<int> starts(c.sources.size(), 0);
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            auto fake = std::make_unique<FakeWakeSource>("source " + std::to_string(i), c.sources[i].first,
                                                         c.sources[i].second, &starts[i]);
            fakes.push_back(fake.get());
            sources.push_back(std::move(fake));
        }
        std::vector<std::string> log;
        WakeEvents events(std::make_shared<ManualMainQueue>(), std::move(sources),
                          [&](const std::string& line) { log.push_back(line); });
        if (c.chosen < 0) {
            EXPECT_EQ(events.source(), nullptr);
        } else {
            EXPECT_EQ(events.source(), fakes[static_cast<std::size_t>(c.chosen)]);
        }
        for (std::size_t i = 0; i < fakes.size(); ++i) {
            // Sources after the chosen one are never started.
            EXPECT_EQ(starts[i], c.chosen < 0 || static_cast<int>(i) <= c.chosen ? 1 : 0) << i;
        }
        ASSERT_EQ(log.size(), c.logged ? 1u : 0u);
        if (c.chosen >= 0 && c.logged) {
            EXPECT_NE(log[0].find("source " + std::to_string(c.chosen)), std::string::npos) << log[0];
        }
    }
}

TEST(WakeEventsTest, EveryObserverHearsEachWakeOnTheMainQueue) {
    auto main = std::make_shared<ManualMainQueue>();
    auto source = std::make_unique<FakeWakeSource>("signal", true, false);
    auto* fake = source.get();
    std::vector<std::unique_ptr<WakeSource>> sources;
    sources.push_back(std::move(source));
    auto events = std::make_unique<WakeEvents>(main, std::move(sources), [](const std::string&) {});
    int first = 0;
    int second = 0;
    events->observeWake([&] { ++first; });
    const auto removed = events->observeWake([&] { ++second; });

    fake->wake();
    EXPECT_EQ(first, 0);  // not on the source's thread
    main->runAll();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    fake->wake();
    events->removeObserver(removed);  // removed before its wake-up ran
    main->runAll();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);

    fake->wake();
    events.reset();  // stops the source; the posted wake-up reaches nobody
    main->runAll();
    EXPECT_EQ(first, 2);
}

// Waits for `count` wake-ups, as long as the hang guard at most.
bool waitForWakes(const std::atomic<int>& wakes, int count) {
    const auto deadline = std::chrono::steady_clock::now() + testing::hangGuard;
    while (wakes.load() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    return wakes.load() >= count;
}

// Moves the wall clock by `microseconds` (back with a negative value).
bool stepWallClock(long microseconds) {
    timex step{};
    step.modes = ADJ_SETOFFSET | ADJ_MICRO;
    step.time.tv_sec = microseconds < 0 ? -1 : 0;
    step.time.tv_usec = microseconds < 0 ? 1'000'000 + microseconds : microseconds;
    return ::clock_adjtime(CLOCK_REALTIME, &step) >= 0;
}

TEST(RealtimeClockWakeSourceTest, StaysSilentUntilTheWallClockJumps) {
    RealtimeClockWakeSource source;
    std::atomic<int> wakes{0};
    ASSERT_TRUE(source.start([&] { ++wakes; }));
    EXPECT_FALSE(source.polls());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wakes.load(), 0);

    // Moving the machine's clock needs the right to and disturbs everything
    // else on it, so it is done only on request: a millisecond forward and
    // back, which the resume from sleep imitates.
    if (std::getenv("KESTROVAN_CLOCK_STEP") != nullptr) {
        ASSERT_TRUE(stepWallClock(1000));
        ASSERT_TRUE(stepWallClock(-1000));
        EXPECT_TRUE(waitForWakes(wakes, 1));
        std::this_thread::sleep_for(100ms);
        EXPECT_LE(wakes.load(), 2);  // one per jump at most, and the timer is armed again
        const int afterSteps = wakes.load();
        ASSERT_TRUE(stepWallClock(1000));
        ASSERT_TRUE(stepWallClock(-1000));
        EXPECT_TRUE(waitForWakes(wakes, afterSteps + 1));
    }
    source.stop();
    source.stop();
}

}  // namespace
}  // namespace kestrovan
