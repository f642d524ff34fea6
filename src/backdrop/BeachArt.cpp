/*
 * Turns the fixed tables of the class into the beach's pictures. The headland profile, the
 * lighthouse rows and the palm pixels each come from one static helper, and both the far layer and
 * the skyline mask read them, so the mask follows the shapes that are painted. The far layer in
 * turn asks the mask where motes may go. Ground and sea take their variation from a fixed seed and
 * from hashes, so a palette changes colours, not positions.
 */
#include "backdrop/BeachArt.h"

#include "backdrop/FarCanvas.h"
#include "backdrop/LandArt.h"
#include "hibit/PixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// Marks sea, headland, palms and lighthouse as covered. The lighthouse comes last and claims only
// pixels that are still free, so a pixel in `towers` is also in `covered` but never belongs to the
// headland or a palm.
SkyArt::Mask computeMask() {
    std::vector<bool> covered(220 * 39, false);
    std::vector<bool> towers(220 * 39, false);
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 220; ++x) {
            covered[static_cast<std::size_t>(y) * 220 + x] = y >= 31 || y >= BeachArt::headTop(x);
        }
    }
    for (const auto& p : BeachArt::palmPixels()) {
        if (p.x >= 0 && p.x < 220 && p.y >= 0 && p.y < 39) {
            covered[static_cast<std::size_t>(p.y) * 220 + p.x] = true;
        }
    }
    for (const auto& row : BeachArt::lighthouseRows()) {
        for (int x = BeachArt::lighthouseX - row.half; x <= BeachArt::lighthouseX + row.half; ++x) {
            // No bounds check as for the palms: the lighthouse stays within columns 50 to 54 and
            // rows 22 to 27.
            const std::size_t i = static_cast<std::size_t>(row.y) * 220 + x;
            if (!covered[i]) {
                covered[i] = true;
                towers[i] = true;
            }
        }
    }
    return SkyArt::Mask::make(covered, std::move(towers));
}

}  // namespace

// Interpolates the headland line at the column's centre and rounds. Column 52 has its centre at
// 52.5, between (48, 27) and (56, 29): 27 + 4.5 / 8 * 2 = 28.125, so row 28. The points must stay
// in rising x order, because the first one at or beyond the centre ends the segment.
int BeachArt::headTop(int x) {
    const double c = x + 0.5;
    for (std::size_t i = 1; i < headland.size(); ++i) {
        if (headland[i][0] >= c) {
            const auto& a = headland[i - 1];
            const auto& b = headland[i];
            return floorInt(a[1] + (c - a[0]) / (b[0] - a[0]) * (b[1] - a[1]) + 0.5);
        }
    }
    return 36;
}

std::vector<BeachArt::Row> BeachArt::lighthouseRows() {
    std::vector<Row> rows{{22, 1, Part::roof}, {23, 1, Part::housing}};
    // The tower stops just above the headland, which leaves rows 24 to 27: 24 and 25 plain, 26 and
    // 27 striped, with only row 27 at the wider half of 2.
    for (int y = 24; y < headTop(lighthouseX); ++y) {
        rows.push_back({y, y < 27 ? 1 : 2, ((y - 24) / 2) % 2 == 1 ? Part::stripe : Part::body});
    }
    return rows;
}

const std::vector<BeachArt::Pixel>& BeachArt::palmPixels() {
    static const std::vector<Pixel> pixels = [] {
        std::vector<Pixel> out;
        for (const Palm& palm : palms) {
            for (int y = palm.top; y <= 35; ++y) {
                // The shift grows with the square of the height, so the trunk bends most near its
                // top. For the first palm t is 11 / 21 at row 25, which gives 0.274 * 4 = 1.1 and
                // a shift of 1; at the top t is 1 and the shift is the full 4.
                const double t = (36.0 - y) / (36.0 - palm.top);
                out.push_back({palm.x + floorInt(t * t * palm.lean + 0.5), y});
            }
            for (std::size_t r = 0; r < fronds.size(); ++r) {
                for (std::size_t j = 0; j < fronds[r].size(); ++j) {
                    if (fronds[r][j] == 'X') {
                        // Taking off 6 and 2 puts the middle column and the third row of the frond
                        // pattern on the trunk's top pixel.
                        out.push_back(
                            {palm.x + palm.lean - 6 + static_cast<int>(j), palm.top - 2 + static_cast<int>(r)});
                    }
                }
            }
        }
        return out;
    }();
    return pixels;
}

