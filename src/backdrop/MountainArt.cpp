/*
 * Draws the mountain land from functions of the column: peaks behind a nearer ridge, a ground
 * strip and a drifting band of mist. The drawing and the mask both take their outlines from
 * peakTop, ridgeTop and fringe, so a change of shape reaches both. far in turn asks the mask where
 * the sky is open before it places motes.
 */
#include "backdrop/MountainArt.h"

#include "backdrop/FarCanvas.h"
#include "backdrop/LandArt.h"
#include "hibit/PixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// With a ramp of 8, column 10 gets 1, column 14 gets 0.5 and column 18 gets 0.
double valleyLift(double x) {
    return LandArt::lift(x, LandArt::sunSpans, 8);
}

// Rows count downwards, so a smaller value to the right means a climbing slope. It uses the smooth
// profile, so the ripple in peakTop does not flip the shading.
bool rising(int x) {
    return MountainArt::peakY(x + 1) < MountainArt::peakY(x);
}

SkyArt::Mask computeMountainMask() {
    std::vector<bool> covered(220 * 39, false);
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 220; ++x) {
            covered[static_cast<std::size_t>(y) * 220 + x] =
                y >= 35 || y >= MountainArt::peakTop(x) || y >= MountainArt::ridgeTop(x);
        }
    }
    for (const auto& s : MountainArt::fringe()) {
        for (int y = s.y; y < s.y + s.h; ++y) {
            // Only the row needs a check, as spike columns stay within 0 to 218.
            if (y >= 0 && y < 39) {
                covered[static_cast<std::size_t>(y) * 220 + s.x] = true;
            }
        }
    }
    return SkyArt::Mask::make(covered, {});
}

}  // namespace

double MountainArt::peakY(double x) {
    if (x > 220) {
        return 18;
    }
    // Interpolates in the first segment that ends at or beyond x, so the profile must be ordered
    // by x. Between (0, 20) and (10, 10), x = 4 gives 16.
    for (std::size_t i = 1; i < profile.size(); ++i) {
        if (profile[i][0] >= x) {
            const auto& a = profile[i - 1];
            const auto& b = profile[i];
            return a[1] + (x - a[0]) / (b[0] - a[0]) * (b[1] - a[1]);
        }
    }
    return 18;
}

int MountainArt::peakTop(int x) {
    return floorInt(peakY(x) + 0.6 * std::sin(1.7 * x) + 0.5);
}

// Without lift the bracket vanishes and the ridge lies flat on row 32; with full lift 31.6 cancels
// out and it waves between rows 26 and 30.
int MountainArt::ridgeTop(int x) {
    return floorInt((1.6 * std::sin(x / 13.0) + 28 + 0.8 * std::sin(x / 5.0) - 31.6) * valleyLift(x) + 31.6 + 0.5);
}

const std::vector<MountainArt::Spike>& MountainArt::fringe() {
    static const std::vector<Spike> spikes = [] {
        std::vector<Spike> out;
        for (int x = 0; x <= 218; x += 2) {
            if (unitHash(x, 9) < 0.45 || valleyLift(x) < 0.99) {
                continue;
            }
            // Heights run from 1 to 3, and the spike ends on the row just above the ridge.
            const int h = floorInt(unitHash(x, 10) * 3) + 1;
            out.push_back({x, ridgeTop(x) - h, h});
        }
        return out;
    }();
    return spikes;
}

