#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The goal number an achievement's text shows, or absent when it has none.
std::optional<std::int64_t> achievementTarget(AchievementID id);

/// The grimoire keys of the classes, "class-" + raw value, in class order.
const std::vector<std::string>& classKeys();

/// Whether the game state meets the achievement's condition.
inline bool isMet(const GameState& state, AchievementID id) {
    switch (id) {
        case AchievementID::helloWorld:
            return state.bossesDefeatedTotal > 0;
        case AchievementID::bugBash:
            return state.totalKills >= 1000;
        case AchievementID::zeroBugs:
            return state.totalKills >= 10000;
        case AchievementID::legendaryCommit:
            return state.legendaryFound;
        case AchievementID::halfCoverage:
            return state.itemsDiscovered >= 36;
        case AchievementID::fullCoverage:
            return state.itemsDiscovered >= 72;
        case AchievementID::refactor:
            return !state.run.evolutions.empty();
        case AchievementID::fullStack:
            return std::all_of(classKeys().begin(), classKeys().end(),
                               [&state](const std::string& key) { return state.grimoire.contains(key); });
        case AchievementID::freshInstall:
            return state.rebirths > 0;
        case AchievementID::deepDive:
            return state.run.maxStage >= 40;
    }
    return false;
}

}  // namespace kestrovan
