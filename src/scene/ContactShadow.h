#pragma once

// The soft dark ellipse on the ground under a sprite (and under a flying
// monster, smaller as it rises): its pixels and cached images, the footprint
// of a sprite frame that sizes it, and how dark shadows are for the sky's
// time of day and the land.

#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "hibit/HiBitBaker.h"
#include "hibit/PixelBuffer.h"
#include "raster/Image.h"
#include "sky/SkyWeights.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::ContactShadow {

/// The shadow colour, #0a0612.
RGBA color();

/// Shadow opacity for each key palette of the sky.
const std::map<SkyKey, float>& keyOpacity();

/// Fixed opacities of lands that override the sky (the dungeon's 0.6).
const std::map<Land, float>& landOpacity();

/// The shadow on a canvas `canvas` art pixels wide (at least 1) and 3 tall,
/// `width` art pixels long, centred: a solid core with 60 % ends and thinner
/// 60 % rows above and below, inset by a fifth of the length on each side.
/// `strength` (0 to 1; outside that range it is clamped, not a number counts
/// as 0) scales every alpha; 0 or a width below 1 leaves it transparent.
PixelBuffer buffer(int canvas, int width, float strength);

/// The image of `buffer`, cached for the life of the process.
raster::ImageRef image(int canvas, int width, float strength);

/// The shadow length of a sprite whose resting shadow is `base` long when it
/// is `lift` art pixels in the air: two shorter for every three pixels up,
/// but never below 4 (5 for an odd base), so it keeps its parity.
int width(int base, int lift);

struct Footprint {
    /// The first column touching the ground, relative to the anchor.
    int minX = 0;
    /// The span of the body inside the frame's outline, at least 4.
    int width = 0;
    friend bool operator==(const Footprint&, const Footprint&) = default;
};

/// Where a baked sprite frame touches the ground (its lowest two opaque
/// rows), relative to the animation's anchor; none for an empty frame.
std::optional<Footprint> footprint(const BakedFrame& frame, const ArtAnimation& animation);

/// The body cells of an art frame: neither empty nor an effect character.
int bodyPixels(const std::vector<std::string>& rows);

/// Shadow opacity for the sky's key weights.
float opacity(const SkyWeights& weights);

}  // namespace kestrovan::ContactShadow
