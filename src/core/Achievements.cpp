#include "core/Achievements.h"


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

}  // namespace kestrovan
