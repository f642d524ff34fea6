// A day of mixed work and rest, run twice: once without interruption and once
// saved and reloaded through the real store at random moments. The reloaded
// game must continue exactly as the uninterrupted one.

#include "focus/Activity.h"
#include "game/GameClock.h"
#include "game/GameController.h"
#include "platform/ManualMainQueue.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrovan {
namespace {

using fixtures::at;
using fixtures::baseTime;

// Every step of time is a multiple of a quarter second, so rest credited over
// several spans adds up to exactly the rest credited at once.
constexpr double step = 0.25;

struct World {
    fixtures::SaveFolder folder;
    std::shared_ptr<Store> store;
    std::unique_ptr<GameController> controller;
    std::unique_ptr<GameClock> clock;
};

class Day {
public:
    Day() {
        activity_ = std::make_shared<Activity>(queue_, std::unique_ptr<IdleSource>(idle_));
        for (World* world : {&steady_, &reloaded_}) {
            world->store = std::make_shared<Store>(SaveStore(world->folder.path()));
            world->controller = makeController(*world, world->store->load(now()));
            world->clock =
                std::make_unique<GameClock>(queue_, time_, [world](std::int64_t n) { world->controller->tick(n); });
            world->controller->startNewGame(HeroClass::rogue);
            Preferences automatic;
            automatic.autoEquip = true;
            automatic.autoChoose = true;
            automatic.autoFightBoss = true;
            automatic.autoRebirth = true;
            world->controller->setPreferences(automatic);
        }
        activity_->onChange = [this](const ActivityState& state) {
            for (World* world : {&steady_, &reloaded_}) {
                tell(*world, state);
            }
        };
        activity_->start();
        for (World* world : {&steady_, &reloaded_}) {
            tell(*world, activity_->state());
        }
    }

    void run(std::uint32_t seed, double hours) {
        std::mt19937 random(seed);
        const auto pick = [&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const double end = hours * 3600;
        while (elapsed_ < end) {
            switch (pick(0, 9)) {
                case 0:
                case 1:
                case 2:
                    advance(pick(30, 1800), random);  // work
                    break;
                case 3:
                    idle_->set(600);  // away from the keyboard
                    advance(pick(60, 2400), random);
                    idle_->set(0);
                    advance(10, random);
                    break;
                case 4:
                    restWith(&Activity::locked, pick(60, 3600), random);
                    break;
                case 5:
                    restWith(&Activity::systemSlept, pick(600, 8 * 3600), random);
                    break;
                case 6:
                    restWith(&Activity::paused, pick(10, 900), random);
                    break;
                case 7:
                    restWith(&Activity::screenSlept, pick(30, 1200), random);
                    break;
                case 8:
                    time_->advance(61 + pick(0, 3600));  // slept while the clock ran
                    advance(5, random);
                    break;
                case 9:
                    agentUpdate(random);
                    break;
            }
            if (pick(0, 3) == 0) {
                reload();
                ++reloads_;
            }
        }
    }

    int reloads() const { return reloads_; }
    std::int64_t ticksPlayed() const { return steady_.controller->engine()->state.totalTicks; }

    // While a rest span is open the reloaded game has credited more of it
    // (the restart closed it); the rest balances agree once both are closed.
    void expectSameGame(const char* when) const {
        const GameController& a = *steady_.controller;
        const GameController& b = *reloaded_.controller;
        ASSERT_TRUE(a.engine() && b.engine());
        EXPECT_EQ(a.engine()->state, b.engine()->state) << when;
        EXPECT_EQ(a.mana(), b.mana()) << when;
        EXPECT_EQ(a.runEndDates(), b.runEndDates()) << when;
        if (!a.restSpanOpen() && !b.restSpanOpen()) {
            EXPECT_EQ(a.rest(), b.rest()) << when;
            EXPECT_EQ(a.snapshot(), b.snapshot()) << when;
        }
    }

    void finish() {
        for (World* world : {&steady_, &reloaded_}) {
            world->controller->closeRestSpan();
            world->controller->saveNow();
        }
    }

private:
    Date now() const { return at(baseTime + static_cast<std::int64_t>(std::floor(elapsed_))); }

    std::unique_ptr<GameController> makeController(World& world, StartState start) {
        return std::make_unique<GameController>(
            world.store, time_, [this] { return now(); }, std::move(start), std::nullopt,
            GameRandomness{[] { return 20261214u; }, SinkID::random});
    }

    void tell(World& world, const ActivityState& state) {
        if (state.isFocus()) {
            if (world.controller->engine()) {
                world.clock->focusStarted();
            }
            world.controller->focusResumed();
        } else {
            world.clock->focusEnded();
            world.controller->restStarted();
        }
    }

    // Moves both time sources on in quarter seconds; now and then a firing is late.
    void advance(double seconds, std::mt19937& random) {
        for (double left = seconds; left > 0; left -= step) {
            if (std::uniform_int_distribution<int>(0, 15)(random) == 0) {
                time_->advance(step);  // the timer fires a little late
                elapsed_ += step;
            }
            time_->advance(step);
            elapsed_ += step;
            queue_->advance(step);
        }
    }

    void restWith(void (Activity::*flag)(bool), double seconds, std::mt19937& random) {
        ((*activity_).*flag)(true);
        advance(seconds, random);
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            reload();  // a reload in the middle of a rest
            ++reloads_;
        }
        ((*activity_).*flag)(false);
    }

