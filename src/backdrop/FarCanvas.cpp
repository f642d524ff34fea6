/*
 * Runs a land's drawing into an empty bitmap, blurs it, and only then lays the haze on, so the
 * haze itself stays unblurred.
 */
#include "backdrop/FarCanvas.h"

#include <algorithm>
#include <cmath>

namespace kestrovan::FarCanvas {

raster::ImageRef bake(std::uint32_t seed, const SkyPalette::Haze& haze, bool opaque, const Drawing& draw) {
    Bitmap bitmap(width, height);
    Mulberry32 generator(seed);
    draw(bitmap, generator);
    std::vector<double> pixels = StaticArt::toUnit(bitmap.bytes());
    StaticArt::gaussianBlur(pixels, width, height, 0.7,
                            opaque ? StaticArt::BlurEdge::repeat : StaticArt::BlurEdge::fade);
    const double hr = haze.rgb.r / 255.0;
    const double hg = haze.rgb.g / 255.0;
    const double hb = haze.rgb.b / 255.0;
    for (int y = 20; y <= 35; ++y) {
        // Grows from 0.5 / 16 of the haze's alpha at row 20 to 15.5 / 16 at row 35; the rows below
        // get none.
        const double t = haze.alpha * (y - 20 + 0.5) / 16;
        for (int x = 0; x < width; ++x) {
            double* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // Colours are premultiplied, so a fully transparent pixel simply becomes haze of
            // opacity t.
            p[0] = hr * t + p[0] * (1 - t);
            p[1] = hg * t + p[1] * (1 - t);
            p[2] = hb * t + p[2] * (1 - t);
            p[3] = t + p[3] * (1 - t);
        }
    }
    return StaticArt::premultipliedImage(StaticArt::toBytes(pixels), width, height);
}

}  // namespace kestrovan::FarCanvas
