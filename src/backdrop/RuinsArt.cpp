/*
 * Draws the ruins' two background layers from a palette, and computes two standalone shapes pixel
 * by pixel. Both layers take their randomness from a generator started with a seed fixed for the
 * land, so equal palettes give equal pictures. The number and order of draws are therefore part of
 * the design: one extra draw shifts everything placed after it. The shapes use no randomness and
 * depend only on their arguments.
 */
#include "backdrop/RuinsArt.h"

#include "backdrop/FarCanvas.h"
#include "backdrop/LandArt.h"
#include "hibit/PixelBuffer.h"
#include "sky/SkyArt.h"

#include <cmath>
#include <vector>

namespace kestrovan::StaticArt {

raster::ImageRef farBackground(const SkyPalette& palette) {
    const auto seeds = LandArt::seeds(Land::ruins);
    return FarCanvas::bake(seeds.far, palette.haze, false, [&palette](Bitmap& bitmap, Mulberry32& rng) {
        bitmap.fillPolygon(SkyArt::ruinsRidge(), color(palette.ridge));
        for (const SkyArt::Tower& t : SkyArt::ruinsTowers) {
            // The order matters: the body fills rows top to 35, the edge then covers its left
            // column, and the cap goes last, one pixel wider on both sides.
            bitmap.fill(t.x, t.top, t.width, 36 - t.top, color(palette.tower));
            bitmap.fill(t.x, t.top, 1, 36 - t.top, color(palette.edge));
            bitmap.fill(t.x - 1, t.top, t.width + 2, 1, color(palette.edge));
            for (int rune = 0; rune < 3; ++rune) {
                const RGBA c = rng.next() < 0.5 ? palette.runes[0] : palette.runes[1];
                // The offsets keep runes off the edge column and the last column, and between
                // three rows below the top and row 32. With top 10, the draw adds 0 to 19 and
                // gives rows 13 to 32.
                const int x = t.x + 1 + static_cast<int>(std::floor(rng.next() * (t.width - 2)));
                const int y = t.top + 3 + static_cast<int>(std::floor(rng.next() * (30 - t.top)));
                bitmap.paint(x, y, color(c, palette.runeAlpha));
            }
        }
        for (int n = 0; n < 16; ++n) {
            const int x = static_cast<int>(std::floor(rng.next() * 220));
            const int y = 2 + static_cast<int>(std::floor(rng.next() * 18));
            bitmap.paint(x, y, color(palette.motes[static_cast<std::size_t>(n % 3)], palette.starAlpha));
        }
    });
}

raster::ImageRef ground(const SkyPalette& palette) {
    PixelBuffer buffer(220, 6);
    Mulberry32 rng(LandArt::seeds(Land::ruins).ground);
    const auto& g = palette.ground;
    for (int x = 0; x < 220; ++x) {
        buffer.set(x, 3, rng.next() < 0.15 ? g.top[0] : g.top[1]);
        buffer.set(x, 4, rng.next() < 0.2 ? g.mid[0] : g.mid[1]);
        buffer.set(x, 5, g.low);
        // One draw decides the whole column's decoration. For example, 0.03 gives grass two pixels
        // tall, 0.1 one pixel, 0.14 a stone and 0.5 nothing. A stone also reaches into the next
        // column, whose own grass may then paint over it.
        const double d = rng.next();
        if (d < 0.12) {
            buffer.set(x, 2, g.grass[0]);
            if (d < 0.04) {
                buffer.set(x, 1, g.grass[1]);
            }
        } else if (d < 0.16) {
            buffer.set(x, 2, g.stone);
            if (x < 219) {
                buffer.set(x + 1, 2, g.stone);
            }
        }
    }
    return buffer.image();
}

std::optional<Pool> pool(double cx, double cy, double rx, double ry, std::string_view color) {
    return pool(cx, cy, rx, ry, RGBA::hex(color));
}

std::optional<Pool> pool(double cx, double cy, double rx, double ry, RGBA c) {
    const double fx0 = std::floor(cx - rx);
    const double fx1 = std::ceil(cx + rx);
    const double fy0 = std::floor(cy - ry);
    const double fy1 = std::ceil(cy + ry);
    // The negated comparisons also reject NaN, which would pass a plain "less than 1" test. The
    // upper limit rejects infinite radii and bounds the allocation, and both tests must come
    // before the casts to int.
    if (!(fx1 - fx0 >= 1) || !(fy1 - fy0 >= 1) || fx1 - fx0 > 4096 || fy1 - fy0 > 4096) {
        return std::nullopt;
    }
    const int x0 = static_cast<int>(fx0);
    const int y0 = static_cast<int>(fy0);
    const int w = static_cast<int>(fx1 - fx0);
    const int h = static_cast<int>(fy1 - fy0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4, 0);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const double dx = (x0 + j + 0.5 - cx) / rx;
            const double dy = (y0 + i + 0.5 - cy) / ry;
            // Falls from 1 at the centre to 0 on the ellipse, and squaring it softens the rim.
            // Halfway out v is 0.5, so a is 0.25: a red of 200 is stored as 50, already multiplied
            // by the alpha.
            const double v = 1 - std::sqrt(dx * dx + dy * dy);
            if (v > 0) {
                const double a = v * v;
                std::uint8_t* p = bytes.data() + (static_cast<std::size_t>(i) * w + j) * 4;
                p[0] = roundToByte(a * c.r);
                p[1] = roundToByte(a * c.g);
                p[2] = roundToByte(a * c.b);
                p[3] = roundToByte(a * 255);
            }
        }
    }
    auto image = premultipliedImage(bytes, w, h);
    if (!image) {
        return std::nullopt;
    }
    return Pool{std::move(image), x0, y0, w, h};
}

raster::ImageRef ring(int width, int height, RGBA color) {
    if (width < 3 || height < 3) {
        return nullptr;
    }
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    const auto inside = [&](int j, int i) {
        if (j < 0 || i < 0 || j >= width || i >= height) {
            return false;
        }
        const double u = (j + 0.5 - hw) / hw;
        const double v = (i + 0.5 - hh) / hh;
        return u * u + v * v <= 1;
    };
    PixelBuffer buffer(width, height);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            if (!inside(j, i)) {
                continue;
            }
            const bool border = j == 0 || j == width - 1 || i == 0 || i == height - 1;
            // A pixel belongs to the outline when it is inside but one of its four direct
            // neighbours is not. In a 3 x 3 box all nine centres lie inside, so eight are painted
            // and the middle stays clear.
            if (border || !inside(j - 1, i) || !inside(j + 1, i) || !inside(j, i - 1) || !inside(j, i + 1)) {
                buffer.set(j, i, color);
            }
        }
    }
    return buffer.image();
}

}  // namespace kestrovan::StaticArt
