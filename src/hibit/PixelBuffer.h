#pragma once

// The plain RGBA canvas all pixel art paints into before it becomes
// an image: width x height pixels, rows from the top-left corner, four bytes a
// pixel (r, g, b, a) with straight alpha.

#include "hibit/RGBA.h"
#include "raster/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

// A rectangle in pixels; x and y are the top-left pixel, rows counted from the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    PixelBuffer() = default;
    // Every pixel transparent black. A negative size counts as 0.
    PixelBuffer(int width, int height);

    // Writes the colour at (x, y); nothing happens outside the buffer.
    void set(int x, int y, RGBA color);
    // The colour at (x, y); transparent black outside the buffer.
    RGBA at(int x, int y) const;

    // The picture premultiplied ((c x a + 127) / 255 for every pixel not
    // opaque), or none for a buffer of width or height 0.
    raster::ImageRef image() const;

    // The smallest rectangle holding every pixel whose alpha is not 0, or none.
    std::optional<PixelRect> opaqueBounds() const;

    friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;
};

}  // namespace kestrovan