raster::ImageRef BeachArt::far(const LandPalette& palette) const {
    const auto& base = palette.base;
    return FarCanvas::bake(LandArt::seeds(Land::beach).far, base.haze, false, [&](Bitmap& bitmap, Mulberry32& rng) {
        bitmap.fill(0, 31, 220, 1, LandArt::paint(palette.color("sea", 0)));
        bitmap.fill(0, 32, 220, 2, LandArt::paint(palette.color("sea", 1)));
        bitmap.fill(0, 34, 220, 2, LandArt::paint(palette.color("sea", 2)));
        const double cloudAlpha = palette.alpha("cloud");
        if (cloudAlpha > 0) {
            const auto cloud = LandArt::paint(palette.color("cloud", 0), cloudAlpha);
            for (const Cloud& c : clouds) {
                const double half = c.w / 2.0;
                for (int row = c.y - 1; row <= c.y + 4; ++row) {
                    for (int col = c.x - 1; col <= c.x + c.w + 1; ++col) {
                        // An ellipse around (c.x + half, c.y + 1.5) with a half-height of 2. Row
                        // c.y - 1 gives u = -1 and fails the test, so a cloud is three rows tall.
                        const double u = (row + 0.5 - (c.y + 1.5)) * 0.5;
                        const double v = (col + 0.5 - (c.x + half)) / half;
                        if (u * u + v * v < 1) {
                            bitmap.paint(col, row, cloud);
                        }
                    }
                }
            }
        }
        for (int x = 0; x <= 65; ++x) {
            const int h = headTop(x);
            if (h < 36) {
                bitmap.fill(x, h, 1, 36 - h, LandArt::paint(base.ridge));
                if (x <= 59) {
                    bitmap.paint(x, h, LandArt::paint(base.edge));
                }
            }
        }
        for (const Row& row : lighthouseRows()) {
            const RGBA c = row.part == Part::housing ? RGBA::hex("#100c18")
                           : row.part == Part::body  ? base.tower
                                                     : palette.color("stripe", 0);
            bitmap.fill(lighthouseX - row.half, row.y, 2 * row.half + 1, 1, LandArt::paint(c));
        }
        const auto palm = LandArt::paint(palette.color("palm", 0));
        for (const Pixel& p : palmPixels()) {
            bitmap.paint(p.x, p.y, palm);
        }
        const SkyArt::Mask* open = mask();
        LandArt::motes(bitmap, base, rng, [open](int x, int y) { return open->alpha(x, y) == 255; });
    });
}

raster::ImageRef BeachArt::ground(const LandPalette& palette) const {
    const auto& g = palette.base.ground;
    PixelBuffer buffer(220, 6);
    Mulberry32 rng(LandArt::seeds(Land::beach).ground);
    for (int x = 0; x < 220; ++x) {
        // Three numbers are drawn for every column whatever they lead to, so changing a threshold
        // leaves the other columns' numbers as they were.
        const double r1 = rng.next();
        const double r2 = rng.next();
        const double r3 = rng.next();
        buffer.set(x, 3, r1 < 0.2 ? g.top[0] : g.top[1]);
        buffer.set(x, 4, r2 < 0.2 ? g.mid[0] : g.mid[1]);
        buffer.set(x, 5, g.low);
        if (r3 < 0.03) {
            buffer.set(x, 2, g.grass[0]);
            // The grass tip leans one column to the right, and the last column has no room for it.
            if (x < 219) {
                buffer.set(x + 1, 1, g.grass[1]);
            }
        } else if (r3 < 0.06) {
            buffer.set(x, 2, g.stone);
        }
    }
    return buffer.image();
}

const SkyArt::Mask* BeachArt::mask() const {
    static const SkyArt::Mask shared = computeMask();
    return &shared;
}

std::vector<MotionTrack> BeachArt::tracks(const LandPalette& palette) const {
    const auto glint = LandArt::paint(palette.color("glint", 0), 0.85);
    // The foam is one soft line along the shore, brighter where it breaks:
    // bright columns alone read as dashes on the thin sea.
    const auto foam = LandArt::paint(palette.color("foam", 0), 0.5);
    const auto foamLine = LandArt::paint(palette.color("foam", 0), 0.25);
    MotionTrack::Contents sea;
    // Glints depend on c % 4 and c % 2, the foam on c % 3, so the pattern repeats after exactly 12
    // frames. Another frame count would break the cycle where it starts again.
    for (int c = 0; c < 12; ++c) {
        MotionCanvas canvas(220, 5);
        for (int i = 0; i < 14; ++i) {
            if (unitHash(i, c % 4) < 0.35) {
                continue;
            }
            // The place hashes use only i, so a glint keeps its spot and sways by one column
            // between even and odd frames.
            const int start = floorInt(unitHash(i, 21) * 210) + c % 2;
            const int row = floorInt(unitHash(i, 22) * 4);
            const int length = floorInt(unitHash(i, 23) * 3) + 1;
            for (int x = start; x < start + length; ++x) {
                canvas.paint(x, row, glint);
            }
        }
        for (int x = 0; x < 220; ++x) {
            canvas.paint(x, 4, unitHash(x, 30 + c % 3) < 0.5 ? foam : foamLine);
        }
        sea.frames.push_back(canvas.image());
    }
    MotionCanvas lit(5, 3);
    const RGBA glow = RGBA::hex("#ffb050");
    for (int g = 0; g <= 2; ++g) {
        for (int o = -2; o <= 2; ++o) {
            // Opacity falls with the distance from the middle: 0.55 at the centre, about 0.15 in
            // the corners, where t is 1.04.
            const double t = std::sqrt((o / 2.5) * (o / 2.5) + ((g - 1) / 1.5) * ((g - 1) / 1.5));
            const double b = 1 - 0.7 * t;
            if (b > 0) {
                lit.paint(o + 2, g, LandArt::paint(glow, 0.55 * b));
            }
        }
    }
    for (int x = 1; x <= 3; ++x) {
        lit.set(x, 1, LandArt::paint(RGBA::hex("#fff2b0")));
    }
    // The second frame is an empty canvas, the dark half of the blink.
    MotionTrack::Contents lamp{{lit.image(), MotionCanvas(5, 3).image()}};
    std::vector<MotionTrack> out;
    out.push_back({"sea", std::move(sea), {0, 31, 220, 5}, FrameTiming(12, 6), 0, std::nullopt});
    // This rectangle is centred on lighthouseX and the housing row 23 but written as plain
    // numbers, so moving the lighthouse means changing it too.
    out.push_back({"lamp", std::move(lamp), {50, 22, 5, 3}, FrameTiming(2, 12), 0, std::string("lamp")});
    return out;
}

}  // namespace kestrovan
