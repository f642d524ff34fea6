/*
 * Draws round crowns with pointed pines in front, and makes the skyline mask from the same shape
 * tests. inCrown answers for a pixel and halfWidth for a row; the far layer paints by them and the
 * mask asks them for each of its pixels, so a change to a tree's shape reaches both. The crown
 * list and the mask are built on first use and shared from then on. Ground and fireflies take
 * their variation from a fixed seed and from hashes, so positions are the same for every palette.
 */
#include "backdrop/ForestArt.h"

#include "backdrop/FarCanvas.h"
#include "backdrop/LandArt.h"
#include "hibit/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kestrovan {

namespace {

SkyArt::Mask computeForestMask() {
    const auto& crowns = ForestArt::crowns();
    const std::size_t count = 220 * 39;
    std::vector<bool> covered(count, false);
    std::vector<bool> towers(count, false);
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 220; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 220 + x;
            const bool low = y >= 35;
            const bool crown = std::any_of(crowns.begin(), crowns.end(),
                                           [x, y](const auto& c) { return ForestArt::inCrown(c, x, y); });
            const bool pine = std::any_of(ForestArt::pines.begin(), ForestArt::pines.end(), [x, y](const auto& p) {
                const int hw = ForestArt::halfWidth(p, y);
                return hw >= 0 && std::abs(x - p.x) <= hw;
            });
            covered[i] = low || crown || pine;
            // A pine counts as a tower only where no crown overlaps it and above the rows from 35
            // down, which are covered anyway.
            towers[i] = pine && !crown && !low;
        }
    }
    return SkyArt::Mask::make(covered, std::move(towers));
}

}  // namespace

const std::vector<ForestArt::Crown>& ForestArt::crowns() {
    static const std::vector<Crown> list = [] {
        std::vector<Crown> out;
        for (int x = -4; x <= 221; x += 5) {
            // At lift 0 a crown has radius 3 and its centre at 32.4. At lift 1 the radius is 4, 5
            // or 6 by hash and the centre rises to about 24, where the two sine waves keep the
            // treetops uneven.
            const double lift = LandArt::lift(x, LandArt::sunSpans, 8);
            const int k = floorInt(unitHash(x, 3) * 3);
            const int r = floorInt(lift * (k + 1) + 3 + 0.5);
            const double cy = 32.4 + lift * (24 + 2.2 * std::sin(x / 19.0) + 1.3 * std::sin(x / 7.3) - 32.4);
            out.push_back({x, r, cy});
        }
        return out;
    }();
    return list;
}

// Widths grow through four rows, then step back in for the next, wider tier: d = 3 gives 3, d = 7
// gives 1.1 + 2.4 + 0.9 = 4.4, so 4, and d = 8 drops back to 3.
int ForestArt::tierWidth(int d) {
    return floorInt(floorInt(d / 4.0) * 1.1 + (d % 4) * 0.8 + 0.4 + 0.5);
}

int ForestArt::halfWidth(const Pine& pine, int y) {
    if (y < pine.top || y > 35) {
        // 0 is a real width, the single pixel of the tip, so a row outside the pine needs -1.
        return -1;
    }
    return std::min(pine.half, tierWidth(y - pine.top));
}

// A disc, and below its centre a block of the same width with no lower end, so the crown stands on
// solid foliage. Callers must limit the rows themselves.
bool ForestArt::inCrown(const Crown& crown, int column, int row) {
    const double dx = column + 0.5 - crown.x;
    const double dy = row + 0.5 - crown.cy;
    return dx * dx + dy * dy <= static_cast<double>(crown.r) * crown.r || (dy >= 0 && std::abs(dx) <= crown.r);
}

