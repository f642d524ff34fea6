#pragma once

// The backdrop of a land: from one land palette it draws a 220 x 39 far layer
// (transparent where the sky shows), a 220 x 6 ground strip and the land's
// motion tracks; it also gives the skyline mask that hides the sun and moon,
// and the arc profile of how high they ride over this land. A backdrop holds
// no mutable state and draws only from its palette and fixed seeds.

#include "backdrop/LandArt.h"
#include "backdrop/LandPalettes.h"
#include "backdrop/MotionTrack.h"
#include "core/Identifiers.h"
#include "raster/Image.h"
#include "sky/SkyArc.h"
#include "sky/SkyArt.h"
#include "sky/StaticArt.h"

#include <functional>
#include <vector>

namespace kestrovan {

// Whether a land's colours follow the sky keys through the day or stay fixed.
enum class LandLighting { cycle, fixed };
// Fixed for the dungeon, cycle for every other land.
LandLighting lighting(Land land);

class Backdrop {
public:
    Backdrop(Land land, SkyArc::Profile arc) : land_(land), arc_(arc) {}
    virtual ~Backdrop() = default;

    Land land() const { return land_; }
    const SkyArc::Profile& arc() const { return arc_; }

    // None when the image cannot be made.
    virtual raster::ImageRef far(const LandPalette& palette) const = 0;
    virtual raster::ImageRef ground(const LandPalette& palette) const = 0;
    // The land's skyline mask, computed once; none for a land without sky.
    virtual const SkyArt::Mask* mask() const = 0;
    virtual std::vector<MotionTrack> tracks(const LandPalette& palette) const = 0;

private:
    Land land_;
    SkyArc::Profile arc_;
};

namespace Backdrops {
// The backdrop of a land, one shared instance each.
const Backdrop& forLand(Land land);
}  // namespace Backdrops

namespace LandArt {
// 16 attempts, two draws each whatever follows: a mote at (floor(220 d1),
// 2 + floor(18 d2)) in the palette's mote colour of the attempt, at its star
// alpha, where `open` holds.
void motes(Bitmap& bitmap, const SkyPalette& palette, Mulberry32& generator, const std::function<bool(int, int)>& open);
// The painting colour of a land palette's colour.
inline Color paint(RGBA color, double alpha = 1) {
    return StaticArt::color(color, alpha);
}
}  // namespace LandArt

// The ruins draw nothing of their own: the drawing kit's far background and
// ground from the base sky palette, and the ruins' tower mask.
class RuinsBackdrop final : public Backdrop {
public:
    RuinsBackdrop() : Backdrop(Land::ruins, {3, 9, 0}) {}
    raster::ImageRef far(const LandPalette& palette) const override;
    raster::ImageRef ground(const LandPalette& palette) const override;
    const SkyArt::Mask* mask() const override;
    std::vector<MotionTrack> tracks(const LandPalette& palette) const override;
};

}  // namespace kestrovan
