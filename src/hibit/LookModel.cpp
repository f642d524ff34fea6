#include "hibit/LookModel.h"

namespace kestrovan::LookModel {

HeroLook sampleLook(HeroClass heroClass) {
    const HeroLook defaults = HeroLook::defaultFor(heroClass);
    HeroLook look = defaults;
    for (const ColorRegion& region : Regions::of(heroClass)) {
        const auto found = defaults.choices.find(region.id);
        for (const HeroColor& color : HeroLook::choicesFor(region, heroClass)) {
            if (color.isUnlocked(nullptr) && (found == defaults.choices.end() || color.id != found->second)) {
                look.choices[region.id] = color.id;
                break;
            }
        }
    }
    return look;
}

}  // namespace kestrovan::LookModel
