/*
 * Stores pixels in one flat byte array, row after row, and reads and writes them with bounds
 * checks. Conversion to an image works on a premultiplied copy, so the buffer keeps its straight
 * alpha.
 */
#include "hibit/PixelBuffer.h"

#include <algorithm>
#include <cstddef>

namespace kestrovan {

// The byte count uses the clamped members, not the parameters, which relies on width and height
// being declared before bytes.
PixelBuffer::PixelBuffer(int w, int h)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

void PixelBuffer::set(int x, int y, RGBA color) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    std::uint8_t* p = bytes.data() +
                      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

RGBA PixelBuffer::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    const std::uint8_t* p =
        bytes.data() +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

raster::ImageRef PixelBuffer::image() const {
    // The fields are public and can be changed apart, so the byte count is checked against the
    // size before use.
    if (width <= 0 || height <= 0 ||
        bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return nullptr;
    }
    std::vector<std::uint8_t> premultiplied = bytes;
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const unsigned alpha = premultiplied[i + 3];
        if (alpha == 255) {
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * alpha + 127) / 255);
        }
    }
    return raster::Image::make(width, height, std::move(premultiplied));
}

std::optional<PixelRect> PixelBuffer::opaqueBounds() const {
    // The bounds start inside out, so the first visible pixel sets all four, and maxX stays -1 if
    // there is none.
    int minX = width;
    int minY = height;
    int maxX = -1;
    int maxY = -1;
    if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return std::nullopt;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                          4 +
                      3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return std::nullopt;
    }
    // Both ends are inclusive, hence the + 1: columns 2 to 5 are 4 wide.
    return PixelRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace kestrovan
