#pragma once

// A land baked once with its night colours: far layer, ground strip, motion
// tracks and the palette they were drawn with. Shown as soon as a land is
// entered, before or instead of the sky-following images.

#include "backdrop/LandPalettes.h"
#include "backdrop/MotionTrack.h"
#include "core/Identifiers.h"
#include "raster/Image.h"

#include <memory>
#include <vector>

namespace kestrovan {

class LandStill final {
public:
    // The land's night palette (the dungeon's fixed one) with its backdrop;
    // without land palettes the ruins with the built-in night palette,
    // whatever land was asked for. None when a layer's image fails.
    static std::shared_ptr<const LandStill> bake(const LandPalettes* palettes, Land land);

    LandStill(Land land, raster::ImageRef far, raster::ImageRef ground, std::vector<MotionTrack> tracks,
              LandPalette palette)
        : land(land),
          far(std::move(far)),
          ground(std::move(ground)),
          tracks(std::move(tracks)),
          palette(std::move(palette)) {}

    const Land land;
    // 220 x 39.
    const raster::ImageRef far;
    // 220 x 6.
    const raster::ImageRef ground;
    const std::vector<MotionTrack> tracks;
    const LandPalette palette;
};

}  // namespace kestrovan
