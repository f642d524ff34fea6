#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The goal number an achievement's text shows, or absent when it has none.
std::optional<std::int64_t> achievementTarget(AchievementID id);

/// Whether the game state meets the achievement's condition.
bool isMet(const GameState& state, AchievementID id);

/// The grimoire keys of the classes, "class-" + raw value, in class order.
const std::vector<std::string>& classKeys();

}  // namespace kestrovan
