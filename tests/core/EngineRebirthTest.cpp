/*
 * Pins down the end of a run: the runes it pays, when taking them is worthwhile, what rebirth
 * resets or keeps, and how rune prices and achievements follow. The tests write straight into the
 * engine's public state, call one method, and compare events and state with numbers worked out by
 * hand. Those that complete a rebirth start from afterFirstBoss, because rebirth does nothing
 * until a boss has fallen. Its events open with the closed run, then the rebirth, then a waiting
 * boss if there is one. The last test covers how damage is split among its sources.
 */
#include "EngineFixtures.h"
#include "core/Achievements.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrovan {
namespace {

using namespace enginetest;

// The yield is trunc((maxStage / 5)^1.6) less the same term for startStage, plus 10 per boss,
// minus 8, floored at zero. From 50 to 100 with three bosses that is 120 - 39 + 30 - 8 = 103.
TEST(EngineRebirth, RuneYield) {
    struct Case {
        std::int64_t maxStage;
        std::int64_t startStage;
        std::int64_t bosses;
        std::int64_t runes;
    };
    // Stage 21 gives 4.2^1.6 = 9.94, truncated to 9, so one boss makes 11. With start and best
    // both at 13 the stage terms cancel, and the remaining -8 becomes 0.
    for (const Case& c : {Case{21, 1, 1, 11}, Case{20, 1, 0, 1}, Case{13, 13, 0, 0}, Case{100, 50, 3, 103}}) {
        Engine engine = fresh();
        engine.state.run.maxStage = c.maxStage;
        engine.state.run.startStage = c.startStage;
        engine.state.run.bossesDefeated = c.bosses;
        EXPECT_EQ(engine.runesForRebirth(), c.runes) << c.maxStage;
    }
    // The sum saturates at the largest integer instead of wrapping, and the 8 comes off after
    // that, which is why the result is the maximum less 8.
    Engine huge = fresh();
    huge.state.run.maxStage = std::numeric_limits<std::int64_t>::max();
    huge.state.run.bossesDefeated = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(huge.runesForRebirth(), std::numeric_limits<std::int64_t>::max() - 8);
}

TEST(EngineRebirth, WorthItNeedsTenRunesAndHalfOfThoseEarned) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.maxStage = 20;
    run.bossesDefeated = 1;  // trunc(4^1.6) = 9: 9 + 10 - 8
    EXPECT_EQ(engine.runesForRebirth(), 11);
    EXPECT_TRUE(engine.rebirthWorthIt());
    // Half of 22 is 11, so a yield of 11 still passes; half of 23 is 11.5 and does not.
    engine.state.runesEarned = 22;
    EXPECT_TRUE(engine.rebirthWorthIt());
    engine.state.runesEarned = 23;
    EXPECT_FALSE(engine.rebirthWorthIt());
    // With nothing earned before, the half rule cannot fail, so the next refusal comes from the
    // ten-rune minimum alone.
    engine.state.runesEarned = 0;
    run.maxStage = 18;  // trunc(3.6^1.6) = 7: 7 + 10 - 8
    EXPECT_EQ(engine.runesForRebirth(), 9);
    EXPECT_FALSE(engine.rebirthWorthIt());
    // The yield follows every number it is made of, the rules included.
    run.bossesDefeated = 2;  // 7 + 20 - 8
    EXPECT_EQ(engine.runesForRebirth(), 19);
    engine.rules.runesPerBoss = 5;  // 7 + 10 - 8
    EXPECT_EQ(engine.runesForRebirth(), 9);
    engine.rules.runeStageExponent = 1;  // 3 + 10 - 8
    EXPECT_EQ(engine.runesForRebirth(), 5);
}

