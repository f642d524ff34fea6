/*
 * Checks how the hero's numbers are put together and what the engine does to a state when it is
 * constructed. Class, upgrades, evolutions and runes are turned into a list of effects with a
 * parallel list of sources, and heroStats folds such a list into attack, health, chances and
 * multipliers. Tests use extraEffects or call heroStats directly to isolate one rule, and set
 * levels in the state when the list itself is under test. The remaining tests cover forging,
 * silent ticks, the boss gate and preferences.
 */
#include "EngineFixtures.h"
#include "core/ClassStats.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

TEST(EngineStats, BareHeroHasTheClassBaseNumbers) {
    for (HeroClass heroClass : allCases<HeroClass>()) {
        const Engine engine = fresh(heroClass);
        EXPECT_EQ(engine.heroAttack(), stats(heroClass).attackBase) << rawValue(heroClass);
        EXPECT_EQ(engine.heroMaxHealth(), stats(heroClass).healthBase) << rawValue(heroClass);
        EXPECT_EQ(engine.state.run.heroHealth, stats(heroClass).healthBase);
        // Construction itself records the starting class in the grimoire, under the key that the
        // class achievement looks for.
        EXPECT_TRUE(engine.state.grimoire.contains("class-" + std::string(rawValue(heroClass))));
    }
}

// Gear adds to the class part first; forge and percentages then multiply the sum. Attack is 23.5 x
// 1.1 x 1.5 = 38.775 and health 178 x 1.1 x 1.25 = 244.75.
TEST(EngineStats, GearLevelForgeAndPercentsCombine) {
    Engine engine = fresh(HeroClass::mage);
    auto& run = engine.state.run;
    run.level = 11;
    run.forgeLevel = 2;
    run.equipment.set(Slot::weapon, Item{1, Slot::weapon, 0, Rarity::common, 10});
    run.equipment.set(Slot::armor, Item{2, Slot::armor, 0, Rarity::common, 4});
    // The amulet feeds both sums, 0.3 attack and 3 health per point, while the weapon counts for
    // attack and the armor for health.
    run.equipment.set(Slot::amulet, Item{3, Slot::amulet, 0, Rarity::common, 5});
    engine.extraEffects = {passive(action::Stat{Stat::attackPercent, 0.5}),
                           passive(action::Stat{Stat::healthPercent, 0.25})};
    // Class part at level 11: 14 attack, 135 health; forge factor 1.1.
    EXPECT_DOUBLE_EQ(engine.heroAttack(), 1.5 * (14.0 + 10 * 0.8 + 5 * 0.3) * 1.1);
    EXPECT_DOUBLE_EQ(engine.heroMaxHealth(), (135.0 + 4 * 7.0 + 5 * 3.0) * 1.1 * 1.25);
}

