/*
 * Applies single effects to an engine whose monsters, health and shield are set by hand, then
 * checks the events and run state that result. A case starts from fresh, fills in its slots or
 * hero values, and, unless it only stuns, takes a context before calling apply. The context
 * gathers events across calls, so a later check also sees earlier ones unless the list is cleared.
 * After the source, apply takes the slot concerned and the damage of the hit behind the effect;
 * heals and shields pass no slot.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

const ImpactSource upgradeSource = ImpactSource::upgrade(UpgradeID::stackOverflow);

// Chain{2, 0.5} carries half of the 40 damage to two slots behind slot 0. The beetle blocks its
// part but still uses up a link, the dead slot 2 is skipped without using one, slot 3 loses 20,
// and slot 4 is out of reach. Blocked damage is not credited, so the source gets 20.
TEST(EngineEffects, ChainHitsTheNextLivingSlotsAndShellsBlockTheirPart) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::slime, 100), monster(MonsterKind::beetle, 100),
                                 monster(MonsterKind::slime, 0), monster(MonsterKind::slime, 100),
                                 monster(MonsterKind::slime, 100)};
    TickContext ctx = contextOf(engine);
    engine.apply(Effect(trigger::OnHit{}, 1, action::Chain{2, 0.5}), upgradeSource, 0, 40, 0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::Blocked{1, false}, event::ChainHit{3, 20}}));
    EXPECT_EQ(engine.state.run.monsters[3].health, 80);
    EXPECT_EQ(engine.state.run.monsters[4].health, 100);
    EXPECT_EQ(engine.state.run.damageBySource.at(upgradeSource), 20);
}

// Slot 0 is already dead and explodes for half of its maximum of 100. The 50 damage kills slot 1
// with its 10 health, and the OnKill effect in extraEffects sets off a second explosion only at
// depth 2.
TEST(EngineEffects, ExplosionChainsStopAtTheExplosionDepth) {
    for (std::int64_t depth : {1, 2}) {
        Engine engine = fresh();
        engine.extraEffects = {Effect(trigger::OnKill{}, 1, action::Explode{0.5}),
                               passive(action::ExplosionDepth{depth})};
        engine.state.run.monsters = {monster(MonsterKind::slime, 100), monster(MonsterKind::slime, 100),
                                     monster(MonsterKind::crab, 100), monster(MonsterKind::slime, 1000)};
        engine.state.run.monsters[0].health = 0;
        engine.state.run.monsters[1].health = 10;
        TickContext ctx = contextOf(engine);
        const ImpactSource fireball = ImpactSource::upgrade(UpgradeID::fireball);
        engine.apply(Effect(trigger::OnKill{}, 1, action::Explode{0.5}), fireball, 0, 0, 0, ctx);

        const auto explosions = eventsOf<event::Exploded>(ctx.events);
        ASSERT_EQ(explosions.size(), static_cast<std::size_t>(depth)) << depth;
        // The list names the crab alone: its hit is held to 25, a quarter of its maximum of 100.
        EXPECT_EQ(explosions[0], (event::Exploded{0, 50, {{2, 25}}}));
        // The explosion's event stands before the events of its own hits.
        EXPECT_EQ(ctx.events[0], GameEvent(explosions[0]));
        EXPECT_LT(*indexOf<event::Exploded>(ctx.events), *indexOf<event::Capped>(ctx.events));
        EXPECT_LT(*indexOf<event::Exploded>(ctx.events), *indexOf<event::MonsterKilled>(ctx.events));
        if (depth == 2) {
            // The second link is set off by the kill of slot 1 and keeps the first one's source.
            EXPECT_EQ(explosions[1].source, 1);
            // Half of slot 1's maximum of 100, not of the 10 health it had left.
            EXPECT_EQ(explosions[1].damage, 50);
        }
        EXPECT_GT(engine.state.run.damageBySource.at(fireball), 0);
        EXPECT_FALSE(engine.state.run.damageBySource.contains(ImpactSource::basicAttack()));
    }
}

// The warrior's maximum is 60. At full health a heal leaves no event; at 50, half of the maximum
// would be 30, but only the missing 10 are healed, reported and credited.
TEST(EngineEffects, HealStopsAtTheMaximumAndShieldsNeverAddUp) {
    Engine engine = fresh();
    const ImpactSource source = ImpactSource::upgrade(UpgradeID::hotfix);
    TickContext ctx = contextOf(engine);
    engine.apply(Effect(trigger::Every{1}, 1, action::Heal{0.5}), source, std::nullopt, 0, 0, ctx);
    EXPECT_TRUE(ctx.events.empty());
    engine.state.run.heroHealth = 50;
    engine.apply(Effect(trigger::Every{1}, 1, action::Heal{0.5}), source, std::nullopt, 0, 0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::Healed{10}}));
    EXPECT_EQ(engine.state.run.heroHealth, 60);
    EXPECT_EQ(engine.state.run.supportBySource.at(source), 10);

    ctx.events.clear();
    // A new shield replaces the old one only if it is larger: 10/60 of 60 gives 10 and loses to
    // 12, while a quarter gives 15 and takes over amount and source instead of adding up to 27.
    engine.state.run.shield = 12;
    engine.state.run.shieldSource = source;
    const ImpactSource firewall = ImpactSource::upgrade(UpgradeID::firewall);
    engine.apply(Effect(trigger::WaveStart{}, 1, action::Shield{10.0 / 60}), firewall, std::nullopt, 0, 0, ctx);
    EXPECT_TRUE(ctx.events.empty());
    engine.apply(Effect(trigger::WaveStart{}, 1, action::Shield{0.25}), firewall, std::nullopt, 0, 0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::Shielded{15}}));
    EXPECT_EQ(engine.state.run.shield, 15);
    EXPECT_EQ(engine.state.run.shieldSource, firewall);
}

// The threshold is a share of maximum health and includes its limit: at 0.3 of 100, health 30 is
// executed and 31 is not. The boss is spared even at 1.
TEST(EngineEffects, ExecuteSparesBossesAndHealthyTargets) {
    Engine engine = fresh();
    engine.state.run.monsters = {boss(BossKind::walkingTower, 100), monster(MonsterKind::slime, 100),
                                 monster(MonsterKind::slime, 100)};
    engine.state.run.monsters[0].health = 1;
    engine.state.run.monsters[1].health = 31;
    engine.state.run.monsters[2].health = 30;
    engine.extraEffects = {passive(action::ExecuteRewardMultiplier{2})};
    TickContext ctx = contextOf(engine);
    const Effect execute(trigger::OnHit{}, 1, action::Execute{0.3});
    const ImpactSource backstab = ImpactSource::upgrade(UpgradeID::backstab);
    engine.apply(execute, backstab, 0, 0, 0, ctx);
    engine.apply(execute, backstab, 1, 0, 0, ctx);
    EXPECT_TRUE(ctx.events.empty());
    engine.apply(execute, backstab, 2, 0, 0, ctx);
    ASSERT_GE(ctx.events.size(), 2u);
    EXPECT_EQ(ctx.events[0], GameEvent(event::Executed{2}));
    EXPECT_EQ(ctx.events[1], GameEvent(event::MonsterKilled{2, 6, 4}));
    // An execution counts the health it removed as damage.
    EXPECT_EQ(engine.damageTotal, 30);
    EXPECT_EQ(engine.state.run.damageBySource.at(backstab), 30);
}

// The hit's damage is 0, so the 3 per second do not come from it. The second dose adds one event,
// as the regeneration has already stopped, and neither strength nor duration adds up.
TEST(EngineEffects, PoisonOnTheUnthawedStopsItsRegenerationOnce) {
    Engine engine = fresh();
    engine.state.run.monsters = {boss(BossKind::unthawed, 1000)};
    TickContext ctx = contextOf(engine);
    const Effect poison(trigger::OnHit{}, 1, action::Poison{0.5, 5});
    const ImpactSource source = ImpactSource::upgrade(UpgradeID::memoryLeak);
    engine.apply(poison, source, 0, 0, 0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::PoisonApplied{0}, event::RegenerationStopped{0}}));
    engine.apply(poison, source, 0, 0, 0, ctx);
    EXPECT_EQ(ctx.events.size(), 3u);
    const Monster& poisoned = engine.state.run.monsters[0];
    EXPECT_EQ(poisoned.poisonPerSecond, 3);
    EXPECT_EQ(poisoned.poisonSeconds, 5);
    EXPECT_EQ(poisoned.poisonSource, source);
}

// The boss is asked to miss 3 attacks and gets 1. For the slime the longer stun wins: 3 on top of
// 4 leaves 4, neither 3 nor 7.
TEST(EngineEffects, StunsAreCappedForBossesAndNeverShortened) {
    Engine engine = fresh();
    engine.state.run.monsters = {boss(BossKind::lichQueen, 100), monster(MonsterKind::slime, 100)};
    engine.state.run.monsters[1].stunnedAttacks = 4;
    engine.stun(0, 3);
    engine.stun(1, 3);
    EXPECT_EQ(engine.state.run.monsters[0].stunnedAttacks, 1);
    EXPECT_EQ(engine.state.run.monsters[1].stunnedAttacks, 4);
}

// Half of 80 is 40, which the crab's limit lowers to 25. Capped comes before Thorns, and both
// carry the lowered value.
TEST(EngineEffects, ThornsAreCappedLikeAnyHit) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::crab, 100)};
    TickContext ctx = contextOf(engine);
    engine.apply(Effect(trigger::OnHurt{}, 1, action::Thorns{0.5}), ImpactSource::upgrade(UpgradeID::retaliate), 0, 80,
                 0, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::Capped{0, 25}, event::Thorns{0, 25}}));
}

}  // namespace
}  // namespace kestrovan
