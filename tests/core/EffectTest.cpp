/*
 * Checks effects as plain values, a trigger, a chance and an action, along with the stats and
 * built-in effects of the hero classes. The tests build effects, compare them with ==, and hand a
 * list of active ones to effects(), which returns the class's own effects after matching modifiers
 * have adjusted them. No engine runs and no state passes from one test to the next.
 */
#include "core/ClassStats.h"
#include "core/Effect.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

TEST(Effect, ModifiersAreExactlyTheNineShapingActions) {
    // Nine modifiers and eleven firing actions make twenty cases. The size check below fails when
    // Action gains another case, until that case is sorted into one of the two lists.
    const std::vector<Action> modifiers{
        action::Stat{Stat::critChance, 0.1},
        action::ExecuteRewardMultiplier{2.0},
        action::RarityRolls{2},
        action::ExplosionDepth{3},
        action::LethalSave{0.5},
        action::ClassChain{2, 0.4},
        action::ClassHeal{0.04},
        action::Dodge{},
        action::FirstHitCrit{},
    };
    const std::vector<Action> firing{
        action::Chain{1, 0.6}, action::SplashAll{0.6}, action::Stun{2},     action::Poison{0.1, 5},
        action::Execute{0.3},  action::Explode{0.2},   action::Heal{0.04},  action::Shield{0.1},
        action::DamageAll{3},  action::StunAll{1},     action::Thorns{0.1},
    };
    // Together the two lists name every action case once.
    EXPECT_EQ(modifiers.size() + firing.size(), std::variant_size_v<Action::variant>);
    // The streamed index tells which action broke the expectation, since all of them share one
    // loop.
    for (const Action& a : modifiers) EXPECT_TRUE(a.isModifier()) << a.index();
    for (const Action& a : firing) EXPECT_FALSE(a.isModifier()) << a.index();
}

TEST(Effect, EqualityComparesTriggerChanceAndAction) {
    // The comparisons below each change one part of this effect. StunAll{2} carries the same
    // number as Stun{2}, so it shows that the kind of action counts and not just its value.
    const Effect sure(trigger::OnHit{}, 1.0, action::Stun{2});
    EXPECT_EQ(sure, Effect(trigger::OnHit{}, 1.0, action::Stun{2}));
    EXPECT_NE(sure, Effect(trigger::OnHit{}, 0.5, action::Stun{2}));
    EXPECT_NE(sure, Effect(trigger::OnKill{}, 1.0, action::Stun{2}));
    EXPECT_NE(sure, Effect(trigger::OnHit{}, 1.0, action::Stun{1}));
    EXPECT_NE(sure, Effect(trigger::OnHit{}, 1.0, action::StunAll{2}));
    EXPECT_NE(Effect(trigger::Every{10}, 1.0, action::Heal{0.1}), Effect(trigger::Every{6}, 1.0, action::Heal{0.1}));
}

TEST(EffectDeathTest, EveryNeedsAtLeastOneSecond) {
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so rewording the message breaks this test.
    EXPECT_DEATH(Effect(trigger::Every{0}, 1.0, action::Heal{0.1}), "at least 1 second");
    EXPECT_DEATH(Effect(trigger::Every{-5}, 1.0, action::Heal{0.1}), "at least 1 second");
    // One second is the smallest interval accepted, and it is stored unchanged.
    EXPECT_EQ(std::get<trigger::Every>(Effect(trigger::Every{1}, 1.0, action::Heal{0.1}).trigger).seconds, 1);
}

TEST(HeroClass, StatsOfEveryClass) {
    EXPECT_EQ(stats(HeroClass::warrior), (ClassStats{6.0, 0.8, 60.0, 12.0}));
    EXPECT_EQ(stats(HeroClass::mage), (ClassStats{6.0, 0.8, 45.0, 9.0}));
    EXPECT_EQ(stats(HeroClass::cleric), (ClassStats{5.0, 0.7, 60.0, 12.0}));
    EXPECT_EQ(stats(HeroClass::rogue), (ClassStats{6.0, 0.8, 50.0, 10.0}));
    EXPECT_EQ(stats(HeroClass::bard), (ClassStats{5.5, 0.75, 55.0, 11.0}));
}

// Passive effects here have a chance of 1.0, so the expected lists need to spell out only the
// action.
Effect passiveEffect(Action a) {
    return Effect(trigger::Passive{}, 1.0, std::move(a));
}

TEST(HeroClass, EffectsWithoutModifiers) {
    const std::vector<Effect> none;
    EXPECT_EQ(effects(HeroClass::warrior, none), std::vector{passiveEffect(action::Stat{Stat::damageReduction, 0.2})});
    EXPECT_EQ(effects(HeroClass::mage, none), std::vector{Effect(trigger::OnHit{}, 1.0, action::Chain{1, 0.3})});
    EXPECT_EQ(effects(HeroClass::cleric, none), std::vector{Effect(trigger::Every{1}, 1.0, action::Heal{0.03})});
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas. Order matters too, because vectors compare element by
    // element.
    EXPECT_EQ(effects(HeroClass::rogue, none),
              (std::vector{passiveEffect(action::Stat{Stat::critChance, 0.15}),
                           passiveEffect(action::Stat{Stat::critDamage, 0.5}), passiveEffect(action::FirstHitCrit{})}));
    EXPECT_EQ(effects(HeroClass::bard, none), (std::vector{passiveEffect(action::Stat{Stat::xpPercent, 0.3}),
                                                           passiveEffect(action::Stat{Stat::goldPercent, 0.3}),
                                                           passiveEffect(action::Stat{Stat::lootPercent, 0.3})}));
}

TEST(HeroClass, LastMatchingModifierWinsAndOthersAreIgnored) {
    // Two ClassChain entries compete here: {3, 0.35} comes later and replaces {2, 0.4} entirely.
    // The mage ignores ClassHeal, the cleric ignores ClassChain, and the attack bonus does not
    // appear in any result.
    const std::vector<Effect> active{
        Effect(trigger::OnHit{}, 0.5, action::ClassChain{2, 0.4}),
        passiveEffect(action::ClassHeal{0.1}),
        passiveEffect(action::ClassChain{3, 0.35}),
        passiveEffect(action::Stat{Stat::attackPercent, 1.0}),
    };
    EXPECT_EQ(effects(HeroClass::mage, active), std::vector{Effect(trigger::OnHit{}, 1.0, action::Chain{3, 0.35})});
    EXPECT_EQ(effects(HeroClass::cleric, active), std::vector{Effect(trigger::Every{1}, 1.0, action::Heal{0.1})});
    // With no ClassHeal in the list the cleric keeps the default 0.03, even though another class's
    // modifier is active.
    EXPECT_EQ(effects(HeroClass::cleric, {passiveEffect(action::ClassChain{3, 0.35})}),
              std::vector{Effect(trigger::Every{1}, 1.0, action::Heal{0.03})});
    EXPECT_EQ(effects(HeroClass::warrior, active), effects(HeroClass::warrior, {}));
}

}  // namespace
}  // namespace kestrovan
