/*
 * Keeps what upgrades, evolutions and runes do as data and builds a fresh effect list for each
 * request. Upgrades and evolutions sit in two arrays indexed by the enum value, so the order of
 * the rows must match the order in which the identifiers are declared. Each row carries a small
 * function that returns effects, and an evolution that includes its recipe goes back through the
 * upgrade table for that part. Runes have no table: a switch multiplies a fixed step by the level.
 * No mutable state is kept between calls.
 */
#include "core/Catalog.h"

#include <algorithm>
#include <array>

namespace kestrovan {

namespace {

/// A number given by its level-1 and level-5 values, growing in four equal steps.
struct Range {
    double first;
    double last;

    // The 0.25 is one over the four steps between level 1 and level 5, so it is tied to maxLevel
    // being 5. Range{0.08, 0.40} at level 3 gives 2 * 0.32 * 0.25 + 0.08 = 0.24. Nothing is
    // clamped here, and a level outside 1 to 5 would extrapolate, which is why the builders pass
    // the clamped level.
    double at(std::int64_t level) const { return static_cast<double>(level - 1) * (last - first) * 0.25 + first; }
};

// A passive effect never fires, so its chance of 1.0 plays no part in a draw.
Effect passive(Action action) {
    return Effect(trigger::Passive{}, 1.0, std::move(action));
}

using Builder = std::vector<Effect> (*)(std::int64_t level, std::int64_t givenLevel);

// An absent owner marks an upgrade that every class may take. The table takes its length from the
// list of identifiers, not from the rows written, so a new identifier without a row still compiles
// and leaves a null builder in the last place.
struct UpgradeRow {
    std::optional<HeroClass> owner;
    UpgradeTag tag;
    /// Builds the effects from the clamped level and the level as given.
    Builder effects;
};

constexpr auto shared = std::nullopt;
using enum UpgradeTag;

// Indexed by UpgradeID in declaration order.
const std::array<UpgradeRow, allCases<UpgradeID>().size()> upgradeTable{{
    // overclock
    {shared, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::attackPercent, Range{0.08, 0.40}.at(l)})};
     }},
    // redundancy
    {shared, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::healthPercent, Range{0.10, 0.50}.at(l)})};
     }},
    // edgeCase
    {shared, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::critChance, Range{0.03, 0.15}.at(l)})};
     }},
    // criticalPath
    {shared, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::critDamage, Range{0.15, 0.75}.at(l)})};
     }},
    // cacheHit
    {shared, economy,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::xpPercent, Range{0.08, 0.40}.at(l)})};
     }},
    // billableHours
    {shared, economy,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::goldPercent, Range{0.08, 0.40}.at(l)})};
     }},
    // garbageCollector
    {shared, economy,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::lootPercent, Range{0.10, 0.50}.at(l)})};
     }},
    // stackOverflow
    {shared, attack,
     [](std::int64_t l, std::int64_t) {
         // Here the level raises the chance and the hit stays fixed at one further monster for 0.6
         // of the damage; level 3 gives a chance of 0.20. In cleave below it is the other way
         // round.
         return std::vector{Effect(trigger::OnHit{}, Range{0.12, 0.28}.at(l), action::Chain{1, 0.6})};
     }},
    // breakpoint
    {shared, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHit{}, Range{0.06, 0.18}.at(l), action::Stun{2})};
     }},
    // memoryLeak
    {shared, attack,
     [](std::int64_t l, std::int64_t) {
         // The level scales the strength while the duration stays at 5 seconds. Level 2 gives 0.15
         // of the hero's attack per second, or 0.75 over the full duration.
         return std::vector{Effect(trigger::OnHit{}, 1.0, action::Poison{Range{0.10, 0.30}.at(l), 5})};
     }},
    // hotfix
    {shared, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::Every{10}, 1.0, action::Heal{Range{0.04, 0.12}.at(l)})};
     }},
    // firewall
    {shared, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::WaveStart{}, 1.0, action::Shield{Range{0.06, 0.22}.at(l)})};
     }},
    // cleave
    {HeroClass::warrior, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHit{}, 1.0, action::Chain{1, Range{0.4, 0.8}.at(l)})};
     }},
    // ironSkin
    {HeroClass::warrior, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::damageReduction, Range{0.05, 0.25}.at(l)})};
     }},
    // retaliate
    {HeroClass::warrior, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHurt{}, 1.0, action::Thorns{Range{0.1, 0.5}.at(l)})};
     }},
    // fireball
    {HeroClass::mage, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnKill{}, 1.0, action::Explode{Range{0.2, 0.6}.at(l)})};
     }},
    // frostNova: the period is a table by level, not a linear range.
    {HeroClass::mage, defense,
     [](std::int64_t l, std::int64_t) {
         // The array length follows maxLevel. If maxLevel grew without new entries here, the
         // missing ones would be 0, and the Effect constructor stops the program on a period below
         // 1 second.
         constexpr std::array<std::int64_t, Catalog::maxLevel> seconds{12, 10, 9, 7, 6};
         // The clamped level keeps the index within 0 to 4: level 1 reads 12 seconds, level 5
         // reads 6.
         return std::vector{Effect(trigger::Every{seconds[static_cast<std::size_t>(l - 1)]}, 1.0, action::StunAll{1})};
     }},
    // arcaneEcho: the second target comes at level 5, tested on the level as given.
    {HeroClass::mage, attack,
     [](std::int64_t l, std::int64_t given) {
         // Since the clamp tops out at 5, the level as given and the clamped one agree on this
         // test: 4 gives one target, while 5 and 7 both give two.
         const std::int64_t targets = given >= 5 ? 2 : 1;
         // This does nothing by itself. The mage's class passive looks for it and takes over these
         // numbers in place of its own single target and 0.3 fraction.
         return std::vector{passive(action::ClassChain{targets, Range{0.5, 0.8}.at(l)})};
     }},
    // smite
    {HeroClass::cleric, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::Every{6}, 1.0, action::DamageAll{Range{0.3, 0.9}.at(l)})};
     }},
    // sanctuary
    {HeroClass::cleric, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::WaveStart{}, 1.0, action::Shield{Range{0.08, 0.30}.at(l)})};
     }},
    // renew
    {HeroClass::cleric, defense,
     [](std::int64_t l, std::int64_t) {
         // Read by the cleric's class passive, whose heal per second rises from 0.03 of maximum
         // health to 0.035 at level 1 and 0.055 at level 5.
         return std::vector{passive(action::ClassHeal{Range{0.035, 0.055}.at(l)})};
     }},
    // backstab
    {HeroClass::rogue, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHit{}, 1.0, action::Execute{Range{0.1, 0.3}.at(l)})};
     }},
    // evasion
    {HeroClass::rogue, defense,
     [](std::int64_t l, std::int64_t) {
         // The chance is the payload here: it is added to the hero's dodge chance, which
         // Engine::statsFrom caps at 0.75.
         return std::vector{Effect(trigger::OnHurt{}, Range{0.04, 0.20}.at(l), action::Dodge{})};
     }},
    // poisonedBlade
    {HeroClass::rogue, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHit{}, 1.0, action::Poison{Range{0.08, 0.40}.at(l), 5})};
     }},
    // songOfFortune
    {HeroClass::bard, economy,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::goldPercent, Range{0.1, 0.5}.at(l)}),
                            passive(action::Stat{Stat::lootPercent, Range{0.1, 0.5}.at(l)})};
     }},
    // battleHymn
    {HeroClass::bard, attack,
     [](std::int64_t l, std::int64_t) {
         return std::vector{passive(action::Stat{Stat::attackPercent, Range{0.06, 0.30}.at(l)}),
                            passive(action::Stat{Stat::healthPercent, Range{0.06, 0.30}.at(l)})};
     }},
    // lullaby
    {HeroClass::bard, defense,
     [](std::int64_t l, std::int64_t) {
         return std::vector{Effect(trigger::OnHit{}, Range{0.08, 0.24}.at(l), action::Stun{2})};
     }},
}};

