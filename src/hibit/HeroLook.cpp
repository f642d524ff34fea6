/*
 * Turns a player's stored colour choices into the remap used for the art. A saved look is taken as
 * stored, resolved against the class's regions and defaults, and only then translated from region
 * ids to material letters and colour ramps. Choices are checked while resolving, not when read.
 */
#include "hibit/HeroLook.h"

namespace kestrovan {

namespace {

// A resolved look as a remap; it checks nothing beyond the colour's existence.
ArtRemap resolvedRemap(const HeroLook& look, HeroClass heroClass) {
    ArtRemap remap;
    for (const ColorRegion& region : Regions::of(heroClass)) {
        const auto chosen = look.choices.find(region.id);
        if (chosen == look.choices.end()) {
            // A region without a choice adds no entry for its letter.
            continue;
        }
        if (const HeroColor* color = HeroPalette::color(chosen->second)) {
            remap[region.letter] = color->ramp;
        }
    }
    return remap;
}

}  // namespace

HeroLook HeroLook::defaultFor(HeroClass heroClass) {
    return HeroLook{HeroPalette::defaults(heroClass)};
}

HeroLook HeroLook::saved(const Appearance& appearance, HeroClass heroClass) {
    const auto found = appearance.find(std::string(rawValue(heroClass)));
    // No entry gives an empty look, which resolves to the class's defaults.
    return found == appearance.end() ? HeroLook{} : HeroLook{found->second};
}

HeroLook HeroLook::resolved(HeroClass heroClass, const GameState* state) const {
    const std::map<std::string, std::string> defaults = HeroPalette::defaults(heroClass);
    HeroLook result;
    for (const ColorRegion& region : Regions::of(heroClass)) {
        const auto fallback = defaults.find(region.id);
        const auto chosen = choices.find(region.id);
        if (chosen != choices.end()) {
            const HeroColor* color = HeroPalette::color(chosen->second);
            const bool isDefault = fallback != defaults.end() && fallback->second == chosen->second;
            // The colour must exist, be unlocked and belong to the region's set; the region's own
            // default is excused from the set check but not from the unlock check.
            if (color != nullptr && (color->set == region.set || isDefault) && color->isUnlocked(state)) {
                result.choices[region.id] = chosen->second;
                continue;
            }
        }
        // The default is taken without a check. With none, the region is left out; ids that are
        // not regions of the class drop out too, as the loop does not visit them.
        if (fallback != defaults.end()) {
            result.choices[region.id] = fallback->second;
        }
    }
    return result;
}

ArtRemap HeroLook::remap(HeroClass heroClass, const GameState* state) const {
    return resolvedRemap(resolved(heroClass, state), heroClass);
}

ArtRemap HeroLook::remap(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    return saved(appearance, heroClass).remap(heroClass, state);
}

std::vector<HeroColor> HeroLook::choicesFor(const ColorRegion& region, HeroClass heroClass) {
    std::vector<HeroColor> offered = HeroPalette::colors(region.set);
    const std::map<std::string, std::string> defaults = HeroPalette::defaults(heroClass);
    if (const auto fallback = defaults.find(region.id); fallback != defaults.end()) {
        const HeroColor* color = HeroPalette::color(fallback->second);
        // resolved() accepts a default from another set, so it is offered as well, placed first.
        // Unlocking is not looked at here.
        if (color != nullptr && color->set != region.set) {
            offered.insert(offered.begin(), *color);
        }
    }
    return offered;
}

}  // namespace kestrovan