TEST(EngineStats, CapsAndModifiers) {
    const Engine engine = fresh();
    // Stats are computed from just the effects passed in, so the class effect of this engine does
    // not disturb the numbers.
    const auto statsOf = [&engine](std::vector<Effect> effects) { return engine.heroStats(effects); };

    // Reductions multiply: 0.5 x 0.5 leaves a quarter of the damage. Adding them would make the
    // hero immune.
    EXPECT_EQ(
        statsOf({passive(action::Stat{Stat::damageReduction, 0.5}), passive(action::Stat{Stat::damageReduction, 0.5})})
            .damageTakenMultiplier,
        0.25);
    // Dodge counts on the OnHurt trigger alone, and there it is capped at 0.75 so that some hits
    // still land.
    EXPECT_EQ(statsOf({Effect(trigger::Passive{}, 0.9, action::Dodge{})}).dodgeChance, 0);
    EXPECT_EQ(statsOf({Effect(trigger::OnHurt{}, 0.9, action::Dodge{})}).dodgeChance, 0.75);
    // Several lethal saves don't add up; the largest wins. Without one the optional stays empty,
    // which is different from a save that restores nothing.
    EXPECT_EQ(statsOf({passive(action::LethalSave{0.2}), passive(action::LethalSave{0.3})}).lethalSave, 0.3);
    EXPECT_FALSE(statsOf({}).lethalSave.has_value());
    EXPECT_EQ(statsOf({passive(action::Stat{Stat::critChance, 2})}).critChance, 1);
    // A stat on another trigger counts for nothing; rarity rolls and depth keep the largest, never below 1.
    const HeroStats mixed =
        statsOf({Effect(trigger::OnHit{}, 1, action::Stat{Stat::attackPercent, 1}), passive(action::RarityRolls{0}),
                 passive(action::ExplosionDepth{3}), passive(action::ExecuteRewardMultiplier{2}),
                 passive(action::ExecuteRewardMultiplier{1.5}), passive(action::FirstHitCrit{})});
    EXPECT_EQ(mixed.attack, 6.0);
    EXPECT_EQ(mixed.rarityRolls, 1);
    EXPECT_EQ(mixed.explosionDepth, 3);
    // Unlike rolls and depth, these multiply: 2 x 1.5 = 3.
    EXPECT_EQ(mixed.executeRewardMultiplier, 3.0);
    EXPECT_TRUE(mixed.firstHitCrit);
}

TEST(EngineStats, ActiveEffectsFollowUpgradesEvolutionsRunesAndClass) {
    Engine engine = fresh(HeroClass::warrior);
    auto& run = engine.state.run;
    run.upgradeLevels = {{UpgradeID::stackOverflow, 5}, {UpgradeID::edgeCase, 5}, {UpgradeID::overclock, 2}};
    // A rune at level 0 has an entry in the map but must not contribute an effect, which the count
    // for vigor below confirms.
    engine.state.runeLevels = {{RuneID::might, 1}, {RuneID::vigor, 0}};
    // Rune power follows the runes earned in total, not those still unspent.
    engine.state.runesEarned = 10;

    ActiveEffects active = engine.activeEffectsAndSources();
    // The lists are read by the same index, so a difference in length would credit damage to the
    // wrong source.
    ASSERT_EQ(active.effects.size(), active.sources.size());
    EXPECT_EQ(active.sources.front(), ImpactSource::heroClass(HeroClass::warrior));
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::upgrade(UpgradeID::edgeCase)), 1);
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::rune(RuneID::might)), 1);
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::rune(RuneID::vigor)), 0);
    // Rune power: two effects of 10 x runePower, in the place after the runes.
    ASSERT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::runePower()), 2);
    const auto power = std::find(active.sources.begin(), active.sources.end(), ImpactSource::runePower());
    // The iterator's offset in the sources picks the matching effect. It points into the current
    // list and must not be used once active is assigned again below.
    EXPECT_EQ(active.effects[power - active.sources.begin()],
              passive(action::Stat{Stat::attackPercent, 10 * Rules::standard().runePower}));

    // Taking raceCondition consumes both ingredients; their levels stay recorded.
    run.evolutions = {EvolutionID::raceCondition};
    active = engine.activeEffectsAndSources();
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::upgrade(UpgradeID::edgeCase)), 0);
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::upgrade(UpgradeID::stackOverflow)),
              0);
    EXPECT_EQ(
        std::count(active.sources.begin(), active.sources.end(), ImpactSource::evolution(EvolutionID::raceCondition)),
        3);
    EXPECT_EQ(run.upgradeLevels.at(UpgradeID::edgeCase), 5);
    // Which upgrades are used up is worked out from the evolutions taken, so the recorded levels
    // needn't be touched.
    EXPECT_EQ(engine.consumedUpgrades(), (std::set{UpgradeID::edgeCase, UpgradeID::stackOverflow}));

    engine.state.runesEarned = 0;
    active = engine.activeEffectsAndSources();
    EXPECT_EQ(std::count(active.sources.begin(), active.sources.end(), ImpactSource::runePower()), 0);
}

