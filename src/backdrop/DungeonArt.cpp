/*
 * Paints the dungeon in layers whose order matters: wall gradient, bricks, pillars, then the
 * darkness over them, then rune sparks on top. The torches are split between two methods: the far
 * layer holds pillars and brackets, the tracks hold flames and glow, and both read torchX, so they
 * stay together. The gradient fills every pixel, which is why the layer is baked as opaque.
 */
#include "backdrop/DungeonArt.h"

#include "backdrop/FarCanvas.h"
#include "backdrop/LandArt.h"
#include "hibit/PixelBuffer.h"
#include "hibit/Ramps.h"
#include "sky/SkyWeights.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrovan {

// Finds the gradient segment that holds the row's centre and mixes its two end colours. Rows 36 to
// 38 run past the scale of 36, so t is held at 1 and they share one colour. `sky` needs at least
// four entries, since segment 2 reads index 3.
RGBA DungeonArt::wallRow(const std::vector<RGBA>& sky, int y) {
    const auto& stops = SkyPalette::skyStops;
    const double t = std::min((y + 0.5) / 36, 1.0);
    const int e = t <= stops[1] ? 0 : t <= stops[2] ? 1 : 2;
    const double f = (t - stops[e]) / (stops[e + 1] - stops[e]);
    const RGBA& a = sky[static_cast<std::size_t>(e)];
    const RGBA& b = sky[static_cast<std::size_t>(e) + 1];
    return {roundToByte(a.r + f * (b.r - a.r)), roundToByte(a.g + f * (b.g - a.g)), roundToByte(a.b + f * (b.b - a.b)),
            255};
}

// Rows up to 20 clamp to 0 and get the full 0.97; row 24 gives (24 - 20.5) / 3.5 = 1 and gets 0.
// That is why the loop in far can stop at row 23.
double DungeonArt::darkness(int y) {
    return (1 - smoothstep(std::clamp((y - 20.5) / 3.5, 0.0, 1.0))) * 0.97;
}

raster::ImageRef DungeonArt::far(const LandPalette& palette) const {
    const auto& base = palette.base;
    return FarCanvas::bake(LandArt::seeds(Land::dungeon).far, base.haze, true, [&](Bitmap& bitmap, Mulberry32& rng) {
        for (int y = 0; y <= 38; ++y) {
            bitmap.fill(0, y, 220, 1, LandArt::paint(wallRow(base.sky, y)));
        }
        for (int c = 0; c <= 8; ++c) {
            // Odd courses start half a brick to the left. A brick fills 7 x 3 of its 8 x 4 cell,
            // so one column and one row of the gradient stay visible as mortar. Adding 999 keeps
            // the hash argument positive even for the start at -4.
            for (int o = c % 2 == 0 ? 0 : -4; o <= (c % 2 == 0 ? 216 : 212); o += 8) {
                const auto index = static_cast<std::size_t>(floorInt(unitHash(o + 999, c) * 3));
                bitmap.fill(o + 1, 4 * c + 1, 7, 3, LandArt::paint(palette.color("bricks", index)));
            }
        }
        for (const int x : torchX) {
            bitmap.fill(x, 0, 6, 36, LandArt::paint(base.tower));
            bitmap.fill(x, 0, 1, 36, LandArt::paint(base.edge));
            bitmap.fill(x - 1, 12, 8, 2, LandArt::paint(base.edge));
            bitmap.fill(x - 1, 33, 8, 3, LandArt::paint(base.tower));
            bitmap.fill(x - 1, 33, 8, 1, LandArt::paint(base.edge));
            bitmap.fill(x + 2, 26, 2, 2, LandArt::paint(RGBA::hex(bracket)));
        }
        const RGBA dark = RGBA::hex(mortarDark);
        for (int y = 0; y <= 23; ++y) {
            const double a = darkness(y);
            if (a > 0) {
                bitmap.fill(0, y, 220, 1, LandArt::paint(dark, a));
            }
        }
        for (int i = 0; i < 7; ++i) {
            const int x = floorInt(rng.next() * 200) + 8;
            // Sparks fall on rows 25 to 32, below the darkness.
            const int y = floorInt(rng.next() * 8) + 25;
            if (base.runeAlpha > 0) {
                bitmap.paint(x, y, LandArt::paint(base.runes[static_cast<std::size_t>(i % 2)], base.runeAlpha));
            }
        }
    });
}

