// The headless game the review reel, the stage benchmarks and the long stage
// test play: the run it starts, the game clock's batches on whole seconds
// whatever steps time takes, and a replay that draws the same pictures.

#include "app/HeadlessGame.h"

#include "core/Rules.h"

#include "scene/SceneArt.h"
#include "scene/StageProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kestrovan {
namespace {

TEST(HeadlessGame, StartsTheRunAskedForWithEveryAutomationOn) {
    struct Case {
        HeroClass heroClass;
        std::int64_t stage;
        std::optional<Land> land;
        Land shown;
    };
    // Stage 12 lies in the second land when no land is pinned.
    const Case cases[] = {
        {HeroClass::mage, 12, Land::beach, Land::beach},
        {HeroClass::bard, 1, std::nullopt, Land::ruins},
        {HeroClass::cleric, 12, std::nullopt, landOf(12, Rules::standard().bossEvery)},
    };
    for (const Case& c : cases) {
        HeadlessGame game({.heroClass = c.heroClass, .stage = c.stage, .land = c.land, .sky = false});
        const GameState& state = game.engine().state;
        EXPECT_EQ(state.run.heroClass, c.heroClass);
        EXPECT_EQ(state.run.stage, c.stage);
        EXPECT_TRUE(state.preferences.autoChoose && state.preferences.autoFightBoss && state.preferences.autoRebirth);
        EXPECT_EQ(game.coordinator().landTracker().land, c.shown);
        EXPECT_TRUE(game.coordinator().sceneLive());
        ASSERT_TRUE(game.frame());
        EXPECT_EQ(game.frame()->width(), 220);
    }
}

TEST(HeadlessGame, EachSecondIsOneFiringOfOneTickWhateverStepsTimeTakes) {
    HeadlessGame game({.sky = false});
    GameController& controller = *game.coordinator().controller();
    // The engine is written once for every firing of the game clock that counts ticks.
    std::map<double, std::int64_t> ticks;
    const auto token = controller.observe(GameController::Field::engine,
                                          [&] { ticks[game.now()] = controller.engine()->state.totalTicks; });
    // Frames of a twelfth of a second, then a long jump.
    for (int step = 1; step <= 12 * 20; ++step) {
        game.advanceTo(HeadlessGame::start + step / 12.0);
    }
    game.advanceTo(HeadlessGame::start + 40.5);
    controller.removeObserver(GameController::Field::engine, token);

    std::map<double, std::int64_t> expected;
    for (int second = 1; second <= 40; ++second) {
        expected[HeadlessGame::start + second] = second;
    }
    EXPECT_EQ(ticks, expected);
}

TEST(HeadlessGame, AReplayDrawsTheSamePictures) {
    // A rogue's specials are paced on the game's own clock, not the machine's.
    const auto pictures = [] {
        HeadlessGame game({.heroClass = HeroClass::rogue, .seed = 3});
        EXPECT_EQ(testing::StageProbe(game.scene()).gate().now(), game.now());
        std::vector<std::uint64_t> hashes;
        for (int second = 1; second <= 60; ++second) {
            game.advanceTo(HeadlessGame::start + second + 0.25);
            hashes.push_back(testing::fnv1a(game.frame()->bytes()));
        }
        return hashes;
    };
    EXPECT_EQ(pictures(), pictures());
}

}  // namespace
}  // namespace kestrovan
