/*
 * Pins the starting values of a new game, run and monster, and the meaning of equality for states
 * and events. The JSON round-trip tests compare whole states with that equality, so its treatment
 * of order, absence and NaN decides what they can prove. Nothing is read or written as JSON here.
 */
#include "core/GameEvent.h"
#include "core/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrovan {
namespace {

TEST(GameState, FreshGame) {
    const GameState zero(HeroClass::cleric, 0);
    EXPECT_EQ(zero.rng.state, 0u);
    // The second generator starts from the seed XOR 0x9E3779B9. As the constant is not zero, the
    // two generators never start from the same state, and the constant itself as seed gives 0.
    EXPECT_EQ(zero.offerRng.state, 0x9E3779B9u);
    EXPECT_EQ(GameState(HeroClass::cleric, 0x9E3779B9u).offerRng.state, 0u);
    EXPECT_EQ(zero.run, RunState(HeroClass::cleric));
    EXPECT_EQ(zero.bestStage, 1);
    EXPECT_EQ(zero.highestBossDefeated, 0);
    EXPECT_EQ(zero.runsStarted, 1);
    EXPECT_EQ(zero.nextItemID, 1);
    EXPECT_TRUE(zero.grimoire.empty());
    EXPECT_FALSE(zero.spiritsAwakened.has_value());
    // The accessor turns an absent set into an empty one, so its callers need not tell the two
    // apart.
    EXPECT_TRUE(zero.awakenedSpirits().empty());
    EXPECT_EQ(zero.preferences, Preferences{});
    EXPECT_TRUE(zero.preferences.autoForge);
    EXPECT_EQ(zero.preferences.autoChooseProfile, AutoChooseProfile::classFirst);

    const RunState run(HeroClass::bard);
    EXPECT_EQ(run.heroClass, HeroClass::bard);
    EXPECT_EQ(run.heroHealth, 0);
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.stage, 1);
    EXPECT_EQ(run.maxStage, 1);
    EXPECT_EQ(run.startStage, 1);
    EXPECT_EQ(run.wave, 0);
    // An optional counts as true when it holds a value, even zero or false, so the chain checks
    // absence and not contents.
    EXPECT_FALSE(run.respawnIn || run.spiritTicks || run.activeSpirits || run.deaths || run.bossFights ||
                 run.goldEarned || run.goldSpent || run.killsByKind || run.sporeSeconds || run.sporePerSecond ||
                 run.venomSeconds || run.venomPerSecond || run.heroFrozen || run.currentOffer || run.bossFight ||
                 run.lastBossLoss || run.shieldSource);
    EXPECT_EQ(run.equipment, Equipment{});
    EXPECT_TRUE(run.spiritsActive().empty());
    EXPECT_TRUE(run.spiritCounts().empty());
}

TEST(GameState, EqualityComparesSetsByContentListsByOrderAndAbsenceExactly) {
    GameState a(HeroClass::rogue, 5);
    GameState b = a;
    a.grimoire.insert("class-rogue");
    a.grimoire.insert("monster-rat");
    b.grimoire.insert("monster-rat");
    b.grimoire.insert("class-rogue");
    EXPECT_EQ(a, b);

    a.achievements = {AchievementID::helloWorld, AchievementID::bugBash};
    b.achievements = {AchievementID::bugBash, AchievementID::helloWorld};
    EXPECT_NE(a, b);
    // The lists are made equal again, as deaths is further down, so that each check sees a single
    // difference.
    b.achievements = a.achievements;

    b.run.deaths = 0;
    EXPECT_NE(a, b);
    b.run.deaths.reset();

    // NaN is unequal to itself, and so is a state that holds one. This step comes last because a
    // equals nothing from here on.
    a.legendaryPity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(a, a);
}

TEST(Monster, ConstructionAndLife) {
    const Monster rat(50, MonsterKind::rat, std::nullopt);
    EXPECT_EQ(rat.maxHealth, 50);
    EXPECT_FALSE(rat.isBoss);
    EXPECT_FALSE(rat.poisonSource.has_value());
    EXPECT_FALSE(rat.bossKind.has_value());
    EXPECT_FALSE(rat.revived || rat.pounced || rat.shellUsed || rat.axeRaised || rat.freezeUsed || rat.reloadSeconds ||
                 rat.castSeconds);
    EXPECT_TRUE(rat.isAlive());
    // NaN must count as dead: health > 0 is false for it, whereas a test written as !(health <= 0)
    // would call it alive.
    for (double health : {0.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(Monster(health, MonsterKind::rat, std::nullopt).isAlive()) << health;
    }
}

TEST(GameEvent, EqualByCaseAndPayload) {
    // Adding an event type changes this count, which must then be raised by hand.
    EXPECT_EQ(std::variant_size_v<GameEvent::variant>, 72u);
    const GameEvent a = event::Exploded{1, 10, {{0, 2.5}}};
    const GameEvent b = event::Exploded{1, 10, {{0, 3.0}}};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, GameEvent(event::Exploded{1, 10, {{0, 2.5}}}));
    EXPECT_NE(GameEvent(event::Blocked{2, true}), GameEvent(event::Blocked{2, false}));
    // Cases with the same payload shape are still different events.
    EXPECT_NE(GameEvent(event::Stunned{1}), GameEvent(event::Executed{1}));
    EXPECT_NE(GameEvent(event::Inked{}), GameEvent(event::InkCleared{}));
    // The two attacks differ only in the last flag of the second entry, so equality has to reach
    // into the elements of the list.
    const GameEvent attack = event::SpiritAttack{SpiritID::knotling, {{0, 1.5, false}, {1, 1.5, true}}};
    EXPECT_NE(attack, GameEvent(event::SpiritAttack{SpiritID::knotling, {{0, 1.5, false}, {1, 1.5, false}}}));
}

}  // namespace
}  // namespace kestrovan
