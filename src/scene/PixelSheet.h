#pragma once

// The images of a procedural effect, one per step, on one common frame: the
// stage places the sheet at (left, bottom) and plays its images as keyframes.

#include "raster/Image.h"
#include "scene/EffectPixels.h"

#include <optional>
#include <vector>

namespace kestrovan {

struct PixelSheet {
    std::vector<raster::ImageRef> images;
    /// The art x and up of the sheet's lower-left pixel.
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;

    /// The largest side a sheet may have; an effect that spreads further is
    /// not drawn.
    static constexpr int maxSide = 4096;

    /// The sheet of a list of pixel lists, one per step. Pixels below the
    /// ground line are dropped; within a step later pixels win. No sheet when
    /// nothing is left to draw (or it would be larger than maxSide).
    static std::optional<PixelSheet> make(const std::vector<std::vector<IceArt::Pixel>>& frames);
};

}  // namespace kestrovan
