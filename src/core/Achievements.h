#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The goal number of an achievement that counts up to one (and its text shows), or absent.
constexpr std::optional<std::int64_t> achievementTarget(AchievementID id) {
    switch (id) {
        case AchievementID::bugBash:
            return 1000;
        case AchievementID::zeroBugs:
            return 10000;
        case AchievementID::halfCoverage:
            return 36;
        case AchievementID::fullCoverage:
            return 72;
        case AchievementID::deepDive:
            return 40;
        default:
            return std::nullopt;
    }
}

/// The grimoire keys of the classes, "class-" + raw value, in class order.
const std::vector<std::string>& classKeys();

/// Whether the game state meets the achievement's condition.
inline bool isMet(const GameState& state, AchievementID id) {
    const auto reached = [id](std::int64_t count) { return count >= *achievementTarget(id); };
    switch (id) {
        case AchievementID::helloWorld:
            return state.bossesDefeatedTotal > 0;
        case AchievementID::bugBash:
            return reached(state.totalKills);
        case AchievementID::zeroBugs:
            return reached(state.totalKills);
        case AchievementID::legendaryCommit:
            return state.legendaryFound;
        case AchievementID::halfCoverage:
            return reached(state.itemsDiscovered);
        case AchievementID::fullCoverage:
            return reached(state.itemsDiscovered);
        case AchievementID::refactor:
            return !state.run.evolutions.empty();
        case AchievementID::fullStack:
            return std::all_of(classKeys().begin(), classKeys().end(),
                               [&state](const std::string& key) { return state.grimoire.contains(key); });
        case AchievementID::freshInstall:
            return state.rebirths > 0;
        case AchievementID::deepDive:
            return reached(state.run.maxStage);
    }
    return false;
}

}  // namespace kestrovan
