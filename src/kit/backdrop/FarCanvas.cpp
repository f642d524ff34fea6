/*
 * Turns a drawing into a finished image: bake lets a callback paint a bitmap, softens it, lays
 * haze over a band of rows and packs the result. All steps share one buffer of four doubles per
 * pixel, which blur changes in place. The haze comes after the blur, so the band's own edges stay
 * sharp.
 */
#include "kit/backdrop/FarCanvas.h"

#include <algorithm>
#include <cmath>

namespace kestrovan::FarCanvas {

void blur(std::vector<double>& pixels, int w, int h, double sigma, bool repeatEdges) {
    if (!repeatEdges) {
        StaticArt::gaussianBlur(pixels, w, h, sigma);
        return;
    }
    // Written as !(sigma > 0) so that a NaN sigma also returns here, leaving the pixels as they
    // were.
    if (w < 1 || h < 1 || !(sigma > 0) || pixels.size() < static_cast<std::size_t>(w) * h * 4) {
        return;
    }
    // For sigma 0.7 this is ceil(2.1) = 3, which makes seven weights.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int k = -r; k <= r; ++k) {
        kernel[static_cast<std::size_t>(k + r)] = std::exp(-(static_cast<double>(k) * k) / (2 * sigma * sigma));
        sum += kernel[static_cast<std::size_t>(k + r)];
    }
    // With weights that sum to one, a flat colour or a fully opaque area keeps its value, even at
    // the clamped edges.
    for (double& k : kernel) {
        k /= sum;
    }
    // The row pass writes here because its neighbours must still be read unblurred; the column
    // pass then writes back into pixels.
    std::vector<double> pass(pixels.size(), 0.0);
    const auto at = [w](int x, int y) { return (static_cast<std::size_t>(y) * w + x) * 4; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                double acc = 0;
                for (int k = -r; k <= r; ++k) {
                    acc += kernel[static_cast<std::size_t>(k + r)] * pixels[at(std::clamp(x + k, 0, w - 1), y) + c];
                }
                pass[at(x, y) + c] = acc;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                double acc = 0;
                for (int k = -r; k <= r; ++k) {
                    acc += kernel[static_cast<std::size_t>(k + r)] * pass[at(x, std::clamp(y + k, 0, h - 1)) + c];
                }
                pixels[at(x, y) + c] = acc;
            }
        }
    }
}

raster::ImageRef bake(std::uint32_t seed, const SkyPalette::Haze& haze, bool opaque, const Drawing& draw) {
    Bitmap bitmap(width, height);
    Mulberry32 generator(seed);
    draw(bitmap, generator);
    std::vector<double> pixels = StaticArt::toUnit(bitmap.bytes());
    blur(pixels, width, height, 0.7, opaque);
    const double hr = haze.rgb.r / 255.0;
    const double hg = haze.rgb.g / 255.0;
    const double hb = haze.rgb.b / 255.0;
    for (int y = 20; y <= 35; ++y) {
        // Sampled at row centres: row 20 gets 0.5/16 of haze.alpha and row 35 gets 15.5/16.
        const double t = haze.alpha * (y - 20 + 0.5) / 16;
        for (int x = 0; x < width; ++x) {
            double* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = hr * t + p[0] * (1 - t);
            p[1] = hg * t + p[1] * (1 - t);
            p[2] = hb * t + p[2] * (1 - t);
            p[3] = t + p[3] * (1 - t);
        }
    }
    return StaticArt::premultipliedImage(StaticArt::toBytes(pixels), width, height);
}

}  // namespace kestrovan::FarCanvas
