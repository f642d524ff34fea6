#include "core/Achievements.h"

#include <algorithm>

namespace kestrovan {

std::optional<std::int64_t> achievementTarget(AchievementID id) {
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

const std::vector<std::string>& classKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> result;
        for (HeroClass heroClass : allCases<HeroClass>()) {
            result.push_back("class-" + std::string(rawValue(heroClass)));
        }
        return result;
    }();
    return keys;
}

bool isMet(const GameState& state, AchievementID id) {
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