// Builds a run that may be reborn. Every run field that rebirth should clear gets a value other
// than its starting one, so a forgotten reset shows up in the checks.
Engine afterFirstBoss(std::int64_t bestStage) {
    Engine engine = fresh(HeroClass::warrior);
    auto& run = engine.state.run;
    run.maxStage = bestStage;
    run.stage = bestStage;
    run.bossesDefeated = 1;
    run.ticks = 5000;
    run.kills = 300;
    run.deaths = 2;
    run.gold = 77;
    run.backpack = {Item{1, Slot::armor, 0, Rarity::common, 1}};
    run.upgradeLevels = {{UpgradeID::cleave, 3}};
    // The lifetime counters are separate from run.bossesDefeated and have to be set by hand here;
    // highestBossDefeated also limits where the next run may start.
    engine.state.bossesDefeatedTotal = 1;
    engine.state.highestBossDefeated = 20;
    return engine;
}

TEST(EngineRebirth, RebirthClosesTheRunAndStartsFurtherOn) {
    Engine engine = afterFirstBoss(27);
    // Yield and record are read before the call because rebirth replaces the run they are computed
    // from. The yield is 16: trunc(5.4^1.6) = 14, plus 10, minus 8.
    const std::int64_t runes = engine.runesForRebirth();
    const RunRecord expected = engine.currentRunRecord();
    const GameEvents events = engine.rebirth(HeroClass::mage);
    // Stops the test before the two indexed reads below if the list is too short.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], GameEvent(event::RunEnded{1}));
    EXPECT_EQ(events[1], GameEvent(event::Rebirthed{runes, HeroClass::mage}));
    EXPECT_EQ(countOf<event::BossAwaits>(events), 0);
    EXPECT_EQ(eventsOf<event::AchievementUnlocked>(events),
              (std::vector{event::AchievementUnlocked{AchievementID::helloWorld},
                           event::AchievementUnlocked{AchievementID::freshInstall}}));

    const auto& state = engine.state;
    EXPECT_EQ(state.history, (std::vector{expected}));
    EXPECT_EQ(state.history[0].deaths, 2);
    EXPECT_EQ(state.runsStarted, 2);
    EXPECT_EQ(state.runes, runes);
    EXPECT_EQ(state.runesEarned, runes);
    EXPECT_EQ(state.rebirths, 1);
    EXPECT_EQ(state.bestStage, 27);
    // The new run starts at half the best stage, rounded down: 27 / 2 gives 13. The cap from boss
    // 20 would be 40, so it does not bite here.
    EXPECT_EQ(state.run.stage, 13);
    EXPECT_EQ(state.run.maxStage, 13);
    EXPECT_EQ(state.run.startStage, 13);
    EXPECT_EQ(state.run.bossGate, 20);
    EXPECT_EQ(state.run.heroClass, HeroClass::mage);
    EXPECT_EQ(state.run.level, 1);
    EXPECT_EQ(state.run.ticks, 0);
    EXPECT_TRUE(state.run.backpack.empty());
    EXPECT_TRUE(state.run.upgradeLevels.empty());
    EXPECT_EQ(state.run.gold, 0);
    // Health is compared with the engine's own figure, since the class has changed and the maximum
    // with it.
    EXPECT_EQ(state.run.heroHealth, engine.heroMaxHealth());
    EXPECT_TRUE(state.grimoire.contains("class-mage"));
}

// Half of 200 would be 100, but the start may lie at most 20 stages past the highest boss
// defeated: 40 + 20 = 60. That is itself a boss stage beyond the gate at 40, so the boss is
// announced straight after the two opening events.
TEST(EngineRebirth, StartStageIsCappedByTheHighestBossAndMayAwaitOne) {
    Engine engine = afterFirstBoss(200);
    engine.state.highestBossDefeated = 40;
    const GameEvents events = engine.rebirth(HeroClass::warrior);
    EXPECT_EQ(engine.state.run.stage, 60);
    EXPECT_EQ(engine.state.run.bossGate, 40);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[2], GameEvent(event::BossAwaits{60}));
}

TEST(EngineRebirth, NoRebirthBeforeTheFirstBoss) {
    Engine engine = fresh();
    // A full copy, so that any side effect of the refused rebirth makes the comparison fail.
    const GameState before = engine.state;
    EXPECT_FALSE(engine.canRebirth());
    EXPECT_TRUE(engine.rebirth(HeroClass::bard).empty());
    EXPECT_EQ(engine.state, before);
}