// The recipe pair serves two purposes: it is what recipe() returns and where the inherited effects
// come from. Engine::consumedUpgrades drops both upgrades from the active effects once the
// evolution is taken, so whatever should survive of them has to come from this row.
struct EvolutionRow {
    UpgradeID first;
    UpgradeID second;
    /// Whether the two recipe upgrades' top-level effects come before the extras.
    bool includesRecipe;
    // Takes no level, because an evolution has none.
    std::vector<Effect> (*extras)();
};

// Indexed by EvolutionID in declaration order.
const std::array<EvolutionRow, allCases<EvolutionID>().size()> evolutionTable{{
    // raceCondition
    {UpgradeID::stackOverflow, UpgradeID::edgeCase, true,
     [] { return std::vector{Effect(trigger::OnCrit{}, 1.0, action::SplashAll{0.6})}; }},
    // kernelPanic
    {UpgradeID::retaliate, UpgradeID::firewall, true,
     [] { return std::vector{Effect(trigger::OnShieldBroken{}, 1.0, action::DamageAll{3.0})}; }},
    // forkBomb
    {UpgradeID::fireball, UpgradeID::stackOverflow, true,
     [] { return std::vector{passive(action::ExplosionDepth{3})}; }},
    // rollback
    {UpgradeID::renew, UpgradeID::hotfix, true, [] { return std::vector{passive(action::LethalSave{0.5})}; }},
    // zeroDay: only its own list.
    {UpgradeID::backstab, UpgradeID::edgeCase, false,
     [] {
         // With the recipe left out, this list has to stand in for it: the critical chance equals
         // edgeCase at level 5, and the execute threshold of 0.6 is twice what backstab reaches at
         // level 5.
         return std::vector{passive(action::Stat{Stat::critChance, 0.15}),
                            Effect(trigger::OnHit{}, 1.0, action::Execute{0.6}),
                            passive(action::ExecuteRewardMultiplier{2.0})};
     }},
    // viralLoop
    {UpgradeID::songOfFortune, UpgradeID::garbageCollector, true,
     [] { return std::vector{passive(action::RarityRolls{2})}; }},
}};

