#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Effect.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The hero's derived numbers of one moment.
struct HeroStats {
    /// Damage of one plain hero hit.
    double attack = 0;
    double maxHealth = 0;
    /// Chance (at most 1) that a main hit is critical.
    double critChance = 0;
    double critMultiplier = 1;
    /// Factor on damage the hero takes (at least 0.25).
    double damageTakenMultiplier = 1;
    double xpMultiplier = 1;
    double goldMultiplier = 1;
    /// Factor on the item drop chance.
    double lootMultiplier = 1;
    /// Chance in [0, 0.75] that a monster blow misses the hero.
    double dodgeChance = 0;
    /// The first hero hit on each monster is always critical.
    bool firstHitCrit = false;
    /// Factor on the rewards of a monster killed by an execute.
    double executeRewardMultiplier = 1;
    /// Rarity rolls handed to each item drop.
    std::int64_t rarityRolls = 1;
    /// How many links a chain of on-kill explosions may have.
    std::int64_t explosionDepth = 1;
    /// Fraction of max health the hero is restored to when it would fall; absent: none.
    std::optional<double> lethalSave;

    bool operator==(const HeroStats&) const = default;
};

/// What a list of effects contributes to the hero numbers, gathered in list order so that
/// every sum is added up in the same order each time.
struct EffectSums {
    /// Sum of the passive `stat` values per stat, indexed by the stat's declaration order.
    std::array<double, 8> totals{};
    double dodge = 0;
    double executeRewardMultiplier = 1;
    std::int64_t rarityRolls = 1;
    std::int64_t explosionDepth = 1;
    std::optional<double> lethalSave;
    bool firstHitCrit = false;

    double total(Stat stat) const { return totals[static_cast<std::size_t>(stat)]; }

    static EffectSums of(const std::vector<Effect>& effects);

    bool operator==(const EffectSums&) const = default;
};

}  // namespace kestrovan