raster::ImageRef ForestArt::far(const LandPalette& palette) const {
    const auto& base = palette.base;
    return FarCanvas::bake(LandArt::seeds(Land::forest).far, base.haze, false, [&](Bitmap& bitmap, Mulberry32& rng) {
        for (const Crown& c : crowns()) {
            for (int y = floorInt(c.cy - c.r) - 1; y <= 35; ++y) {
                for (int x = c.x - c.r - 1; x <= c.x + c.r + 1; ++x) {
                    if (inCrown(c, x, y)) {
                        bitmap.paint(x, y, LandArt::paint(base.ridge));
                    }
                }
            }
            bitmap.fill(floorInt(c.x - 0.6 * c.r + 0.5), floorInt(c.cy - 0.7 * c.r + 0.5), 2, 1,
                        LandArt::paint(palette.color("canopyLit", 0)));
        }
        for (const Pine& p : pines) {
            for (int y = p.top; y <= 35; ++y) {
                const int d = y - p.top;
                const int hw = halfWidth(p, y);
                bitmap.fill(p.x - hw, y, 2 * hw + 1, 1, LandArt::paint(base.tower));
                // The left edge is lit on the widest row of each tier, where d is 3, 7, 11 and so
                // on, and on every row that has reached the pine's full half-width.
                if (d % 4 == 3 || hw == p.half) {
                    bitmap.paint(p.x - hw, y, LandArt::paint(base.edge));
                }
                if (d == 0) {
                    bitmap.paint(p.x, y, LandArt::paint(base.edge));
                }
            }
        }
        const SkyArt::Mask* open = mask();
        LandArt::motes(bitmap, base, rng, [open](int x, int y) { return open->alpha(x, y) == 255; });
    });
}

raster::ImageRef ForestArt::ground(const LandPalette& palette) const {
    const auto& g = palette.base.ground;
    PixelBuffer buffer(220, 6);
    Mulberry32 rng(LandArt::seeds(Land::forest).ground);
    const RGBA cap = palette.color("cap", 0);
    for (int x = 0; x < 220; ++x) {
        const double r1 = rng.next();
        const double r2 = rng.next();
        const double r3 = rng.next();
        buffer.set(x, 3, r1 < 0.25 ? g.top[0] : g.top[1]);
        buffer.set(x, 4, r2 < 0.2 ? g.mid[0] : g.mid[1]);
        buffer.set(x, 5, g.low);
        // One number picks what grows: below 0.09 tall grass, below 0.28 short grass, below 0.31 a
        // stone, below 0.32 a stone with a cap.
        if (r3 < 0.28) {
            buffer.set(x, 2, g.grass[0]);
            if (r3 < 0.09) {
                buffer.set(x, 1, g.grass[1]);
            }
        } else if (r3 < 0.31) {
            buffer.set(x, 2, g.stone);
        } else if (r3 < 0.32) {
            buffer.set(x, 2, g.stone);
            buffer.set(x, 1, cap);
            if (x <= 218) {
                // The next column may still paint tall grass over this half of the cap.
                buffer.set(x + 1, 1, cap);
            }
        }
    }
    return buffer.image();
}

const SkyArt::Mask* ForestArt::mask() const {
    static const SkyArt::Mask shared = computeForestMask();
    return &shared;
}

std::vector<MotionTrack> ForestArt::tracks(const LandPalette& palette) const {
    const RGBA fly = palette.color("flies", 0);
    std::vector<MotionTrack> out;
    for (int i = 0; i < 12; ++i) {
        const int g = floorInt(unitHash(i, 5) * 16);
        // A frame covers two steps of s, so the frame count n is half of length: g = 5 gives
        // length 40 and 20 frames.
        const double length = 2.0 * g + 30;
        const int n = g + 15;
        const int p = floorInt(unitHash(i, 6) * n);
        const int x = floorInt(unitHash(i, 7) * 186 + 20 + 0.5);
        const int y = floorInt(unitHash(i, 8) * 7 + 25 + 0.5);
        MotionTrack::Contents contents;
        for (int k = 0; k < n; ++k) {
            const double s = 2.0 * k;
            // The light is half a sine wave over the first 45 percent of the cycle, then dark.
            // With length 40 it glows while s is below 18 and peaks at 9, where px moves from 3 to
            // 4, so the fly drifts one pixel as it fades.
            const double glow = s < 0.45 * length ? std::sin(std::numbers::pi * s / (0.45 * length)) : 0;
            MotionCanvas canvas(7, 5);
            if (glow > 1e-9) {
                const int px = s < 0.225 * length ? 3 : 4;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        canvas.paint(px + dx, 2 + dy, LandArt::paint(fly, 0.35 * glow));
                    }
                }
                canvas.paint(px, 2, LandArt::paint(fly, glow));
            }
            // Dark frames are stored as empty canvases, since the timing below counts all n.
            contents.frames.push_back(canvas.image());
        }
        // Canvas pixel (3, 2) lands on (x, y). As p is below n, 2 * p stays below length.
        out.push_back({"firefly." + std::to_string(i),
                       std::move(contents),
                       {x - 3, y - 2, 7, 5},
                       FrameTiming(n, 2),
                       2 * p,
                       std::string("flies")});
    }
    return out;
}

}  // namespace kestrovan
