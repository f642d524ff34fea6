#pragma once

// The fixed colour tables of the pixel art: named ramps, the material letters
// of art rows, flat characters with their glow and outline colours, effect
// characters with their glow colours, and the characters an art row may hold.
// Each table is built on first use (safely from any thread) and never changes.

#include "hibit/RGBA.h"
#include "hibit/Ramp.h"

#include <map>
#include <set>
#include <string>

namespace kestrovan {

struct Ramps {
    Ramps() = delete;

    // Every ramp by name (47). The one-letter names are the material letters.
    static const std::map<std::string, Ramp>& named();
    // The ramps of the 18 material letters; a letter's lower-case form selects
    // the same ramp in shadow.
    static const std::map<char, Ramp>& materials();
    // Characters drawn in one colour without shading (14).
    static const std::map<char, RGBA>& flat();
    // The glow colour of a flat character; one without an entry does not glow (11).
    static const std::map<char, RGBA>& flatGlow();
    // The outline colour next to a flat character (14).
    static const std::map<char, RGBA>& flatOutline();
    // Effect characters: their own colour in every mode, never outlined (16).
    static const std::map<char, RGBA>& fx();
    // The glow colour of an effect character (14).
    static const std::map<char, RGBA>& fxGlow();
    // Every character an art row may hold: ".", flat, effect, the material
    // letters and their lower-case forms (67).
    static const std::set<char>& knownKeys();

    // The outline next to a solid character with neither a ramp nor a flat outline.
    static RGBA defaultOutline();

    // The margin a glow image has beyond the baked image on every side.
    static constexpr int glowPadding = 4;
};

}  // namespace kestrovan
