#pragma once

// The forest: a canopy of round crowns that sinks low and thin in two
// clearings under the sun spans, eight pines standing out of it, motes in the
// open sky; a soil strip with grass, stones and rare mushrooms; twelve
// fireflies glowing in turn over the lower canopy.

#include "backdrop/Backdrop.h"

#include <array>
#include <vector>

namespace kestrovan {

class ForestArt final : public Backdrop {
public:
    struct Crown {
        int x = 0;
        int r = 0;
        double cy = 0;
    };
    struct Pine {
        int x = 0;
        int top = 0;
        int half = 0;
    };

    static constexpr std::array<Pine, 8> pines{
        {{8, 16, 6}, {66, 13, 7}, {77, 18, 5}, {97, 17, 5}, {118, 10, 8}, {128, 16, 5}, {146, 12, 7}, {212, 15, 6}}};

    ForestArt() : Backdrop(Land::forest, {3, 9, 0}) {}

    // One crown every 5 columns from -4 to 221, in order of x.
    static const std::vector<Crown>& crowns();
    // The widening tiers of a pine: the half-width d rows below its tip,
    // before the pine's own limit.
    static int tierWidth(int d);
    // The pine's half-width on row y (from its tip to row 35), or none above or below.
    static int halfWidth(const Pine& pine, int y);
    static bool inCrown(const Crown& crown, int column, int row);

    raster::ImageRef far(const LandPalette& palette) const override;
    raster::ImageRef ground(const LandPalette& palette) const override;
    const SkyArt::Mask* mask() const override;
    std::vector<MotionTrack> tracks(const LandPalette& palette) const override;
};

}  // namespace kestrovan
