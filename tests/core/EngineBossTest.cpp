/*
 * Exercises boss fights from the gate to victory, defeat or escape. A test places an engine at a
 * gate stage, and fightBoss() then puts the boss and its countdown into the run. From there a test
 * either calls single steps such as callBrood() or tickBossTimer() with a TickContext that
 * collects events, or runs a whole tick(). Health, timers and counters are often overwritten
 * first, so that a threshold is reached at once instead of after many simulated seconds.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovan {
namespace {

using namespace enginetest;

// Puts the gate last beaten one boss interval behind the stage, so the boss at this stage is still
// unbeaten and fightBoss() can start. The stage should itself be a gate; the test below passes 19
// to show the refusal.
Engine atGate(std::int64_t stage, HeroClass heroClass = HeroClass::warrior) {
    Engine engine = fresh(heroClass);
    engine.state.run.stage = stage;
    engine.state.run.maxStage = stage;
    engine.state.run.bossGate = stage - Rules::standard().bossEvery;
    return engine;
}

TEST(EngineBoss, FightStartsOnlyAtAnUnbeatenGate) {
    Engine engine = atGate(20);
    // The values set from here on are leftovers that starting a fight must replace: health 5
    // returns to 60, while the venom and the last loss are cleared.
    engine.state.run.bossGate = 0;
    engine.state.run.heroHealth = 5;
    engine.state.run.venomSeconds = 2;
    engine.state.run.venomPerSecond = 1;
    engine.state.run.lastBossLoss = BossLoss(0.5, true);
    const GameEvents events = engine.fightBoss();
    ASSERT_FALSE(events.empty());
    const auto started = std::get<event::BossFightStarted>(events[0]);
    EXPECT_NEAR(started.maxHealth, 4739.61, 0.01);
    // EXPECT_EQ needs the very same double, so the factors stand in a fixed order. The check above
    // allows 0.01 and shows the readable figure. The exponent is 19 at stage 20, one less than the
    // stage.
    EXPECT_EQ(started.maxHealth, 80 * std::pow(1.17, 19) * 4.5 * (2.0 / 3.0));
    EXPECT_EQ(started.seconds, 60);
    EXPECT_EQ(started.kind, BossKind::walkingTower);
    const auto& run = engine.state.run;
    ASSERT_EQ(run.monsters.size(), 1u);
    EXPECT_TRUE(run.monsters[0].isBoss);
    EXPECT_FALSE(run.monsters[0].kind.has_value());
    EXPECT_EQ(run.bossFight, BossFight(60));
    EXPECT_EQ(run.heroHealth, 60);
    EXPECT_FALSE(run.venomSeconds.has_value());
    EXPECT_FALSE(run.lastBossLoss.has_value());
    EXPECT_EQ(run.bossFights, 1);
    // A second call during a running fight does nothing and returns no events.
    EXPECT_TRUE(engine.fightBoss().empty());

    Engine passed = atGate(20);
    // A gate equal to the stage means this boss is already beaten, so no fight starts.
    passed.state.run.bossGate = 20;
    EXPECT_TRUE(passed.fightBoss().empty());
    // Stage 19 is not a gate, so the fight is refused even though no gate has been beaten.
    Engine early = atGate(19);
    early.state.run.bossGate = 0;
    EXPECT_TRUE(early.fightBoss().empty());
}

TEST(EngineBoss, EachLandHasItsBoss) {
    struct Case {
        std::int64_t stage;
        BossKind kind;
    };
    // Stage 120 brings back the walkingTower seen at stage 20, which shows the five bosses
    // repeating in the same order.
    for (const Case& c : {Case{40, BossKind::oldMossback}, Case{60, BossKind::unthawed}, Case{80, BossKind::undertow},
                          Case{100, BossKind::lichQueen}, Case{120, BossKind::walkingTower}}) {
        Engine engine = atGate(c.stage);
        engine.fightBoss();
        EXPECT_EQ(engine.state.run.monsters[0].bossKind, c.kind) << c.stage;
        // The lichQueen alone starts with a cast countdown here; the others must leave it unset.
        EXPECT_EQ(engine.state.run.monsters[0].castSeconds,
                  c.kind == BossKind::lichQueen ? std::optional<std::int64_t>(10) : std::nullopt);
    }
}

TEST(EngineBoss, StoneskinHalvesDamageUntilTheTowerCracksOnce) {
    Engine engine = atGate(20);
    engine.fightBoss();
    Monster& tower = engine.state.run.monsters[0];
    // A round maximum of 1000 puts the cracking point at exactly 500: at 501 a hit of 100 still
    // counts as 50, and at 500 it counts in full.
    tower.health = tower.maxHealth = 1000;
    EXPECT_EQ(engine.stoneskinScaled(0, 100), 50);
    TickContext ctx = contextOf(engine);
    // Damage to a tower still far above half health must not crack it. The zero count further down
    // covers this call as well as the crackTower() call at 501.
    engine.apply(Effect(trigger::Every{1}, 1, action::DamageAll{1}), ImpactSource::basicAttack(), std::nullopt, 0, 0,
                 ctx);
    tower.health = 501;
    EXPECT_EQ(engine.stoneskinScaled(0, 100), 50);
    engine.crackTower(0, ctx);
    EXPECT_EQ(countOf<event::BossCracked>(ctx.events), 0);
    tower.health = 500;
    EXPECT_EQ(engine.stoneskinScaled(0, 100), 100);
    engine.crackTower(0, ctx);
    // Health is still 500, so without a memory of the first crack this repeated call would
    // announce it again.
    engine.crackTower(0, ctx);
    EXPECT_EQ(countOf<event::BossCracked>(ctx.events), 1);
}

TEST(EngineBoss, OneHitAnnouncesEveryPhaseItCrosses) {
    Engine engine = atGate(20);
    engine.fightBoss();
    Monster& tower = engine.state.run.monsters[0];
    // At 80 percent no mark has been passed. Falling to 20 percent in one step passes 75, 50 and
    // 25, and all three are announced from high to low.
    tower.health = tower.maxHealth * 0.8;
    TickContext ctx = contextOf(engine);
    engine.announceBossPhases(0, ctx);
    EXPECT_TRUE(ctx.events.empty());
    tower.health = tower.maxHealth * 0.2;
    engine.announceBossPhases(0, ctx);
    // Repeating the call at unchanged health adds nothing, because phases already announced are
    // remembered.
    engine.announceBossPhases(0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::BossPhase{75}, event::BossPhase{50}, event::BossPhase{25}}));
}

TEST(EngineBoss, MossbackCallsItsBroodOnceAndTheBeetlesAreHitFirst) {
    Engine engine = atGate(40);
    engine.fightBoss();
    Monster& mossback = engine.state.run.monsters[0];
    mossback.health = mossback.maxHealth * 0.5;
    TickContext ctx = contextOf(engine);
    // callBrood() merely marks the brood as pending and emits no event; joinBrood() adds the
    // beetles later. Calling it twice must not bring two broods.
    engine.callBrood(0, ctx);
    engine.callBrood(0, ctx);
    EXPECT_TRUE(ctx.pendingBrood);
    EXPECT_TRUE(ctx.events.empty());
    engine.joinBrood(ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::BroodCalled{}, event::MonsterJoined{1, MonsterKind::broodBeetle},
                                      event::MonsterJoined{2, MonsterKind::broodBeetle}}));
    EXPECT_DOUBLE_EQ(engine.state.run.monsters[1].maxHealth, Rules::standard().monsterHealth(40) * 0.5);
    // The beetles were added behind the boss at indexes 1 and 2, yet they come first in fighting
    // order, so they shield it without any index changing.
    EXPECT_EQ(engine.frontToBack(), (std::vector<std::int64_t>{1, 2, 0}));
    // Nothing is pending any more, so the count stays at three: the boss and two beetles.
    engine.joinBrood(ctx);
    EXPECT_EQ(engine.state.run.monsters.size(), 3u);
    // The hero's next blow goes to the first beetle, whose shell takes it.
    const GameEvents next = engine.tick(false);
    EXPECT_NE(std::find(next.begin(), next.end(), GameEvent{event::Blocked{1, true}}), next.end());

    Rules none;
    // With a brood size of zero the call is still marked as used, but neither BroodCalled nor a
    // joining monster is reported.
    none.broodCount = 0;
    Engine quiet = atGate(40);
    quiet.rules = none;
    quiet.fightBoss();
    quiet.state.run.monsters[0].health = 1;
    TickContext quietCtx = contextOf(quiet);
    quiet.callBrood(0, quietCtx);
    quiet.joinBrood(quietCtx);
    EXPECT_TRUE(quietCtx.events.empty());
    EXPECT_EQ(quiet.state.run.bossFight->brooded, true);
}

TEST(EngineBoss, UnthawedRegeneratesUnlessPoisoned) {
    Engine engine = atGate(60);
    engine.fightBoss();
    Monster& troll = engine.state.run.monsters[0];
    // Only 5 health is missing, and the event reports exactly 5, which brings the troll to its
    // maximum and not beyond.
    troll.health = 995;
    troll.maxHealth = 1000;
    TickContext ctx = contextOf(engine);
    engine.regenerate(ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::Regenerated{0, 5}}));
    troll.health = 900;
    // The troll now has plenty of room to heal, so the poison alone explains why the event count
    // stays at one.
    troll.poisonSeconds = 2;
    engine.regenerate(ctx);
    EXPECT_EQ(ctx.events.size(), 1u);
}

TEST(EngineBoss, TimerEnragesAndTheBossEscapes) {
    Engine engine = atGate(20);
    engine.fightBoss();
    // The step counts down before it checks: 11 becomes 10, and the rage event follows in the same
    // call.
    engine.state.run.bossFight->secondsLeft = 11;
    engine.state.run.monsters[0].health = engine.state.run.monsters[0].maxHealth * 0.6;
    TickContext ctx = contextOf(engine);
    engine.tickBossTimer(ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::BossTimer{10}, event::BossEnraged{}}));
    engine.state.run.bossFight->secondsLeft = 1;
    // The wait after a loss is measured from this tick: 1000 plus 1800 gives the 2800 expected
    // below.
    engine.state.run.ticks = 1000;
    ctx.events.clear();
    engine.tickBossTimer(ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::BossTimer{0}, event::BossEscaped{}, event::BossAwaits{20}}));
    const auto& run = engine.state.run;
    // The loss stores the share of health the boss had left, 0.6, and that it escaped. The tier is
    // worked out from this record and the rules.
    EXPECT_EQ(run.lastBossLoss, BossLoss(0.6, true));
    EXPECT_EQ(run.lastBossLoss->tier(Rules::standard()), BossLossTier::far);
    EXPECT_FALSE(run.bossFight.has_value());
    EXPECT_TRUE(run.monsters.empty());
    EXPECT_EQ(run.nextBossAttempt, 2800);
    // An escape costs no stage, so the hero remains at the same gate.
    EXPECT_EQ(run.stage, 20);
}

TEST(EngineBoss, UndertowInksEveryTenthSecondForThreeSeconds) {
    Engine engine = atGate(80);
    engine.fightBoss();
    TickContext ctx = contextOf(engine);
    std::vector<std::int64_t> inkedAt;
    std::vector<std::int64_t> clearedAt;
    for (std::int64_t second = 1; second <= 14; ++second) {
        // The context lives through the whole loop, so its events are cleared to tie each one to
        // its own second. Ink at second 10 that lasts three seconds clears at 13.
        ctx.events.clear();
        engine.tickBossTimer(ctx);
        if (countOf<event::Inked>(ctx.events) > 0) {
            inkedAt.push_back(second);
        }
        if (countOf<event::InkCleared>(ctx.events) > 0) {
            clearedAt.push_back(second);
        }
    }
    EXPECT_EQ(inkedAt, (std::vector<std::int64_t>{10}));
    EXPECT_EQ(clearedAt, (std::vector<std::int64_t>{13}));
}

TEST(EngineBoss, LichQueenCastsHerFirstSoulBoltInTheTenthSecond) {
    Engine engine = atGate(100);
    engine.fightBoss();
    std::vector<int> bolts;
    for (int second = 1; second <= 20; ++second) {
        // A fresh context for every second keeps the events apart, while the cast countdown
        // carries on in the engine's state.
        TickContext ctx = contextOf(engine);
        engine.counterAttack(ctx);
        if (countOf<event::SoulBolt>(ctx.events) > 0) {
            bolts.push_back(second);
            const auto hits = eventsOf<event::HeroHit>(ctx.events);
            // The bolt takes the place of an ordinary blow: the hero is hit once in that second,
            // not twice.
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_DOUBLE_EQ(hits[0].damage, Rules::standard().monsterAttack(100) * 2.4 * 0.8 * 3.0);
        }
    }
    EXPECT_EQ(bolts, (std::vector<int>{10, 20}));
}

TEST(EngineBoss, AutomaticFightsWaitAfterALoss) {
    Engine engine = atGate(20);
    engine.state.preferences.autoFightBoss = true;
    engine.state.run.nextBossAttempt = 2800;
    // The wait ends on the stored tick itself: 2799 is too early and 2800 starts the fight.
    engine.state.run.ticks = 2799;
    GameEvents events;
    engine.autoFightBoss(events);
    EXPECT_TRUE(events.empty());
    engine.state.run.ticks = 2800;
    engine.autoFightBoss(events);
    EXPECT_EQ(events.size(), 1u);

    Engine player = atGate(20);
    player.state.run.nextBossAttempt = 2800;
    // A fight the player asks for ignores that wait and starts well before tick 2800.
    player.state.run.ticks = 1001;
    EXPECT_FALSE(player.fightBoss().empty());
}

TEST(EngineBoss, KillingTheBossWinsEvenIfTheHeroFalls) {
    Engine engine = atGate(20);
    engine.fightBoss();
    auto& run = engine.state.run;
    run.monsters[0].health = 0.001;
    // The hero is already below zero and the boss nearly dead, so both could fall in this tick.
    // The hero's blow is settled first, and the win then restores full health instead of reporting
    // a death.
    run.heroHealth = -5;
    run.ticks = 50;
    const GameEvents events = engine.tick(false);
    EXPECT_EQ(countOf<event::BossFightLost>(events), 0);
    EXPECT_EQ(countOf<event::HeroDied>(events), 0);
    const auto defeated = indexOf<event::BossDefeated>(events);
    const auto advanced = indexOf<event::StageAdvanced>(events);
    // This tests that both events were found, not that their positions are non-zero, so an event
    // at index 0 would count as well.
    ASSERT_TRUE(defeated && advanced);
    EXPECT_LT(*defeated, *advanced);
    EXPECT_EQ(eventsOf<event::StageAdvanced>(events), (std::vector{event::StageAdvanced{21}}));
    EXPECT_GE(countOf<event::ItemDropped>(events), 1u);  // a rare or better always drops; the roll may add one
    EXPECT_GE(eventsOf<event::ItemDropped>(events).back().item.rarity, Rarity::rare);
    EXPECT_EQ(run.bossGate, 20);
    EXPECT_EQ(run.stage, 21);
    EXPECT_EQ(run.maxStage, 21);
    EXPECT_EQ(run.lastProgressTick, 50);
    EXPECT_EQ(run.heroHealth, engine.heroMaxHealth());
    EXPECT_EQ(engine.state.highestBossDefeated, 20);
    EXPECT_TRUE(engine.state.grimoire.contains("boss-20"));
    EXPECT_EQ(countOf<event::AchievementUnlocked>(events), 1);
}

TEST(EngineBoss, DyingInAFightLosesIt) {
    Engine engine = atGate(20);
    engine.fightBoss();
    auto& run = engine.state.run;
    run.heroHealth = -5;
    // A tenth of the boss's health is too much for one blow here, so the fight is lost. The same
    // 0.1 yields the tier almost, where 0.6 earlier gave far.
    run.monsters[0].health = run.monsters[0].maxHealth * 0.1;
    const GameEvents events = engine.tick(false);
    const auto lost = indexOf<event::BossFightLost>(events);
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(events[*lost + 1], GameEvent(event::BossAwaits{20}));
    EXPECT_EQ(run.lastBossLoss->escaped, false);
    EXPECT_EQ(run.lastBossLoss->tier(Rules::standard()), BossLossTier::almost);
    EXPECT_EQ(run.respawnIn, 2);
    EXPECT_EQ(run.stage, 20);
    // The fight ends before the countdown step, so no timer event follows the loss.
    EXPECT_EQ(countOf<event::BossTimer>(events), 0);
}

}  // namespace
}  // namespace kestrovan
