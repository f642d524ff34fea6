#pragma once

// The player's colour choice for each recolourable region of one hero class.
// A look may hold any texts; resolving it against the catalogue and the
// player's progress keeps the valid choices and falls back to the class
// default for the rest, and the resolved look becomes the remap the art
// library bakes the hero with.

#include "core/GameState.h"
#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "hibit/ColorRegion.h"
#include "hibit/HeroPalette.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrovan {

// The saved looks: a class's raw name to its choices (region id to colour id).
using Appearance = std::map<std::string, std::map<std::string, std::string>>;

struct HeroLook {
    // Region id to colour id.
    std::map<std::string, std::string> choices;

    // The class defaults.
    static HeroLook defaultFor(HeroClass heroClass);
    // The look saved for the class, or an empty look when it has none.
    static HeroLook saved(const Appearance& appearance, HeroClass heroClass);

    // One entry per region of the class: the choice when it names an unlocked
    // catalogue colour of the region's set (or the region's default itself),
    // else the default. `state` is none before any game exists; colours with
    // an unlock condition are then refused.
    HeroLook resolved(HeroClass heroClass, const GameState* state) const;

    // The resolved look as region letters to ramps.
    ArtRemap remap(HeroClass heroClass, const GameState* state) const;
    // The same for the class's saved look.
    static ArtRemap remap(HeroClass heroClass, const Appearance& appearance, const GameState* state);

    // The colours offered for a region: the region's set in catalogue order,
    // led by the class default when that is of another set. Locked colours
    // are listed too.
    static std::vector<HeroColor> choicesFor(const ColorRegion& region, HeroClass heroClass);

    friend bool operator==(const HeroLook&, const HeroLook&) = default;
};

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::HeroLook> {
    std::size_t operator()(const kestrovan::HeroLook& look) const noexcept {
        std::size_t h = 0;
        for (const auto& [region, color] : look.choices) {
            h = h * 1000003 + std::hash<std::string>{}(region);
            h = h * 31 + std::hash<std::string>{}(color);
        }
        return h;
    }
};
