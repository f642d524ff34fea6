/*
 * Builds the class keys once, on the first call, in allCases order; later calls return the same
 * vector.
 */
#include "core/Achievements.h"

namespace kestrovan {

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
