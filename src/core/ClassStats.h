#pragma once

#include <vector>

#include "core/Effect.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// A hero class's base numbers: attack and maximum health at level 1 and their growth per level.
struct ClassStats {
    double attackBase = 0;
    double attackPerLevel = 0;
    double healthBase = 0;
    double healthPerLevel = 0;

    bool operator==(const ClassStats&) const = default;
};

/// The fixed base numbers of a class.
ClassStats stats(HeroClass heroClass);

/// The class passive. `modifiedBy` is the run's other active effects: the last `classChain` in it
/// replaces the mage's chain numbers and the last `classHeal` the cleric's heal fraction; the other
/// classes ignore it.
std::vector<Effect> effects(HeroClass heroClass, const std::vector<Effect>& modifiedBy);

}  // namespace kestrovan
