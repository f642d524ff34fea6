/*
 * Exercises ordinary combat: the hero's blow, the monsters' answer, poison, kills and rewards,
 * plus the traits of single monster kinds. Most tests fill the monster list by hand, call one step
 * such as mainHit() or counterAttack(), and read the events gathered in the TickContext together
 * with the changed run state. Those steps share the engine's state, so calling one twice shows
 * what is remembered between blows. Random draws come from a seeded generator, so tests can also
 * check how many were consumed.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

/// The state of a generator after `steps` draws.
std::uint32_t advanced(std::uint32_t state, int steps) {
    // The generator is a local copy, so advancing it leaves the engine's own sequence untouched.
    SeededRandom random{state};
    for (int i = 0; i < steps; ++i) {
        random.next();
    }
    return random.state;
}

TEST(EngineCombat, FrozenHeroThawsAndLosesItsHit) {
    Engine engine = fresh();
    // This effect would stun on any hit that landed, so the single thaw event proves that on-hit
    // effects are skipped too.
    engine.extraEffects = {Effect(trigger::OnHit{}, 1, action::Stun{1})};
    engine.state.run.heroFrozen = true;
    engine.state.run.monsters = {monster(MonsterKind::slime, 50)};
    TickContext ctx = contextOf(engine);
    const std::uint32_t before = engine.state.rng.state;
    engine.mainHit(0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::HeroThawed{}}));
    // An unchanged generator shows that a lost hit uses no random draws, which keeps the later
    // sequence the same.
    EXPECT_EQ(engine.state.rng.state, before);
    EXPECT_FALSE(engine.state.run.heroFrozen.has_value());
    EXPECT_EQ(engine.state.run.monsters[0].health, 50);
}

TEST(EngineCombat, KillingHitStillFiresOnHitEffects) {
    Engine engine = fresh();
    engine.extraEffects = {Effect(trigger::OnHit{}, 1, action::Heal{0.1})};
    // Low health leaves room for the heal; at full health there would be nothing to restore.
    engine.state.run.heroHealth = 10;
    engine.state.run.monsters = {monster(MonsterKind::slime, 0.01)};
    TickContext ctx = contextOf(engine);
    engine.mainHit(0, ctx);
    const auto killed = indexOf<event::MonsterKilled>(ctx.events);
    const auto healed = indexOf<event::Healed>(ctx.events);
    ASSERT_TRUE(killed && healed);
    EXPECT_LT(*killed, *healed);
    // Damage is credited only up to the health the monster had left, 0.01, however strong the blow
    // was. The total and the entry per source must agree on this.
    EXPECT_EQ(engine.damageTotal, 0.01);
    EXPECT_EQ(engine.state.run.damageBySource.at(ImpactSource::basicAttack()), 0.01);
}

TEST(EngineCombat, DiversAndLoadedShootersAttackFromBehind) {
    Engine engine = fresh();
    // The two slimes stand in front. The harpy at index 2 and the pirate at index 3 reach the hero
    // from behind them through their own traits.
    engine.state.run.monsters = {monster(MonsterKind::slime, 50), monster(MonsterKind::slime, 50),
                                 monster(MonsterKind::harpy, 50), monster(MonsterKind::pirate, 50)};
    TickContext ctx = contextOf(engine);
    engine.counterAttack(ctx);
    std::vector<std::int64_t> hitters;
    for (const auto& hit : eventsOf<event::HeroHit>(ctx.events)) {
        hitters.push_back(hit.target);
    }
    EXPECT_EQ(hitters, (std::vector<std::int64_t>{0, 1, 2, 3}));
    const auto dove = indexOf<event::Dove>(ctx.events);
    ASSERT_TRUE(dove.has_value());
    EXPECT_EQ(ctx.events[*dove], GameEvent(event::Dove{2}));
    // The dive event comes directly before its hit. The blow is 1.5 x 0.8 x 0.7 = 0.84, where 0.8
    // is what remains after the warrior's 0.2 damage reduction.
    EXPECT_EQ(ctx.events[*dove + 1], GameEvent(event::HeroHit{2, 1.5 * 0.8 * 0.7}));
    EXPECT_EQ(countOf<event::PistolShot>(ctx.events), 1);
    // Firing starts the reload countdown at 10, so the pirate is no longer a loaded shooter.
    EXPECT_EQ(engine.state.run.monsters[3].reloadSeconds, 10);
}

TEST(EngineCombat, OrcWindsUpThenStrikesHeavily) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::orc, 50)};
    TickContext first = contextOf(engine);
    engine.counterAttack(first);
    // The first turn brings the warning and no damage. The intent is kept in the engine, which is
    // why a second context can see the blow land.
    EXPECT_EQ(first.events, (GameEvents{event::Windup{0}}));
    TickContext second = contextOf(engine);
    engine.counterAttack(second);
    EXPECT_EQ(second.events, (GameEvents{event::HeavyBlow{0}, event::HeroHit{0, 1.5 * 0.8 * 2.0}}));
    // The heavy blow is 1.5 x 0.8 x 2 = 2.4 and leaves 57.6 of 60 health.
    EXPECT_DOUBLE_EQ(engine.state.run.heroHealth, 60 - 1.5 * 2.0 * 0.8);
}

TEST(EngineCombat, ShellBlocksExactlyOneHitOfAnyKind) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::beetle, 50)};
    TickContext ctx = contextOf(engine);
    engine.mainHit(0, ctx);
    // A blocked hit produces no HeroAttacked event, so the count of one below belongs to the
    // second hit alone.
    EXPECT_EQ(ctx.events.back(), GameEvent(event::Blocked{0, true}));
    engine.mainHit(0, ctx);
    EXPECT_EQ(countOf<event::HeroAttacked>(ctx.events), 1);

    Engine poisoned = fresh();
    Monster beetle = monster(MonsterKind::beetle, 50);
    beetle.poisonSeconds = 3;
    beetle.poisonPerSecond = 2;
    poisoned.state.run.monsters = {beetle};
    TickContext poisonCtx = contextOf(poisoned);
    poisoned.tickPoison(poisonCtx);
    // A poison tick uses up the shell as well, with false in the event where the hero's blow gave
    // true.
    EXPECT_EQ(poisonCtx.events, (GameEvents{event::Blocked{0, false}}));
    // The blocked tick still costs poison time: 3 seconds become 2 although no damage was done.
    EXPECT_EQ(poisoned.state.run.monsters[0].poisonSeconds, 2);
    poisoned.mainHit(0, poisonCtx);
    EXPECT_EQ(countOf<event::HeroAttacked>(poisonCtx.events), 1);
}

TEST(EngineCombat, CrabHitsAreCapped) {
    Engine engine = fresh();
    // A huge attack bonus ensures that the blow exceeds the cap. A crab with 100 health then loses
    // exactly 25, and the HeroAttacked event reports the capped figure.
    engine.extraEffects = {passive(action::Stat{Stat::attackPercent, 100})};
    engine.state.run.monsters = {monster(MonsterKind::crab, 100)};
    TickContext ctx = contextOf(engine);
    engine.mainHit(0, ctx);
    ASSERT_EQ(eventsOf<event::Capped>(ctx.events), (std::vector{event::Capped{0, 25}}));
    EXPECT_EQ(eventsOf<event::HeroAttacked>(ctx.events)[0].damage, 25);
    EXPECT_TRUE(ctx.gateCapped);
    EXPECT_EQ(engine.state.run.monsters[0].health, 75);
}

TEST(EngineCombat, SkeletonRisesOnceWithoutReward) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::skeleton, 100)};
    // Setting health after creation keeps the maximum at 100, so the revival to 30 can be told
    // apart from the 0.001 that was left.
    engine.state.run.monsters[0].health = 0.001;
    TickContext ctx = contextOf(engine);
    engine.mainHit(0, ctx);
    EXPECT_EQ(countOf<event::MonsterRevived>(ctx.events), 1);
    EXPECT_EQ(countOf<event::MonsterKilled>(ctx.events), 0);
    EXPECT_DOUBLE_EQ(engine.state.run.monsters[0].health, 30);
    EXPECT_EQ(engine.state.totalKills, 0);
    // The revival is used up, so this second fatal blow counts as a real kill and brings the
    // total, the grimoire entry and the count by kind.
    engine.state.run.monsters[0].health = 0.001;
    engine.mainHit(0, ctx);
    EXPECT_EQ(countOf<event::MonsterKilled>(ctx.events), 1);
    EXPECT_EQ(engine.state.totalKills, 1);
    EXPECT_TRUE(engine.state.grimoire.contains("monster-skeleton"));
    EXPECT_EQ(engine.state.run.killsByKind, (EnumMap<MonsterKind, std::int64_t>{{MonsterKind::skeleton, 1}}));
}

TEST(EngineCombat, MimicDropsMoreOftenWithAnExtraRarityRoll) {
    // A generator whose third draw (the drop roll after the crit and variance draws) lies
    // between the plain drop chance and the mimic's.
    std::uint32_t seed = 0;
    for (;; ++seed) {
        SeededRandom random{seed};
        random.next();
        random.next();
        const double drop = random.next();
        // The window runs from 0.008 up to 0.04: too high a roll for a slime to drop an item, but
        // low enough for a mimic. Evenly spread draws land there about once in 31 seeds, so the
        // search ends soon.
        if (drop >= 0.008 && drop < 0.008 * 5) {
            break;
        }
    }
    // Both kinds start from the same seed, so any difference in drops or in generator state comes
    // from the monster kind.
    const auto killWithSeed = [seed](MonsterKind kind) {
        Engine engine = fresh();
        engine.state.rng.state = seed;
        engine.state.run.monsters = {monster(kind, 0.001)};
        TickContext ctx = contextOf(engine);
        engine.mainHit(0, ctx);
        return std::make_pair(countOf<event::ItemDropped>(ctx.events), engine.state.rng.state);
    };
    const auto [slimeDrops, slimeState] = killWithSeed(MonsterKind::slime);
    EXPECT_EQ(slimeDrops, 0u);
    EXPECT_EQ(slimeState, advanced(seed, 3));
    const auto [mimicDrops, mimicState] = killWithSeed(MonsterKind::mimic);
    EXPECT_EQ(mimicDrops, 1u);
    // The first three draws match the slime's, and the dropped item takes five more. Adding or
    // reordering a draw anywhere on this path changes the final state and can also spoil the seed
    // search above.
    EXPECT_EQ(mimicState, advanced(seed, 3 + 2 + 3));
}

TEST(EngineCombat, GoblinPackStrikesHarder) {
    Rules rules;
    // Three attackers at once let the whole pack strike in a single call.
    rules.attackersAtOnce = 3;
    Engine pack = fresh(HeroClass::warrior, rules);
    pack.state.run.monsters = {monster(MonsterKind::goblin, 50), monster(MonsterKind::goblin, 50),
                               monster(MonsterKind::goblin, 50)};
    TickContext ctx = contextOf(pack);
    pack.counterAttack(ctx);
    // A goblin alone hits with a factor of 0.75. The pack of three adds half again, 1.125, so each
    // blow is 1.35 instead of 0.9.
    const double packed = 0.75 * (1 + 0.5);
    EXPECT_EQ(eventsOf<event::HeroHit>(ctx.events),
              (std::vector{event::HeroHit{0, 1.5 * 0.8 * packed}, event::HeroHit{1, 1.5 * 0.8 * packed},
                           event::HeroHit{2, 1.5 * 0.8 * packed}}));

    Engine lone = fresh();
    lone.state.run.monsters = {monster(MonsterKind::goblin, 50)};
    TickContext loneCtx = contextOf(lone);
    lone.counterAttack(loneCtx);
    EXPECT_EQ(eventsOf<event::HeroHit>(loneCtx.events), (std::vector{event::HeroHit{0, 1.5 * 0.8 * 0.75}}));
}

TEST(EngineCombat, ShieldAbsorbsThenBreaks) {
    Rules rules;
    rules.monsterAttackBase = 10;  // one slime blow on a warrior: 10 x 0.8 = 8
    Engine engine = fresh(HeroClass::warrior, rules);
    engine.extraEffects = {Effect(trigger::OnShieldBroken{}, 1, action::StunAll{1})};
    engine.state.run.shield = 5;
    engine.state.run.shieldSource = ImpactSource::upgrade(UpgradeID::firewall);
    engine.state.run.monsters = {monster(MonsterKind::slime, 50)};
    TickContext ctx = contextOf(engine);
    engine.counterAttack(ctx);
    // The hit is reported at its full 8 before the shield takes 5. The remaining 3 lower the
    // health from 60 to 57, and the broken shield then fires the stun.
    EXPECT_EQ(ctx.events,
              (GameEvents{event::HeroHit{0, 8}, event::ShieldAbsorbed{5}, event::ShieldBroken{}, event::Stunned{0}}));
    EXPECT_EQ(engine.state.run.heroHealth, 57);
    EXPECT_EQ(engine.state.run.shield, 0);
    // The absorbed 5 is credited to whatever granted the shield, so the source has to be stored
    // together with the amount.
    EXPECT_EQ(engine.state.run.supportBySource.at(ImpactSource::upgrade(UpgradeID::firewall)), 5);
}

TEST(EngineCombat, RewardLevelsUpRepeatedlyAndForgesOnce) {
    Engine engine = fresh();
    engine.state.run.gold = 1000;
    engine.state.run.monsters = {monster(MonsterKind::slime, 0)};
    TickContext ctx = contextOf(engine, true);
    engine.reward(0, 25, ctx);  // 3 xp x 2 (rested) x 25 = 150 xp: 65 + 79.885 needed for two levels
    EXPECT_EQ(eventsOf<event::LevelUp>(ctx.events), (std::vector{event::LevelUp{2}, event::LevelUp{3}}));
    EXPECT_EQ(engine.state.run.pendingChoices, 2);
    // Each level is paid from what is left: 150 - 65 = 85, then 85 - 79.885 = 5.115, which carries
    // over towards the next level.
    EXPECT_DOUBLE_EQ(engine.state.run.xp, 150 - 65 - 79.885);
    EXPECT_EQ(eventsOf<event::MonsterKilled>(ctx.events), (std::vector{event::MonsterKilled{0, 150, 100}}));
    EXPECT_EQ(eventsOf<event::Forged>(ctx.events), (std::vector{event::Forged{1}}));
    // One forging costs 25, and no second follows although plenty of gold remains. The earned
    // total below ignores spending and stays at 100.
    EXPECT_EQ(engine.state.run.gold, 1100 - 25);
    EXPECT_EQ(engine.state.run.goldEarned, 100);
}

TEST(EngineCombat, RoachlingTakesTheRoachsSlotAtTheEndOfTheTick) {
    Engine engine = fresh();
    // The slime's enormous health keeps it alive through the tick, so the wave cannot be cleared
    // by the roach's death alone.
    engine.state.run.monsters = {monster(MonsterKind::roach, 0.001), monster(MonsterKind::slime, 1e9)};
    const GameEvents events = engine.tick(false);
    EXPECT_EQ(countOf<event::MonsterKilled>(events), 1);
    EXPECT_EQ(eventsOf<event::MonsterJoined>(events), (std::vector{event::MonsterJoined{0, MonsterKind::roachling}}));
    EXPECT_EQ(countOf<event::WaveCleared>(events), 0);
    const Monster& roachling = engine.state.run.monsters[0];
    EXPECT_EQ(roachling.kind, MonsterKind::roachling);
    // The roachling's health is 80 x 0.2 = 16, taken from the stage's normal health and not from
    // the roach's 0.001.
    EXPECT_DOUBLE_EQ(roachling.maxHealth, 80 * 0.2);
}

TEST(EngineCombat, JellyfishStingsTheHero) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::jellyfish, 1000)};
    TickContext ctx = contextOf(engine);
    engine.mainHit(0, ctx);
    const double dealt = eventsOf<event::HeroAttacked>(ctx.events)[0].damage;
    // The sting is 3 percent of the damage dealt, capped at 2 x 1.5 = 3 before the warrior's
    // reduction. The cap is reached at 100 damage, so the sting never exceeds 2.4.
    const double sting = 0.8 * std::min(dealt * 0.03, 2.0 * 1.5);
    EXPECT_EQ(eventsOf<event::Stung>(ctx.events), (std::vector{event::Stung{0, sting}}));
    EXPECT_DOUBLE_EQ(engine.state.run.heroHealth, 60 - sting);
}

TEST(EngineCombat, HealerMendsTheMostWoundedOther) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::slime, 100), monster(MonsterKind::slime, 100),
                                 monster(MonsterKind::slime, 100), monster(MonsterKind::cultist, 100)};
    // Two wounded slimes make the choice visible: 50 is worse than 97, so index 1 receives the 6
    // points.
    engine.state.run.monsters[1].health = 50;
    engine.state.run.monsters[2].health = 97;
    TickContext ctx = contextOf(engine);
    engine.counterAttack(ctx);
    EXPECT_EQ(eventsOf<event::MonsterHealed>(ctx.events), (std::vector{event::MonsterHealed{3, 1, 6}}));
    EXPECT_EQ(engine.state.run.monsters[3].castSeconds, 6);
    EXPECT_EQ(engine.healTarget(3), 1);
    // A monster is never its own target. With index 1 excluded, the slime at 97 is the most
    // wounded of the rest.
    EXPECT_EQ(engine.healTarget(1), 2);
}

}  // namespace
}  // namespace kestrovan
