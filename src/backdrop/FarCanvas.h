#pragma once

// The far layer of a land: 220 x 39 art pixels drawn into a transparent
// bitmap with a generator from the land's far seed, softened with a blur of
// sigma 0.7 and laid under a haze that thickens towards the horizon.

#include "backdrop/LandArt.h"
#include "raster/Image.h"
#include "sky/SkyPalette.h"
#include "sky/StaticArt.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kestrovan::FarCanvas {

inline constexpr int width = 220;
inline constexpr int height = 39;

using Drawing = std::function<void(Bitmap&, Mulberry32&)>;

// `opaque` blurs with repeated edges (for a layer that fills every pixel);
// otherwise taps beyond the edges count as transparent. None when the image
// cannot be made.
raster::ImageRef bake(std::uint32_t seed, const SkyPalette::Haze& haze, bool opaque, const Drawing& draw);

}  // namespace kestrovan::FarCanvas
