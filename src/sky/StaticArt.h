#pragma once

// The small drawing kit of the scenery, on the program's raster images.
//
// A `Bitmap` is the drawing surface: width x height pixels of premultiplied
// sRGB bytes, rows from the top (art is y-down; nothing here flips). Fills
// composite source-over in doubles from the stored bytes and round each
// channel back, halves away from zero. Rectangles cover whole pixels; the one
// anti-aliased shape, `fillPolygon`, gives every pixel the exact area of it
// that the polygon covers (signed-area accumulation, non-zero winding; where
// windings pile up beyond one the coverage is clamped to full).
//
// Float buffers hold four premultiplied doubles a pixel (red, green, blue,
// alpha, 0...1), rows from the top.

#include "base/Geometry.h"
#include "hibit/RGBA.h"
#include "raster/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrovan {

namespace StaticArt {

// The colour's red, green and blue over 255 with the given alpha; the colour's
// own alpha byte is ignored.
Color color(RGBA rgba, double alpha = 1);

// The image of row-major premultiplied RGBA bytes (copied), or none when the
// size is below 1 x 1 or the bytes are not width x height x 4 long. A colour
// byte above its alpha cannot be premultiplied; it is lowered to the alpha.
raster::ImageRef premultipliedImage(std::span<const std::uint8_t> bytes, int width, int height);

// What a blur takes for taps beyond the buffer: nothing, so that the edges
// fade towards zero, or the nearest edge pixel.
enum class BlurEdge { fade, repeat };

// A separable Gaussian blur in place over width x height pixels of four doubles:
// radius ceil(3 sigma), a normalised kernel, taps beyond the buffer as `edge`
// says. All four channels alike.
void gaussianBlur(std::vector<double>& pixels, int width, int height, double sigma, BlurEdge edge = BlurEdge::fade);

// Bytes to doubles (byte / 255) and back (times 255, halves away from zero,
// clamped to 0...255).
std::vector<double> toUnit(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> toBytes(std::span<const double> values);

}  // namespace StaticArt

struct ArtPointF {
    double x = 0;
    double y = 0;
};

class Bitmap {
public:
    // Transparent; a negative size counts as 0.
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Paints the colour source-over on the whole pixels x...x+w-1, y...y+h-1,
    // clipped to the bitmap.
    void fill(int x, int y, int w, int h, Color color);
    void paint(int x, int y, Color color) { fill(x, y, 1, 1, color); }
    // Paints the closed polygon with anti-aliased edges (exact area coverage,
    // non-zero winding), clipped to the bitmap.
    void fillPolygon(std::span<const ArtPointF> points, Color color);

    raster::ImageRef image() const { return StaticArt::premultipliedImage(bytes_, width_, height_); }

private:
    void blend(std::size_t index, Color color, double coverage);

    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kestrovan