raster::ImageRef MountainArt::far(const LandPalette& palette) const {
    const auto& base = palette.base;
    return FarCanvas::bake(LandArt::seeds(Land::mountain).far, base.haze, false, [&](Bitmap& bitmap, Mulberry32& rng) {
        for (int x = 0; x < 220; ++x) {
            const int top = peakTop(x);
            const bool up = rising(x);
            if (top < 36) {
                bitmap.fill(x, top, 1, 36 - top, LandArt::paint(up ? base.edge : base.tower));
            }
            if (top <= 16) {
                // Higher peaks carry deeper snow: a top on row 12 gets 2 to 4 rows. On row 16 the
                // sum can round down to 0, hence the minimum of 1 below.
                const int depth = floorInt(unitHash(x, 2) * 1.5 + (17 - top) * 0.45 + 0.5);
                bitmap.fill(x, top, 1, std::max(1, depth), LandArt::paint(palette.color("snow", up ? 0 : 1)));
            }
        }
        // Painted after the peaks, so the ridge hides their feet and any snow that reaches it.
        for (int x = 0; x < 220; ++x) {
            const int y = ridgeTop(x);
            bitmap.fill(x, y, 1, 36 - y, LandArt::paint(base.ridge));
        }
        for (const Spike& s : fringe()) {
            bitmap.fill(s.x, s.y, 1, s.h, LandArt::paint(palette.color("fringe", 0)));
        }
        const double lightsAlpha = palette.alpha("lights");
        for (std::size_t k = 0; k < cabins.size(); ++k) {
            if (lightsAlpha > 0) {
                // Cabin k takes colour k of the slot, so there may not be more cabins than its two
                // declared colours.
                bitmap.paint(cabins[k], ridgeTop(cabins[k]) + 2,
                             LandArt::paint(palette.color("lights", k), lightsAlpha));
            }
        }
        const SkyArt::Mask* open = mask();
        LandArt::motes(bitmap, base, rng, [open](int x, int y) { return open->alpha(x, y) == 255; });
    });
}

raster::ImageRef MountainArt::ground(const LandPalette& palette) const {
    const auto& g = palette.base.ground;
    PixelBuffer buffer(220, 6);
    Mulberry32 rng(LandArt::seeds(Land::mountain).ground);
    for (int x = 0; x < 220; ++x) {
        // All three draws are made for every column, so changing a threshold does not shift the
        // pattern of later columns.
        const double r1 = rng.next();
        const double r2 = rng.next();
        const double r3 = rng.next();
        buffer.set(x, 3, r1 < 0.3 ? g.top[0] : g.top[1]);
        buffer.set(x, 4, r2 < 0.25 ? g.mid[0] : g.mid[1]);
        buffer.set(x, 5, g.low);
        // One draw picks the detail: 0.01 gives grass two pixels high, 0.04 one pixel, 0.08 a
        // stone two wide and 0.12 a single stone.
        if (r3 < 0.06) {
            buffer.set(x, 2, g.grass[0]);
            if (r3 < 0.02) {
                buffer.set(x, 1, g.grass[1]);
            }
        } else if (r3 < 0.15) {
            buffer.set(x, 2, g.stone);
            if (r3 < 0.1 && x <= 218) {
                buffer.set(x + 1, 2, g.stone);
            }
        }
    }
    return buffer.image();
}

const SkyArt::Mask* MountainArt::mask() const {
    static const SkyArt::Mask shared = computeMountainMask();
    return &shared;
}

std::vector<MotionTrack> MountainArt::tracks(const LandPalette& palette) const {
    MotionCanvas canvas(300, 2);
    const auto mist = LandArt::paint(palette.color("mist", 0));
    // The patches repeat every 80 columns and the offsets run from 0 to 79, so the jump back to 0
    // cannot be seen. Starting at -80, the 300 wide image covers all 220 columns at every offset.
    for (int a = 0; a < 300; a += 80) {
        for (int x = a + 4; x <= a + 49; ++x) {
            canvas.set(x, 1, mist);
        }
        for (int x = a + 12; x <= a + 37; ++x) {
            canvas.set(x, 0, mist);
        }
    }
    std::vector<int> offsets(80);
    for (int i = 0; i < 80; ++i) {
        offsets[static_cast<std::size_t>(i)] = i;
    }
    return {{"mist",
             MotionTrack::Position{canvas.image(), std::move(offsets)},
             {-80, 24, 300, 2},
             FrameTiming(80, 6),
             0,
             std::string("mist")}};
}

}  // namespace kestrovan
