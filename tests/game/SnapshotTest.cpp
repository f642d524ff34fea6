/*
 * Checks the figures a Snapshot derives from a game state and a mana ledger: boss gates, stalled
 * hours, rebirth advice, mana points, upgrade flags and the suggested evolution. The tests set
 * fields of a GameState by hand, pass it through snapshotOf, which wraps it in an Engine with the
 * standard rules, and compare the snapshot's fields. The evolution test skips that path and calls
 * the static function with levels and owned evolutions directly.
 */
#include "game/Snapshot.h"

#include "core/Engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrovan {
namespace {

// The ledger defaults to empty so that only the mana test has to build one. A new Engine and
// Snapshot are made on each call, so a test that changes its state must call this again to see the
// effect.
Snapshot snapshotOf(const GameState& state, const ManaLedger& mana = {}) {
    return Snapshot(Engine(state, Rules::standard()), 0, mana, {});
}

TEST(SnapshotTest, BossStageFigures) {
    struct Case {
        std::int64_t stage, gate;
        bool fighting;
        bool atGate, ready;
        std::int64_t nextBoss;
        bool beaten;
    };
    // Bosses stand 20 stages apart and bossGate acts as the last one passed. Stage 40 with gate 20
    // is an unbeaten boss, so the next boss stage is 40 itself; with gate 40 the same stage is
    // beaten and the next is 60. Stage 41 also points to 60 but is no longer a beaten boss stage.
    const std::vector<Case> cases = {
        {40, 20, false, true, true, 40, false},  {40, 20, true, true, false, 40, false},
        {40, 40, false, false, false, 60, true}, {41, 40, false, false, false, 60, false},
        {1, 0, false, false, false, 20, false},  {20, 0, false, true, true, 20, false},
    };
    for (const auto& c : cases) {
        GameState state(HeroClass::warrior, 1);
        state.run.stage = c.stage;
        state.run.maxStage = c.stage;
        state.run.bossGate = c.gate;
        // The engine starts the fight so that bossFight is filled as in play, and its changed
        // state is copied back for the snapshot. During the fight atBossGate stays true while
        // bossReady turns false.
        if (c.fighting) {
            Engine engine(state, Rules::standard());
            engine.fightBoss();
            ASSERT_TRUE(engine.state.run.bossFight.has_value());
            state = engine.state;
        }
        const Snapshot s = snapshotOf(state);
        EXPECT_EQ(s.atBossGate, c.atGate) << c.stage << "/" << c.gate;
        EXPECT_EQ(s.bossReady, c.ready) << c.stage << "/" << c.gate;
        EXPECT_EQ(s.nextBossStage, c.nextBoss) << c.stage << "/" << c.gate;
        EXPECT_EQ(s.onBeatenBossStage, c.beaten) << c.stage << "/" << c.gate;
        EXPECT_EQ(s.bossEvery, 20);
    }
}

TEST(SnapshotTest, StalledHoursStartAtTheRebirthMarkAndNeverAtAGate) {
    // An hour is 3600 ticks and the division cuts down: 21'599 gives 5. Below four hours, 14'400
    // ticks, there is no value at all rather than a small number.
    const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> cases = {
        {14'399, std::nullopt}, {14'400, 4}, {21'599, 5}, {21'600, 6}};
    for (const auto& [stalled, hours] : cases) {
        GameState state(HeroClass::warrior, 1);
        state.run.stage = 7;
        state.run.lastProgressTick = 1000;
        // The stall is measured from lastProgressTick. Counting from tick 0 instead would turn the
        // first case into 15'399 ticks and report 4 hours.
        state.run.ticks = 1000 + stalled;
        EXPECT_EQ(snapshotOf(state).stalledHours, hours) << stalled;
    }
    GameState atGate(HeroClass::warrior, 1);
    atGate.run.stage = 40;
    atGate.run.bossGate = 20;
    // Far more than the 14'400 ticks that were enough above, yet the unbeaten boss at stage 40
    // keeps the figure empty.
    atGate.run.ticks = 50'000;
    EXPECT_EQ(snapshotOf(atGate).stalledHours, std::nullopt);
}

TEST(SnapshotTest, RebirthIsWorthItOnlyAfterABossAndWhenRunesBeatHalfTheEarned) {
    GameState state(HeroClass::warrior, 1);
    state.run.maxStage = 200;
    const std::int64_t runes = Engine(state, Rules::standard()).runesForRebirth();
    ASSERT_GE(runes, 10);
    state.runesEarned = 0;
    EXPECT_FALSE(snapshotOf(state).canRebirth);
    EXPECT_FALSE(snapshotOf(state).rebirthWorthNow);
    state.bossesDefeatedTotal = 1;
    // With 10 runes on offer, 26 earned has a half of 13, more than the offer. The 20 set further
    // down has a half of exactly 10, and equality is enough. canRebirth is already true in the
    // first case, so the two flags are independent answers.
    state.runesEarned = 2 * runes + 6;
    EXPECT_TRUE(snapshotOf(state).canRebirth);
    EXPECT_FALSE(snapshotOf(state).rebirthWorthNow);
    state.runesEarned = 2 * runes;
    EXPECT_TRUE(snapshotOf(state).rebirthWorthNow);
    EXPECT_EQ(snapshotOf(state).runesForRebirth, runes);
}

TEST(SnapshotTest, ManaPointsUpgradeFlagsAndCopiedLists) {
    GameState state(HeroClass::warrior, 1);
    Item nothing;
    nothing.id = 5;
    nothing.slot = Slot::armor;
    nothing.power = 0;
    // Copied so that the two items differ in id and power alone; a power of 0 earns no flag, 0.5
    // does.
    Item better = nothing;
    better.id = 6;
    better.power = 0.5;
    state.run.backpack = {nothing, better};
    state.run.activeSpirits = std::vector<SpiritID>{SpiritID::boxwick, SpiritID::emberwisp};
    state.spiritsAwakened = std::set<SpiritID>{SpiritID::emberwisp};
    ManaLedger mana;
    // Sixty seconds make one point and the rest is dropped, so 119 and 60 both give 1. manaSeconds
    // keeps the undivided balance.
    mana.balance[Agent::codex] = 119;
    mana.balance[Agent::kimi] = 60;
    const Snapshot s = snapshotOf(state, mana);
    EXPECT_EQ(s.upgradeFlags, std::set<std::int64_t>{6});
    EXPECT_EQ(s.mana, (std::map<Agent, std::int64_t>{{Agent::codex, 1}, {Agent::kimi, 1}}));
    EXPECT_EQ(s.manaSeconds, (std::map<Agent, std::int64_t>{{Agent::codex, 119}, {Agent::kimi, 60}}));
    EXPECT_EQ(s.activeSpirits, (std::vector<SpiritID>{SpiritID::boxwick, SpiritID::emberwisp}));
    EXPECT_EQ(s.awakened, std::set<SpiritID>{SpiritID::emberwisp});
    EXPECT_EQ(s.runeCosts.size(), 4u);
    EXPECT_EQ(s, snapshotOf(state, mana));
    // The ledger is the sole difference here, so equality has to cover the mana fields.
    EXPECT_NE(s, snapshotOf(state));
}

TEST(SnapshotTest, NextEvolutionScoresRecipesAndBreaksTiesByName) {
    using Levels = EnumMap<UpgradeID, std::int64_t>;
    struct Case {
        Levels levels;
        std::vector<EvolutionID> owned;
        std::optional<EvolutionID> expected;
    };
    // An owned evolution is not suggested again, and here no other takes its place. In the fifth
    // case four upgrades stand at level 1, so the levels cannot decide and the name has to.
    const std::vector<Case> cases = {
        {{}, {}, std::nullopt},
        {{{UpgradeID::stackOverflow, 2}, {UpgradeID::edgeCase, 1}, {UpgradeID::fireball, 3}},
         {},
         EvolutionID::forkBomb},
        {{{UpgradeID::stackOverflow, 2}, {UpgradeID::edgeCase, 1}, {UpgradeID::fireball, 3}},
         {EvolutionID::forkBomb},
         std::nullopt},
        {{{UpgradeID::stackOverflow, 2}, {UpgradeID::edgeCase, 3}, {UpgradeID::fireball, 3}},
         {},
         EvolutionID::forkBomb},
        {{{UpgradeID::backstab, 1}, {UpgradeID::edgeCase, 1}, {UpgradeID::renew, 1}, {UpgradeID::hotfix, 1}},
         {},
         EvolutionID::rollback},
        {{{UpgradeID::backstab, 5}, {UpgradeID::edgeCase, 5}}, {EvolutionID::zeroDay}, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Snapshot::nextEvolutionFor(cases[i].levels, cases[i].owned), cases[i].expected) << "case " << i;
    }
}

}  // namespace
}  // namespace kestrovan
