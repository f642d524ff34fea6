/*
 * Follows single calls of tick through the life of a run: waiting for respawn, dying, clearing
 * waves, meeting a boss, suffering afflictions and choosing upgrades. Each test puts the run just
 * before the moment of interest, often with a monster that dies at the first hit or one that can't
 * be killed in time, and then ticks once. State carries over between ticks, so tests that go on
 * set wave, monsters and health again first. The order of events matters as much as their number
 * and is checked where one step leads to the next.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"
#include "core/Waves.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

// A wait of 3 means three ticks without events, and the fourth brings the hero back and already
// counts as a fighting tick. Waiting adds to totalTicks but not to run.ticks, so the totals end at
// 4 and 1.
TEST(EngineTick, RespawnWaitIsSilentThenTheHeroRespawns) {
    Engine engine = fresh();
    engine.state.run.respawnIn = 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(engine.tick(false).empty());
    }
    EXPECT_EQ(engine.state.totalTicks, 3);
    EXPECT_EQ(engine.state.run.ticks, 0);
    const GameEvents events = engine.tick(false);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), GameEvent(event::HeroRespawned{}));
    EXPECT_FALSE(engine.state.run.respawnIn.has_value());
    EXPECT_EQ(engine.state.run.ticks, 1);
    EXPECT_EQ(engine.state.totalTicks, 4);
}

TEST(EngineTick, NegativeRespawnWaitCountsAsOver) {
    Engine engine = fresh();
    // A wait below zero must not count further down, or the hero would stay away for good; it is
    // treated like zero.
    engine.state.run.respawnIn = -7;
    EXPECT_FALSE(engine.nextTickIsSilent());
    const GameEvents events = engine.tick(false);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), GameEvent(event::HeroRespawned{}));
    EXPECT_FALSE(engine.state.run.respawnIn.has_value());
}

/// An engine whose hero has fallen at `stage` while monsters stand.
Engine fallenAt(std::int64_t stage, const Rules& rules = Rules::standard()) {
    Engine engine = fresh(HeroClass::warrior, rules);
    auto& run = engine.state.run;
    run.stage = stage;
    run.maxStage = stage;
    run.ticks = 100;
    run.wave = 5;
    // Two monsters that outlast the test, so no wave can be cleared by killing them.
    run.monsters = {monster(MonsterKind::slime, 1e9), monster(MonsterKind::slime, 1e9)};
    // Set after construction, which would have refilled it. The next tick finds the hero at or
    // below zero and handles the death.
    run.heroHealth = -1;
    run.sporeSeconds = 2;
    run.sporePerSecond = 0.5;
    return engine;
}

// Falling at stage 7 moves the run back to 6, while maxStage remembers 7. Advancing is barred for
// 600 ticks, from run tick 100 to 700.
TEST(EngineTick, DeathRetreatsOneStageAndBlocksProgress) {
    Engine engine = fallenAt(7);
    const GameEvents events = engine.tick(false);
    ASSERT_EQ(eventsOf<event::HeroDied>(events), (std::vector{event::HeroDied{6}}));
    auto& run = engine.state.run;
    EXPECT_EQ(run.stage, 6);
    EXPECT_EQ(run.maxStage, 7);
    EXPECT_EQ(run.blockedUntilTick, 700);
    EXPECT_EQ(run.respawnIn, 2);
    EXPECT_EQ(run.deaths, 1);
    EXPECT_EQ(run.wave, 0);
    EXPECT_TRUE(run.monsters.empty());
    // Health is refilled at the moment of death, not on return, and the spores are gone with it.
    EXPECT_EQ(run.heroHealth, 60);
    EXPECT_FALSE(run.sporeSeconds.has_value());
    // Death empties the field, but that must not pass for a cleared wave.
    EXPECT_EQ(countOf<event::WaveCleared>(events), 0);

    // Waves keep cycling on stage 6 until run tick 700.
    run.respawnIn.reset();
    for (std::int64_t tick : {699, 700}) {
        run.ticks = tick;
        // Puts the run on the last wave of the stage, so that a single kill decides between
        // advancing and starting the stage over.
        run.wave = Rules::standard().wavesPerStage - 1;
        run.monsters = {monster(MonsterKind::slime, 0.001)};
        const GameEvents cleared = engine.tick(false);
        EXPECT_EQ(countOf<event::WaveCleared>(cleared), 1);
        EXPECT_EQ(run.wave, 0);
        // The bar compares the run tick before it is raised: 699 is still barred and repeats the
        // stage, while 700 is already free.
        if (tick == 699) {
            EXPECT_EQ(countOf<event::StageAdvanced>(cleared), 0);
            EXPECT_EQ(run.stage, 6);
        } else {
            EXPECT_EQ(eventsOf<event::StageAdvanced>(cleared), (std::vector{event::StageAdvanced{7}}));
        }
    }
}

// Stage 1 has nothing below it, so the hero stays. The stored wait is one less than the rule,
// since the death tick counts as the first; a rule of 1 gives 0, and a rule of 0 gives 0 as well,
// not -1.
TEST(EngineTick, DeathOnStageOneStaysAndShortRespawnHasNoSilentTick) {
    for (std::int64_t respawnTicks : {0, 1}) {
        Rules rules;
        rules.respawnTicks = respawnTicks;
        Engine engine = fallenAt(1, rules);
        engine.tick(false);
        EXPECT_EQ(engine.state.run.stage, 1);
        EXPECT_EQ(engine.state.run.respawnIn, 0);
        EXPECT_FALSE(engine.nextTickIsSilent());
        const GameEvents next = engine.tick(false);
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.front(), GameEvent(event::HeroRespawned{}));
    }
}

// The save restores half of 60, and those 30 points are credited as support to the rollback
// evolution even though the effect came in through extraEffects.
TEST(EngineTick, LethalSaveRestoresOncePerWave) {
    Engine engine = fallenAt(7);
    engine.extraEffects = {passive(action::LethalSave{0.5})};
    GameEvents events = engine.tick(false);
    EXPECT_EQ(countOf<event::RolledBack>(events), 1);
    EXPECT_EQ(countOf<event::HeroDied>(events), 0);
    EXPECT_TRUE(engine.state.run.lethalSaveUsed);
    EXPECT_EQ(engine.state.run.supportBySource.at(ImpactSource::evolution(EvolutionID::rollback)), 30);

    // The monsters still stand, so this is the same wave and the save is spent; the second fall is
    // a real death.
    engine.state.run.heroHealth = -1;
    events = engine.tick(false);
    EXPECT_EQ(countOf<event::RolledBack>(events), 0);
    EXPECT_EQ(countOf<event::HeroDied>(events), 1);
}

TEST(EngineTick, ReachingABossStageAwaitsTheBossAndItsStageRepeats) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.stage = 19;
    run.maxStage = 19;
    // Waves count from 0 and 17 is the last of the stage, so one kill completes stage 19.
    run.wave = 17;
    run.monsters = {monster(MonsterKind::slime, 0.001)};
    GameEvents events = engine.tick(false);
    const auto cleared = indexOf<event::WaveCleared>(events);
    // Both conditions guard the reads below: the optional must hold a position, and two more
    // events must follow it.
    ASSERT_TRUE(cleared.has_value());
    ASSERT_GE(events.size(), *cleared + 3);
    EXPECT_EQ(events[*cleared + 1], GameEvent(event::StageAdvanced{20}));
    EXPECT_EQ(events[*cleared + 2], GameEvent(event::BossAwaits{20}));
    EXPECT_EQ(run.maxStage, 20);
    // Progress is noted with the run tick before it was raised, here 0. The automatic rebirth
    // measures its stall from this value.
    EXPECT_EQ(run.lastProgressTick, 0);

    // With the boss undefeated, clearing the last wave of stage 20 leads back to its wave 0 and
    // not on to stage 21.
    run.wave = 17;
    run.monsters = {monster(MonsterKind::slime, 0.001)};
    events = engine.tick(false);
    EXPECT_EQ(countOf<event::WaveCleared>(events), 1);
    EXPECT_EQ(countOf<event::StageAdvanced>(events), 0);
    EXPECT_EQ(run.stage, 20);
    EXPECT_EQ(run.wave, 0);
}

// The kinds of monster follow the furthest stage reached, 45, which gives the 2 passed to
// Waves::kind, although the hero stands on stage 39. Their strength still comes from stage 39,
// scaled by the traits of the kind.
TEST(EngineTick, WavesFollowTheFurthestChapter) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.maxStage = 45;
    run.stage = 39;
    run.wave = 3;
    const GameEvents events = engine.tick(false);
    const auto spawned = eventsOf<event::WaveSpawned>(events);
    ASSERT_EQ(spawned.size(), 1u);
    std::vector<MonsterKind> expected;
    for (std::int64_t slot = 0; slot < 4; ++slot) {
        expected.push_back(Waves::kind(2, 39, 3, slot));
    }
    EXPECT_EQ(spawned[0].kinds, expected);
    EXPECT_EQ(spawned[0].stage, 39);
    EXPECT_DOUBLE_EQ(run.monsters[0].maxHealth,
                     Rules::standard().monsterHealth(39) * traits(Rules::standard(), expected[0]).healthScale);
}

// The period is tested against the run tick before it is raised, so the effect fires at 0, 5 and
// 10. An effect with chance 1 must not draw a random number, or the sequence of all later rolls
// would shift.
TEST(EngineTick, PeriodicEffectsFireOnMultiplesOfTheirPeriodWithoutDrawing) {
    Engine engine = fresh();
    engine.extraEffects = {Effect(trigger::Every{5}, 1, action::Heal{0.5})};
    auto& run = engine.state.run;
    for (std::int64_t tick = 0; tick <= 10; ++tick) {
        run.ticks = tick;
        // Reset in each round: there has to be room to heal, and a monster at zero health keeps
        // combat from drawing numbers of its own.
        run.heroHealth = 10;
        run.monsters = {monster(MonsterKind::slime, 0)};
        const std::uint32_t before = engine.state.rng.state;
        const GameEvents events = engine.tick(false);
        EXPECT_EQ(countOf<event::Healed>(events), tick % 5 == 0 ? 1u : 0u) << tick;
        EXPECT_EQ(engine.state.rng.state, before);
    }
}

// Spores and venom go on hurting after the last monster has fallen. Both land at 0.8 of the stored
// rate: 5 becomes 4 and 10 becomes 8.
TEST(EngineTick, AfflictionsTickWhileNoMonsterStands) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.monsters = {monster(MonsterKind::slime, 0)};
    run.sporeSeconds = 1;
    run.sporePerSecond = 5;
    run.venomSeconds = 2;
    run.venomPerSecond = 10;
    const GameEvents events = engine.tick(false);
    EXPECT_EQ(countOf<event::HeroAttacked>(events), 0);
    EXPECT_EQ(eventsOf<event::SporeTick>(events), (std::vector{event::SporeTick{4}}));
    EXPECT_EQ(eventsOf<event::VenomTick>(events), (std::vector{event::VenomTick{8}}));
    // The last second of spores has been used, so time and rate are unset together. Venom had two
    // seconds, keeps one, and is therefore not reported as cleared.
    EXPECT_FALSE(run.sporeSeconds.has_value());
    EXPECT_FALSE(run.sporePerSecond.has_value());
    EXPECT_EQ(run.venomSeconds, 1);
    EXPECT_EQ(countOf<event::VenomCleared>(events), 0);
}

// One tick works through the whole queue: each pending choice gets its own offer and its own
// answer, and no offer is left open at the end.
TEST(EngineTick, AutomaticChoiceAnswersEveryPendingChoiceInTheSameSecond) {
    Engine engine = fresh();
    engine.state.preferences.autoChoose = true;
    engine.state.run.pendingChoices = 3;
    // A monster that survives the tick, so no kill can interfere with the count of choices.
    engine.state.run.monsters = {monster(MonsterKind::slime, 1e9)};
    const GameEvents events = engine.tick(false);
    EXPECT_EQ(countOf<event::UpgradeOffered>(events), 3);
    EXPECT_EQ(countOf<event::UpgradeChosen>(events), 3);
    EXPECT_EQ(engine.state.run.pendingChoices, 0);
    EXPECT_FALSE(engine.state.run.currentOffer.has_value());
    ASSERT_EQ(engine.state.run.decisions.size(), 3u);
    EXPECT_TRUE(engine.state.run.decisions.back().automatic);
}

}  // namespace
}  // namespace kestrovan
