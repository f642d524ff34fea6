#pragma once

// The drawing kit's pieces that need the land art's generator: the ruins'
// far background and ground strip, drawn from a sky palette alone, and two
// small shapes for the stage, a soft elliptical pool and a one-pixel ring.

#include "hibit/RGBA.h"
#include "raster/Image.h"
#include "sky/SkyPalette.h"

#include <optional>
#include <string_view>

namespace kestrovan::StaticArt {

struct Pool {
    raster::ImageRef image;
    // Art pixels: left edge, top edge and size.
    int x = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The 220 x 39 far layer of the ruins: the ridge, five towers with lit edges,
// caps and window runes, and the stars; none when the image cannot be made.
raster::ImageRef farBackground(const SkyPalette& palette);
// The 220 x 6 ground strip of the ruins.
raster::ImageRef ground(const SkyPalette& palette);
// A soft elliptical pool of the colour (its alpha byte ignored) centred at
// (cx, cy) with radii rx, ry (art pixels), darkest in the middle; none when
// its box has no width or no height.
std::optional<Pool> pool(double cx, double cy, double rx, double ry, RGBA color);
// The same with a colour literal; a bad one stops the program with "bad color "
// and the text.
std::optional<Pool> pool(double cx, double cy, double rx, double ry, std::string_view color);
// The one-pixel outline of the ellipse inscribed in a width x height box;
// none below 3 x 3.
raster::ImageRef ring(int width, int height, RGBA color);

}  // namespace kestrovan::StaticArt