// The checked access throws std::out_of_range for a value beyond the table instead of reading past
// its end.
const UpgradeRow& row(UpgradeID id) {
    return upgradeTable.at(static_cast<std::size_t>(id));
}
const EvolutionRow& row(EvolutionID id) {
    return evolutionTable.at(static_cast<std::size_t>(id));
}

}  // namespace

namespace Catalog {

std::optional<HeroClass> owner(UpgradeID id) {
    return row(id).owner;
}

UpgradeTag tag(UpgradeID id) {
    return row(id).tag;
}

// The row receives both levels. A level of 0 or below is raised to 1 and still yields effects,
// unlike a rune's, so a caller that wants nothing for an upgrade not taken has to skip the call.
std::vector<Effect> effects(UpgradeID id, std::int64_t level) {
    return row(id).effects(std::clamp<std::int64_t>(level, 1, maxLevel), level);
}

std::vector<Effect> effects(EvolutionID id) {
    const EvolutionRow& evolution = row(id);
    std::vector<Effect> out;
    if (evolution.includesRecipe) {
        for (UpgradeID upgrade : {evolution.first, evolution.second}) {
            // The recipe upgrades count at the top level, whatever level the run had reached in
            // them.
            auto part = effects(upgrade, maxLevel);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    // The extras come last. For rollback the list is renew's class heal of 0.055, hotfix's heal of
    // 0.12 every 10 seconds, then the lethal save of 0.5.
    auto extras = evolution.extras();
    out.insert(out.end(), extras.begin(), extras.end());
    return out;
}

std::pair<UpgradeID, UpgradeID> recipe(EvolutionID id) {
    const EvolutionRow& evolution = row(id);
    return {evolution.first, evolution.second};
}

}  // namespace Catalog

// Rune strength grows in a straight line with no upper clamp: might at level 10 adds 0.04 * 10 =
// 0.4 to the attack bonus.
std::vector<Effect> effects(RuneID id, std::int64_t level) {
    if (level <= 0) return {};
    const double l = static_cast<double>(level);
    switch (id) {
        case RuneID::might:
            return {passive(action::Stat{Stat::attackPercent, 0.04 * l})};
        case RuneID::vigor:
            return {passive(action::Stat{Stat::healthPercent, 0.04 * l})};
        case RuneID::insight:
            return {passive(action::Stat{Stat::xpPercent, 0.03 * l}),
                    passive(action::Stat{Stat::goldPercent, 0.03 * l})};
        case RuneID::fortune:
            return {passive(action::Stat{Stat::lootPercent, 0.05 * l})};
    }
    // Reached when the value matches no case above.
    return {};
}

}  // namespace kestrovan
