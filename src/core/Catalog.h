#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/Effect.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The fixed tables of what every level-up upgrade and every evolution does.
namespace Catalog {

/// The highest level of every upgrade.
inline constexpr std::int64_t maxLevel = 5;

/// The one class that may take the upgrade, or absent for a shared upgrade.
std::optional<HeroClass> owner(UpgradeID id);

/// The category automatic choosing ranks the upgrade by.
UpgradeTag tag(UpgradeID id);

/// The upgrade's effects at `level`, clamped to 1...maxLevel first.
std::vector<Effect> effects(UpgradeID id, std::int64_t level);

/// The evolution's effects: its recipe upgrades at the top level, then its own.
std::vector<Effect> effects(EvolutionID id);

/// The two upgrades that unlock the evolution, in order.
std::pair<UpgradeID, UpgradeID> recipe(EvolutionID id);

}  // namespace Catalog

/// The passive effects of a rune at `level`; none at level 0 or below.
std::vector<Effect> effects(RuneID id, std::int64_t level);

}  // namespace kestrovan
