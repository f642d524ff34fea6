#pragma once

// The frost on a frozen sprite: a crust of ice columns that grows over it,
// then crumbles, with four shards; and the frozen tint of a sprite.

#include "hibit/PixelBuffer.h"
#include "scene/EffectPixels.h"

#include <array>
#include <utility>
#include <vector>

namespace kestrovan::IceArt {

extern const RGBA outline;
extern const RGBA tint;

/// Where the shards sit: (across, height) as fractions of the crust.
inline constexpr std::array<std::pair<double, double>, 4> shards{{{0.2, 0.55}, {0.75, 0.45}, {0.45, 0.8}, {0.9, 0.7}}};

/// The crust over the columns anchorX + minX + 2 ... anchorX + maxX - 3, with
/// its shards at fractions of the height maxY - 2. It grows over two steps;
/// from step 10 it crumbles and the shards rise.
std::vector<Pixel> pixels(int anchorX, int minX, int maxX, int maxY, int step);

/// The frozen look of a sprite frame from its own bake (`shade`) and its flat
/// bake: the body moves halfway to pale ice, its outline turns ice blue.
/// Bakes of different sizes give a transparent buffer of `shade`'s size.
PixelBuffer frozen(const PixelBuffer& shade, const PixelBuffer& flat);

}  // namespace kestrovan::IceArt

namespace kestrovan::EffectPixels {

/// The tint both sprite tints share: where `flat` has alpha too the colour
/// moves toward `tint` by `k`; elsewhere on the sprite it becomes `edge`.
PixelBuffer tinted(const PixelBuffer& shade, const PixelBuffer& flat, RGBA tint, double k, RGBA edge);

}  // namespace kestrovan::EffectPixels