// The history holds 50 records. The finished run is appended as number 51 and the oldest, number
// 1, falls out at the front.
TEST(EngineRebirth, HistoryKeepsTheLastRecords) {
    Engine engine = afterFirstBoss(27);
    for (std::int64_t n = 1; n <= 50; ++n) {
        RunRecord record;
        record.number = n;
        engine.state.history.push_back(record);
    }
    // The closing record takes its number from runsStarted, so this has to continue the numbers
    // filled in above.
    engine.state.runsStarted = 51;
    engine.rebirth(HeroClass::warrior);
    ASSERT_EQ(engine.state.history.size(), 50u);
    EXPECT_EQ(engine.state.history.front().number, 2);
    EXPECT_EQ(engine.state.history.back().number, 51);
}

// The prices match 3 x 1.5^level rounded up: level 3 is 10.125 and costs 11, level 5 is 22.78 and
// costs 23.
TEST(EngineRebirth, RunesCostMoreEachLevel) {
    Engine engine = fresh();
    std::vector<std::int64_t> costs;
    for (std::int64_t level = 0; level < 6; ++level) {
        engine.state.runeLevels[RuneID::might] = level;
        costs.push_back(engine.runeCost(RuneID::might));
    }
    EXPECT_EQ(costs, (std::vector<std::int64_t>{3, 5, 7, 11, 16, 23}));
    // A level this high overflows the formula; the price saturates at the largest integer, so it
    // can't wrap round to something cheap.
    engine.state.runeLevels[RuneID::might] = 1'000'000;
    EXPECT_EQ(engine.runeCost(RuneID::might), std::numeric_limits<std::int64_t>::max());

    // Back to level 0, where the price is 3: two runes buy nothing, and three buy level 1 and
    // leave none.
    engine.state.runeLevels.clear();
    engine.state.runes = 2;
    EXPECT_TRUE(engine.buyRune(RuneID::might).empty());
    engine.state.runes = 3;
    EXPECT_EQ(engine.buyRune(RuneID::might), (GameEvents{event::RuneBought{RuneID::might, 1}}));
    EXPECT_EQ(engine.state.runes, 0);
    EXPECT_EQ(engine.state.runeLevels.at(RuneID::might), 1);
}

// A run counts as stalled by the distance between ticks and lastProgressTick, not by its length.
// With progress at 1000, tick 15399 is one too early and 15400 triggers the rebirth.
TEST(EngineRebirth, AutomaticRebirthWaitsForAStalledRun) {
    for (std::int64_t stalled : {14399, 14400}) {
        Engine engine = afterFirstBoss(27);
        engine.state.preferences.autoRebirth = true;
        engine.state.run.lastProgressTick = 1000;
        engine.state.run.ticks = 1000 + stalled;
        GameEvents events;
        engine.autoRebirth(events);
        EXPECT_EQ(countOf<event::Rebirthed>(events), stalled == 14400 ? 1u : 0u);
        if (stalled == 14400) {
            // With nobody there to choose, the automatic rebirth keeps the class of the run that
            // ended.
            EXPECT_EQ(engine.state.run.heroClass, HeroClass::warrior);
        }
    }
}

