#pragma once

// The dungeon, the land without a sky: a brick wall over a vertical gradient,
// four stone pillars with torch brackets, a heavy darkness over the upper wall
// and a few rune sparks; a floor of flagstones with seams; four torch flames
// with their flickering glow.

#include "backdrop/Backdrop.h"

#include <array>
#include <string_view>
#include <vector>

namespace kestrovan {

class DungeonArt final : public Backdrop {
public:
    static constexpr std::array<int, 4> torchX{36, 90, 134, 172};
    static constexpr std::string_view mortarDark = "#040308";
    static constexpr std::string_view bracket = "#120e18";
    static constexpr std::array<std::array<std::string_view, 4>, 3> flames{{
        {".F.", "FFf", "fFh", ".f."},
        {"F..", "fFf", "hFf", ".f."},
        {"..F", "fFF", "fFh", ".f."},
    }};
    static constexpr std::array<double, 3> glowStrength{1.0, 0.82, 0.92};

    DungeonArt() : Backdrop(Land::dungeon, {3, 9, 0}) {}

    // The wall colour of a row from the palette's four sky colours.
    static RGBA wallRow(const std::vector<RGBA>& sky, int y);
    // The opacity of the darkness over row y.
    static double darkness(int y);

    raster::ImageRef far(const LandPalette& palette) const override;
    raster::ImageRef ground(const LandPalette& palette) const override;
    const SkyArt::Mask* mask() const override { return nullptr; }
    // The same four torches for every palette.
    std::vector<MotionTrack> tracks(const LandPalette& palette) const override;
};

}  // namespace kestrovan