raster::ImageRef DungeonArt::ground(const LandPalette& palette) const {
    const auto& g = palette.base.ground;
    PixelBuffer buffer(220, 6);
    Mulberry32 rng(LandArt::seeds(Land::dungeon).ground);
    int seam = 0;
    for (int x = 0; x < 220; ++x) {
        if (x == seam) {
            // The next seam lies 6 to 9 columns on: at x = 0 a draw of 0.5 gives 0 + 2 + 6 = 8. A
            // seam column draws one number here and a plain column two, so a change in either
            // branch alters everything to its right.
            seam = x + floorInt(rng.next() * 4) + 6;
            buffer.set(x, 3, g.mid[1]);
            buffer.set(x, 4, g.low);
        } else {
            buffer.set(x, 3, rng.next() < 0.2 ? g.top[0] : g.top[1]);
            buffer.set(x, 4, rng.next() < 0.2 ? g.mid[0] : g.mid[1]);
        }
        buffer.set(x, 5, g.low);
        const double r3 = rng.next();
        if (r3 < 0.05) {
            buffer.set(x, 2, g.grass[0]);
        } else if (r3 < 0.07) {
            buffer.set(x, 2, g.stone);
            // The stone is two columns wide, but the next column may still put grass over its
            // second half.
            if (x <= 218) {
                buffer.set(x + 1, 2, g.stone);
            }
        }
    }
    return buffer.image();
}

std::vector<MotionTrack> DungeonArt::tracks(const LandPalette&) const {
    const RGBA glow = RGBA::hex("#ff8a2a");
    const auto& flat = Ramps::flat();
    std::vector<MotionTrack> out;
    for (int i = 0; i < static_cast<int>(torchX.size()); ++i) {
        const int x = torchX[static_cast<std::size_t>(i)];
        MotionTrack::Contents contents;
        for (std::size_t j = 0; j < flames.size(); ++j) {
            MotionCanvas canvas(19, 8);
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 19; ++u) {
                    const double dx = u + 0.5 - 9;
                    const double dy = v + 0.5 - 4;
                    // Distance from the glow's centre, scaled so that 1 is the rim of an ellipse
                    // reaching 9 columns and 4 rows each way. The four middle pixels have d near
                    // 0.14, so the opacity peaks at about 0.24 before glowStrength.
                    const double d = std::sqrt((dx / 9) * (dx / 9) + (dy / 4) * (dy / 4));
                    if (d < 1) {
                        canvas.paint(u, v, LandArt::paint(glow, (1 - d) * (1 - d) * 0.32 * glowStrength[j]));
                    }
                }
            }
            for (std::size_t r = 0; r < flames[j].size(); ++r) {
                for (std::size_t k = 0; k < flames[j][r].size(); ++k) {
                    const auto found = flat.find(flames[j][r][k]);
                    if (found != flat.end()) {
                        // With the track's left edge at x - 6, the flame covers columns x + 1 to x
                        // + 3 and ends on row 25, right above the bracket. Characters without an
                        // entry in `flat` leave the glow visible.
                        canvas.set(7 + static_cast<int>(k), static_cast<int>(r), LandArt::paint(found->second));
                    }
                }
            }
            contents.frames.push_back(canvas.image());
        }
        out.push_back({"torch." + std::to_string(i),
                       std::move(contents),
                       {x - 6, 22, 19, 8},
                       FrameTiming(3, 3),
                       2 * i,
                       std::nullopt});
    }
    return out;
}

}  // namespace kestrovan