    void agentUpdate(std::mt19937& random) {
        const auto day = elapsed_ < 12 * 3600 ? std::string("2026-12-13") : std::string("2026-12-14");
        if (day != day_) {
            day_ = day;
            totals_.clear();
        }
        std::map<Agent, Date> last;
        for (const Agent agent : {Agent::claudeCode, Agent::codex, Agent::kimi, Agent::openCode}) {
            if (std::uniform_int_distribution<int>(0, 1)(random) == 1) {
                totals_[agent] += std::uniform_int_distribution<std::int64_t>(0, 400'000)(random);
                last[agent] = now();
            }
        }
        const std::map<Agent, AgentStatus> statuses{{Agent::codex, AgentStatus::connected(std::nullopt)}};
        for (World* world : {&steady_, &reloaded_}) {
            world->controller->setAgentStatuses(statuses);
            world->controller->applyAgents(totals_, last, day_);
        }
    }

    // What a restart of the program does to the game: shut down (close the
    // rest span, save), load the save, credit the time since it was written,
    // and tell the new controller where the user is.
    void reload() {
        World& world = reloaded_;
        world.controller->closeRestSpan();
        world.controller->saveNow();
        const auto statuses = world.controller->agentStatuses();
        world.store = std::make_shared<Store>(SaveStore(world.folder.path()));
        StartState start = world.store->load(now());
        ASSERT_TRUE(std::holds_alternative<start_state::Run>(start));
        const Date savedAt = std::get<start_state::Run>(start).file.savedAt;
        world.controller = makeController(world, std::move(start));
        world.controller->setAgentStatuses(statuses);  // the feed's statuses; published with the credit below
        world.controller->accrueSinceSave(savedAt);
        if (!activity_->state().isFocus()) {
            world.controller->restStarted();
        }
        expectSameGame("right after a reload");
    }

    std::shared_ptr<ManualMainQueue> queue_ = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualMonotonicClock> time_ = std::make_shared<ManualMonotonicClock>();
    ManualIdleSource* idle_ = new ManualIdleSource(0);
    std::shared_ptr<Activity> activity_;
    double elapsed_ = 0;
    World steady_;
    World reloaded_;
    std::string day_;
    std::map<Agent, std::int64_t> totals_;
    int reloads_ = 0;
};

TEST(GameLongRunTest, DayOfWorkAndRestReloadedAtRandomContinuesExactly) {
    Day day;
    day.run(20261214, 24);
    day.finish();
    day.expectSameGame("after a day");
    ::testing::Test::RecordProperty("reloads", day.reloads());
    ::testing::Test::RecordProperty("ticks", static_cast<int>(day.ticksPlayed()));
    EXPECT_GT(day.reloads(), 20);
    EXPECT_GT(day.ticksPlayed(), 4 * 3600);
}

}  // namespace
}  // namespace kestrovan
