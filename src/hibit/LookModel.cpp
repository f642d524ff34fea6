/*
 * Builds a hero look from the default palette and region list of a class, giving a free
 * non-default colour wherever a region has one.
 */
#include "hibit/LookModel.h"

namespace kestrovan::LookModel {

HeroLook sampleLook(HeroClass heroClass) {
    const auto defaults = HeroPalette::defaults(heroClass);
    HeroLook look;
    const auto& regions = Regions::of(heroClass);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const ColorRegion& region = regions[i];
        const auto found = defaults.find(region.id);
        std::vector<std::string> candidates;
        for (const HeroColor& color : HeroLook::choicesFor(region, heroClass)) {
            // A region without a default takes every free colour; testing for the end first keeps
            // found from being dereferenced there.
            if (!color.unlock && (found == defaults.end() || color.id != found->second)) {
                candidates.push_back(color.id);
            }
        }
        // Regions pick at different strides so neighbouring regions rarely share a colour.
        if (!candidates.empty()) {
            // With five candidates, regions 0, 1 and 2 take places 1, 3 and 5 % 5 = 0.
            look.choices[region.id] = candidates[(2 * i + 1) % candidates.size()];
        } else if (found != defaults.end()) {
            look.choices[region.id] = found->second;
        }
    }
    return look;
}

}  // namespace kestrovan::LookModel
