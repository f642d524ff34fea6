/*
 * Checks how command line arguments become a debug stage or a debug land, and what a chosen stage
 * then does to the game. The first two tests cover one path: the arguments give one of four
 * results, and two of those turn into an exact refusal text. The next two use the stage itself,
 * first as a pure change of a game state, then as something held on a running engine. The last
 * covers the land options, which are read more leniently.
 */
#include "game/DebugStage.h"

#include "core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

using Args = std::vector<std::string>;
using namespace debug_stage_flag;

// A near miss such as a wrong dash, wrong case or a missing value gives Malformed rather than
// Absent. That matters because refusal has a text for Malformed and none for Absent, so a typing
// slip is reported instead of passing as an ordinary start.
TEST(DebugStageFlagTest, ReadsTheCommandLineStrictly) {
    struct Case {
        Args arguments;
        DebugStage::Flag expected;
    };
    const std::string emDash = "\xE2\x80\x94";
    // A plus sign and leading zeros are accepted, so "+15" and "015" both read as 15, but "+-3" is
    // not. The twenty-digit number is beyond the range of a signed 64-bit integer and must be
    // rejected, not wrapped or cut. In the last case the stage itself is fine, and the result
    // names the option it conflicts with.
    const std::vector<Case> cases = {
        {{"kestrovan"}, Absent{}},
        {{"kestrovan", "--seed-history"}, Absent{}},
        {{"kestrovan", "--debug-stage", "15"}, Valid{DebugStage(15)}},
        {{"kestrovan", "--debug-stage", "+15"}, Valid{DebugStage(15)}},
        {{"kestrovan", "--debug-stage", "015"}, Valid{DebugStage(15)}},
        {{"kestrovan", "--debug-stage=15"}, Malformed{}},
        {{"kestrovan", "--debug-stage"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "0"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "-3"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "x"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "+-3"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "99999999999999999999"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "15", "--debug-stage", "16"}, Malformed{}},
        {{"kestrovan", "--Debug-Stage", "15"}, Malformed{}},
        {{"kestrovan", emDash + "debug-stage", "15"}, Malformed{}},
        {{"kestrovan", "--debug_stage", "15"}, Malformed{}},
        {{"kestrovan", "debugstage"}, Malformed{}},
        {{"kestrovan", "--debug-stage", "15", "--seed-history"}, Refused{"--seed-history"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) {
            line += a + " ";
        }
        EXPECT_EQ(DebugStage::flag(c.arguments), c.expected) << line;
    }
    // The constructor raises anything below 1 to 1, while the command line rejects such numbers
    // before a stage is built.
    EXPECT_EQ(DebugStage(-4).stage, 1);
}

TEST(DebugStageFlagTest, RefusalLinesAreExact) {
    EXPECT_EQ(DebugStage::refusal(Refused{"--seed-history"}),
              "kestrovan: --debug-stage cannot run with --seed-history, which writes the save. Nothing was started "
              "and the save was not touched.\n");
    EXPECT_EQ(DebugStage::refusal(Malformed{}),
              "kestrovan: --debug-stage needs one stage number of 1 or more, spelled exactly --debug-stage 15 (not "
              "--debug-stage=15 or another spelling). Nothing was started and the save was not touched.\n");
    // No text means there is nothing to refuse, for a good stage as well as for a missing flag.
    EXPECT_EQ(DebugStage::refusal(Valid{DebugStage(3)}), std::nullopt);
    EXPECT_EQ(DebugStage::refusal(Absent{}), std::nullopt);
}

TEST(DebugStageTest, ApplyMovesToTheStageWithTheLastGateBelowIt) {
    GameState state(HeroClass::mage, 7);
    state.run.level = 9;
    state.run.wave = 3;
    state.run.stage = 57;
    // Gates lie at multiples of 20 and must be strictly below the stage: stage 20 gets gate 0, 21
    // gets 20, and 40 still gets 20, because its own boss has yet to be beaten.
    for (const auto& [stage, gate] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{20, 0}, {21, 20}, {40, 20}, {1, 0}}) {
        // apply returns a changed copy, so every pass starts again from stage 57, wave 3 and level
        // 9.
        const GameState moved = DebugStage(stage).apply(state, Rules::standard());
        EXPECT_EQ(moved.run.stage, stage);
        EXPECT_EQ(moved.run.maxStage, stage);
        EXPECT_EQ(moved.run.bossGate, gate) << stage;
        EXPECT_EQ(moved.run.wave, 0);
        EXPECT_TRUE(moved.run.monsters.empty());
        EXPECT_EQ(moved.run.level, 9);
    }
}

