/*
 * Folds a list of effects into one set of totals, in two walks over the same list. The first adds
 * up passive stats; the second gathers dodge and the passive modifiers, each with its own rule for
 * combining duplicates.
 */
#include "core/HeroStats.h"

#include <algorithm>

namespace kestrovan {

EffectSums EffectSums::of(const std::vector<Effect>& effects) {
    EffectSums sums;
    // Passive stat sums.
    for (const Effect& effect : effects) {
        if (!std::holds_alternative<trigger::Passive>(effect.trigger)) {
            continue;
        }
        if (const auto* stat = std::get_if<action::Stat>(&effect.action)) {
            // The stat's numeric value is the index and is not checked, so `totals` needs an
            // element for every Stat.
            sums.totals[static_cast<std::size_t>(stat->stat)] += stat->value;
        }
    }
    // The second walk settles dodge and the passive modifiers.
    for (const Effect& effect : effects) {
        // Dodge is settled before the passive filter because it counts only with an OnHurt
        // trigger, which that filter would drop. Chances add up without a cap here: 0.5 and 0.4
        // give 0.9.
        if (std::holds_alternative<action::Dodge>(effect.action)) {
            if (std::holds_alternative<trigger::OnHurt>(effect.trigger)) {
                sums.dodge += effect.chance;
            }
            continue;
        }
        if (!std::holds_alternative<trigger::Passive>(effect.trigger)) {
            continue;
        }
        if (const auto* factor = std::get_if<action::ExecuteRewardMultiplier>(&effect.action)) {
            // Multipliers compound, so 2 and 1.5 give 3, whereas rolls and depth below keep the
            // largest value: 2 and 3 give 3, and never less than the starting 1.
            sums.executeRewardMultiplier *= factor->multiplier;
        } else if (const auto* rolls = std::get_if<action::RarityRolls>(&effect.action)) {
            sums.rarityRolls = std::max(sums.rarityRolls, rolls->rolls);
        } else if (const auto* depth = std::get_if<action::ExplosionDepth>(&effect.action)) {
            sums.explosionDepth = std::max(sums.explosionDepth, depth->depth);
        } else if (const auto* save = std::get_if<action::LethalSave>(&effect.action)) {
            // The first save is taken whatever its fraction; later ones replace it only when
            // larger, so 0.3 then 0.5 leaves 0.5.
            if (!sums.lethalSave || save->fraction > *sums.lethalSave) {
                sums.lethalSave = save->fraction;
            }
        } else if (std::holds_alternative<action::FirstHitCrit>(effect.action)) {
            sums.firstHitCrit = true;
        }
    }
    return sums;
}

}  // namespace kestrovan
