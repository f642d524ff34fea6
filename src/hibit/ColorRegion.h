#pragma once

// The parts of a hero the player may recolour. Each class has a short fixed
// list of regions; a region is one material letter of the class's art and
// belongs to a colour set that decides which catalogue colours fit it.

#include "core/Identifiers.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

enum class ColorSet { cloth, metal, hair, skin };

inline constexpr std::array<ColorSet, 4> allColorSets{ColorSet::cloth, ColorSet::metal, ColorSet::hair, ColorSet::skin};

std::string_view rawValue(ColorSet set);
// The set of exactly that name ("cloth", "metal", "hair", "skin"), or none.
std::optional<ColorSet> colorSetFromRaw(std::string_view raw);

struct ColorRegion {
    // Unique within a class; the look screen labels it "ui.look.region.<id>".
    std::string id;
    // The material letter of the art the region recolours.
    char letter = 0;
    ColorSet set = ColorSet::cloth;

    friend bool operator==(const ColorRegion&, const ColorRegion&) = default;
};

struct Regions {
    Regions() = delete;

    // The regions of a class in their fixed order: the class's own, then trim
    // and skin (with hair between them for the mage and the bard).
    static const std::vector<ColorRegion>& of(HeroClass heroClass);
};

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::ColorRegion> {
    std::size_t operator()(const kestrovan::ColorRegion& region) const noexcept {
        std::size_t h = std::hash<std::string>{}(region.id);
        h = h * 31 + static_cast<unsigned char>(region.letter);
        return h * 31 + std::hash<std::string_view>{}(kestrovan::rawValue(region.set));
    }
};
