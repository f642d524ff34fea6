#pragma once

#include <cstdint>
#include <optional>

#include "core/Identifiers.h"
#include "core/Rules.h"

namespace kestrovan {

/// How a spirit strikes beside the hero.
struct SpiritAttack {
    /// The spirit strikes on every `period`-th active second, counting from its first.
    std::int64_t period = 1;
    /// Damage of one hit as a share of the hero's attack.
    double fraction = 0;
    /// Extra targets behind the first: one strike hits up to hops + 1 monsters.
    std::int64_t hops = 0;

    bool operator==(const SpiritAttack&) const = default;
};

/// The attack of a spirit under `rules`, or absent for a spirit that does not strike.
std::optional<SpiritAttack> spiritAttack(const Rules& rules, SpiritID spirit);

}  // namespace kestrovan