TEST(EngineAchievements, UnlockInDeclarationOrderOnce) {
    Engine engine = fresh();
    engine.state.totalKills = 999;
    GameEvents events;
    engine.checkAchievements(events);
    // 999 kills unlock nothing, so the events expected further down come from the second call
    // alone.
    EXPECT_TRUE(events.empty());
    engine.state.totalKills = 10000;
    engine.state.bossesDefeatedTotal = 1;
    engine.state.rebirths = 1;
    engine.state.run.maxStage = 40;
    // One short of half the 72 items that fullCoverage asks for; halfCoverage arrives with the
    // 36th.
    engine.state.itemsDiscovered = 35;
    engine.checkAchievements(events);
    EXPECT_EQ(events, (GameEvents{event::AchievementUnlocked{AchievementID::helloWorld},
                                  event::AchievementUnlocked{AchievementID::bugBash},
                                  event::AchievementUnlocked{AchievementID::zeroBugs},
                                  event::AchievementUnlocked{AchievementID::freshInstall},
                                  event::AchievementUnlocked{AchievementID::deepDive}}));
    // The call appends to the same list, so a size that stays at 5 proves that unlocked
    // achievements are not reported again.
    engine.checkAchievements(events);
    EXPECT_EQ(events.size(), 5u);
    engine.state.itemsDiscovered = 36;
    engine.checkAchievements(events);
    EXPECT_EQ(events.back(), GameEvent(event::AchievementUnlocked{AchievementID::halfCoverage}));
    EXPECT_EQ(achievementTarget(AchievementID::fullCoverage), 72);
    EXPECT_FALSE(achievementTarget(AchievementID::refactor).has_value());
}

TEST(EngineAchievements, FullStackNeedsEveryClass) {
    Engine engine = afterFirstBoss(27);
    // Marked as unlocked beforehand, which keeps it out of the events that rebirth returns.
    engine.state.achievements = {AchievementID::helloWorld};
    for (const char* key : {"class-warrior", "class-mage", "class-cleric", "class-rogue"}) {
        engine.state.grimoire.insert(key);
    }
    EXPECT_FALSE(isMet(engine.state, AchievementID::fullStack));
    // Choosing the bard enters the fifth class in the grimoire before achievements are checked, so
    // fullStack unlocks within the same call.
    const GameEvents events = engine.rebirth(HeroClass::bard);
    EXPECT_EQ(eventsOf<event::AchievementUnlocked>(events),
              (std::vector{event::AchievementUnlocked{AchievementID::fullStack},
                           event::AchievementUnlocked{AchievementID::freshInstall}}));
}

// A hit without a source of its own is split by weight: 1 for the basic attack plus the
// attackPercent of each bonus. For 70 damage and weights 1, 0.5 and 0.25, one unit is 70 / 1.75 =
// 40, giving 40, 20 and 10.
TEST(EngineImpact, PlainHitsAreSharedByAttackBonuses) {
    Engine engine = fresh();
    const ImpactSource upgrade = ImpactSource::upgrade(UpgradeID::overclock);
    // Effects and sources are matched by position: the 0.5 belongs to the upgrade and the 0.25 to
    // the rune.
    const TickContext ctx(
        false, {passive(action::Stat{Stat::attackPercent, 0.5}), passive(action::Stat{Stat::attackPercent, 0.25})},
        {upgrade, ImpactSource::rune(RuneID::might)}, HeroStats{});
    EXPECT_EQ(ctx.attackShareTotal(), 0.75);
    engine.creditDamage(70, std::nullopt, ctx);
    EXPECT_EQ(engine.state.run.damageBySource,
              (ImpactMap{{upgrade, 20}, {ImpactSource::rune(RuneID::might), 10}, {ImpactSource::basicAttack(), 40}}));
    // Zero and negative amounts are dropped, with or without a source, and leave no empty entries
    // in the maps.
    engine.creditDamage(0, std::nullopt, ctx);
    engine.creditDamage(-3, upgrade, ctx);
    engine.creditSupport(0, upgrade);
    engine.creditSupport(-1, upgrade);
    EXPECT_EQ(engine.state.run.damageBySource.at(upgrade), 20);
    EXPECT_TRUE(engine.state.run.supportBySource.empty());

    // With no attack bonus to share with, the whole hit goes to the basic attack.
    Engine plain = fresh();
    plain.creditDamage(70, std::nullopt, contextOf(plain));
    EXPECT_EQ(plain.state.run.damageBySource, (ImpactMap{{ImpactSource::basicAttack(), 70}}));
}

}  // namespace
}  // namespace kestrovan
