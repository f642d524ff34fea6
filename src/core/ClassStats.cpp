/*
 * Gives each hero class its base numbers from a constant table and builds its class passive on
 * request. The passive depends on modifiers among the run's other effects, so
 * Engine::activeEffectsAndSources collects those first and then places the passive in front of
 * them.
 */
#include "core/ClassStats.h"

#include <array>

namespace kestrovan {

namespace {

// Indexed by HeroClass in declaration order: warrior, mage, cleric, rogue, bard.
constexpr std::array<ClassStats, allCases<HeroClass>().size()> classStatsTable{{
    {6.0, 0.8, 60.0, 12.0},
    {6.0, 0.8, 45.0, 9.0},
    {5.0, 0.7, 60.0, 12.0},
    {6.0, 0.8, 50.0, 10.0},
    {5.5, 0.75, 55.0, 11.0},
}};

}  // namespace

ClassStats stats(HeroClass heroClass) {
    // A value beyond the table throws std::out_of_range.
    return classStatsTable.at(static_cast<std::size_t>(heroClass));
}

std::vector<Effect> effects(HeroClass heroClass, const std::vector<Effect>& modifiedBy) {
    const auto passive = [](Action action) { return Effect(trigger::Passive{}, 1.0, std::move(action)); };
    switch (heroClass) {
        case HeroClass::warrior:
            return {passive(action::Stat{Stat::damageReduction, 0.2})};
        case HeroClass::mage: {
            // Without a modifier the chain reaches one further monster for 0.3 of the hit. Each
            // modifier found overwrites the one before, so several do not add up.
            action::Chain chain{1, 0.3};
            for (const Effect& effect : modifiedBy) {
                if (const auto* modifier = std::get_if<action::ClassChain>(&effect.action)) {
                    chain = {modifier->targets, modifier->fraction};
                }
            }
            return {Effect(trigger::OnHit{}, 1.0, chain)};
        }
        case HeroClass::cleric: {
            // The same rule holds here: 0.03 of maximum health each second unless a modifier
            // replaces it.
            action::Heal heal{0.03};
            for (const Effect& effect : modifiedBy) {
                if (const auto* modifier = std::get_if<action::ClassHeal>(&effect.action)) {
                    heal = {modifier->fraction};
                }
            }
            return {Effect(trigger::Every{1}, 1.0, heal)};
        }
        case HeroClass::rogue:
            return {passive(action::Stat{Stat::critChance, 0.15}), passive(action::Stat{Stat::critDamage, 0.5}),
                    passive(action::FirstHitCrit{})};
        case HeroClass::bard:
            return {passive(action::Stat{Stat::xpPercent, 0.3}), passive(action::Stat{Stat::goldPercent, 0.3}),
                    passive(action::Stat{Stat::lootPercent, 0.3})};
    }
    return {};
}

}  // namespace kestrovan
