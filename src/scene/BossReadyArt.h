#pragma once

// The pixel art of a waiting boss: its dark silhouette with a lit top-left
// edge, its eyes and their glow, and the red rim light and inner glow that run
// along the inside of the strip's outline, made from a distance-to-edge field.
// Pure functions drawing into pixel buffers.

#include "core/Identifiers.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrovan::BossReadyArt {

/// #ff3b75: the red eye, the eye glow, the rim, the inner glow and the haze.
RGBA red();
/// #ffc2d6: the light eye.
RGBA eyeLight();
/// #1e0712: the silhouette's fill, eye cells included.
RGBA bodyColor();
/// #9a2a4c: the silhouette's lit top and left edge.
RGBA edgeColor();

/// The characters that mark a boss's light eye and red eye in its art rows.
std::pair<char, char> eyeCharacters(BossKind boss);

/// The silhouette of one frame's rows, W x H (W the first row's length).
PixelBuffer silhouette(const std::vector<std::string>& rows, BossKind boss);
/// The eye pixels alone, W x H.
PixelBuffer eyes(const std::vector<std::string>& rows, BossKind boss);
/// The blurred red glow around the eyes, (W + 8) x (H + 8).
PixelBuffer eyeGlow(const std::vector<std::string>& rows, BossKind boss);

/// Distance of every inside cell to the nearest edge cell (edge cells 1),
/// capped at 8; outside cells 0. `inside` holds width x height flags, rows
/// from the top. With `openTop` the top row is not an edge of its own.
std::vector<std::uint8_t> edgeDistance(const std::vector<std::uint8_t>& inside, int width, int height, bool openTop);
/// The cells at distance 1 in opaque red.
PixelBuffer rim(const std::vector<std::uint8_t>& distance, int width, int height);
/// Red fading inwards over distances 2 to 5.
PixelBuffer innerGlow(const std::vector<std::uint8_t>& distance, int width, int height);

}  // namespace kestrovan::BossReadyArt