TEST(DebugStageTest, HoldPinsOrdinaryStagesAndKeepsBossesFighting) {
    Engine engine = Engine::newGame(HeroClass::warrior, 11);
    const DebugStage ordinary(7);
    EXPECT_TRUE(ordinary.hold(engine).empty());
    EXPECT_EQ(engine.state.run.stage, 7);
    engine.state.run.level = 4;
    EXPECT_TRUE(ordinary.hold(engine).empty());  // already there: untouched
    EXPECT_EQ(engine.state.run.level, 4);

    const DebugStage boss(40);
    // Holding a boss stage also starts its fight, and the events of that start are returned to the
    // caller.
    const GameEvents started = boss.hold(engine);
    ASSERT_TRUE(engine.state.run.bossFight.has_value());
    EXPECT_EQ(engine.state.run.stage, 40);
    EXPECT_TRUE(std::any_of(started.begin(), started.end(),
                            [](const GameEvent& e) { return std::holds_alternative<event::BossFightStarted>(e); }));
    EXPECT_TRUE(boss.keepBossUp(engine).empty());  // a fight runs already

    // With the gate at 40 the boss counts as beaten. keepBossUp lowers the gate to 20 again, which
    // makes the boss of stage 40 due, and starts a new fight.
    engine.state.run.bossFight.reset();
    engine.state.run.bossGate = 40;  // beaten: put back and fought again
    EXPECT_FALSE(boss.keepBossUp(engine).empty());
    EXPECT_EQ(engine.state.run.bossGate, 20);
    engine.state.run.bossFight.reset();
    // A hero who waits to respawn cannot fight, so no fight is started until the wait is over.
    engine.state.run.respawnIn = 2;
    EXPECT_TRUE(boss.keepBossUp(engine).empty());
    EXPECT_TRUE(ordinary.keepBossUp(engine).empty());
}

TEST(DebugLandTest, ReadsTheLandOptionsAndCyclesInOrder) {
    struct Case {
        Args arguments;
        std::optional<DebugLand> expected;
    };
    // Cycling alone starts at ruins, and a named land replaces that start. An unknown or missing
    // name cancels the whole request, even when the cycle option is present.
    const std::vector<Case> cases = {
        {{"k"}, std::nullopt},
        {{"k", "--debug-land", "beach"}, DebugLand{Land::beach, false}},
        {{"k", "--debug-land-cycle"}, DebugLand{Land::ruins, true}},
        {{"k", "--debug-land-cycle", "--debug-land", "beach"}, DebugLand{Land::beach, true}},
        {{"k", "--debug-land", "sea", "--debug-land-cycle"}, std::nullopt},
        {{"k", "--debug-land-cycle", "--debug-land"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebugLand::fromArguments(c.arguments), c.expected);
    }
    std::vector<Land> seen{Land::ruins};
    for (int i = 0; i < 5; ++i) {
        seen.push_back(DebugLand::next(seen.back()));
    }
    EXPECT_EQ(seen,
              (std::vector<Land>{Land::ruins, Land::forest, Land::mountain, Land::beach, Land::dungeon, Land::ruins}));
}

}  // namespace
}  // namespace kestrovan
