#pragma once

// The vertical sky gradient of a key palette, and the skyline mask: the alpha
// mask of a land's outline that hides the sun and moon behind ridges and
// towers. Both are 220 x 39 art pixels with the horizon line at row 36.

#include "raster/Image.h"
#include "sky/SkyPalette.h"
#include "sky/StaticArt.h"

#include <cstdint>
#include <vector>

namespace kestrovan {

namespace SkyArt {

inline constexpr int width = 220;
inline constexpr int height = 39;

struct Mask {
    // White and opaque where the sky is open, transparent where the land covers it.
    raster::ImageRef image;
    // The image's premultiplied bytes, rows from the top.
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    // One flag a pixel, true where only a tower-like element covers the sky;
    // empty when the land has no towers.
    std::vector<bool> towers;

    // The alpha byte at (x, y); 0 outside the mask.
    std::uint8_t alpha(int x, int y) const;
    // The tower flag at (x, y); false outside the mask or without towers.
    bool tower(int x, int y) const;

    // The mask of a per-pixel cover test (row-major, 220 x 39): covered pixels
    // transparent, the others white; `towers` as given.
    static Mask make(const std::vector<bool>& covered, std::vector<bool> towers);
    // A fully transparent mask without towers: a land with no sky.
    static Mask empty();
};

// The sky of the palette's four colours along the stops, row by row; rows 36
// to 38 take the last colour. None when the image cannot be made.
raster::ImageRef gradient(const SkyPalette& palette);

// The skyline mask of the ruins: the ridge and the five towers with their
// caps; computed once, on first use.
const Mask& mask();

// The ruins' ridge outline, shared with their far background: (0, 36), the
// crest at x = 0, 6, ... 216, then (220, 36).
std::vector<ArtPointF> ruinsRidge();

// The ruins' towers (x, top, width).
struct Tower {
    int x;
    int top;
    int width;
};
inline constexpr Tower ruinsTowers[] = {{48, 15, 6}, {56, 20, 4}, {118, 12, 7}, {127, 18, 4}, {176, 17, 5}};

}  // namespace SkyArt

}  // namespace kestrovan