// The upgrade changes the chain that the class brings along, and the changed effect keeps its
// place at the front of the list.
TEST(EngineStats, MageChainIsModifiedByArcaneEcho) {
    Engine engine = fresh(HeroClass::mage);
    engine.state.run.upgradeLevels = {{UpgradeID::arcaneEcho, 5}};
    const ActiveEffects active = engine.activeEffectsAndSources();
    EXPECT_EQ(active.effects.front(), Effect(trigger::OnHit{}, 1, action::Chain{2, 0.8}));
}

// The constructor repairs saved health: zero or less is filled to the maximum of 60, anything
// above is cut to it, and a value in between such as 12.5 is kept.
TEST(EngineStats, LoadedHealthIsFilledOrClamped) {
    struct Case {
        double saved;
        double expected;
    };
    for (const Case& c : {Case{0, 60}, Case{-5, 60}, Case{1000, 60}, Case{12.5, 12.5}}) {
        // The state must be prepared before the engine exists, because the repair happens during
        // construction; health set afterwards is left alone until a tick looks at it.
        GameState state(HeroClass::warrior, 7);
        state.run.heroHealth = c.saved;
        const Engine engine(state, Rules::standard());
        EXPECT_EQ(engine.state.run.heroHealth, c.expected) << c.saved;
    }
}

// The statement runs in a child process, so the abort does not take the test program down.
// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(EngineStatsDeathTest, InvalidRulesStopConstruction) {
    Rules rules;
    rules.monstersPerWave = 9;
    EXPECT_DEATH(Engine(GameState(HeroClass::warrior, 1), rules), "");
}

// The first level costs 25 gold. At 24.99 the call changes nothing and reports nothing; at exactly
// 25 it takes everything and raises attack by 5 percent.
TEST(EngineStats, ForgeBuysOneLevelWhenTheGoldAllows) {
    Engine engine = fresh();
    engine.state.run.gold = 24.99;
    EXPECT_TRUE(engine.forge().empty());
    EXPECT_EQ(engine.state.run.forgeLevel, 0);
    // The running total comes into being with the first purchase; a refused one must not create it
    // as zero.
    EXPECT_FALSE(engine.state.run.goldSpent.has_value());

    engine.state.run.gold = 25;
    EXPECT_EQ(engine.forge(), (GameEvents{event::Forged{1}}));
    EXPECT_EQ(engine.state.run.gold, 0);
    EXPECT_EQ(engine.state.run.goldSpent, 25);
    EXPECT_EQ(engine.heroAttack(), 6.0 * 1.05);
}

// A tick is silent only while a respawn wait above zero is running. With no wait, or one of 0, the
// next tick has something to report.
TEST(EngineStats, SilentTicksAndBossGate) {
    Engine engine = fresh();
    EXPECT_FALSE(engine.nextTickIsSilent());
    engine.state.run.respawnIn = 0;
    EXPECT_FALSE(engine.nextTickIsSilent());
    engine.state.run.respawnIn = 2;
    EXPECT_TRUE(engine.nextTickIsSilent());
    engine.state.run.stage = 20;
    EXPECT_TRUE(engine.atBossGate());
    // Once the gate has reached the stage, its boss no longer bars the way.
    engine.state.run.bossGate = 20;
    EXPECT_FALSE(engine.atBossGate());
}

TEST(EngineStats, PreferencesAreStoredAsGiven) {
    Engine engine = fresh();
    Preferences preferences;
    preferences.autoChoose = true;
    preferences.autoChooseProfile = AutoChooseProfile::economy;
    // Switching automatic choice on reports nothing by itself; a later tick acts on the stored
    // setting.
    EXPECT_TRUE(engine.setPreferences(preferences).empty());
    EXPECT_EQ(engine.state.preferences, preferences);
}

}  // namespace
}  // namespace kestrovan
