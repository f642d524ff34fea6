/*
 * Pins the pixels that the effect drawing functions return for a given step: zap, ink, shot, heal,
 * soul bolt and ice, plus the sprite tints. The effects yield lists of pixels in drawing order,
 * with an x, a height and a colour, and the tests count, filter and index those lists. PixelSheet
 * then turns such lists into images, and the last test hashes the sheets of the sample effects to
 * catch changes in the drawing.
 */
#include "scene/BeachEffectArt.h"
#include "scene/DungeonEffectArt.h"
#include "scene/IceArt.h"
#include "scene/PixelSheet.h"

#include "../../tools/effect-sheet/EffectSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kestrovan {
namespace {

using Pixel = IceArt::Pixel;
using Pixels = std::vector<Pixel>;

const RGBA white(255, 255, 255, 255);

// The comparator orders by all four channels, alpha included, so one hue at two opacities counts
// as two colours. It captures nothing and so converts to the function pointer in the set's type.
std::set<RGBA, bool (*)(const RGBA&, const RGBA&)> colours(const Pixels& pixels) {
    std::set<RGBA, bool (*)(const RGBA&, const RGBA&)> out(
        [](const RGBA& a, const RGBA& b) { return std::tie(a.r, a.g, a.b, a.a) < std::tie(b.r, b.g, b.b, b.a); });
    for (const Pixel& p : pixels) {
        out.insert(p.color);
    }
    return out;
}

// Matches alpha too and keeps the drawing order, which lets callers read front, back and an index
// as draw positions.
std::vector<Pixel> withColour(const Pixels& pixels, RGBA colour) {
    Pixels out;
    std::copy_if(pixels.begin(), pixels.end(), std::back_inserter(out),
                 [&](const Pixel& p) { return p.color == colour; });
    return out;
}

TEST(ZapArt, BoltToItselfIsAVerticalZigzagThatFadesAtStepTwo) {
    for (int step = 0; step < 4; ++step) {
        const Pixels pixels = ZapArt::pixels({30, 10}, {30, 10}, step);
        const RGBA core = step == 2 ? RGBA(127, 224, 255, 153) : white;
        const RGBA halo(41, 227, 255, step == 2 ? 64 : 115);
        EXPECT_EQ(colours(pixels).size(), 2u) << step;
        const Pixels corePixels = withColour(pixels, core);
        const Pixels haloPixels = withColour(pixels, halo);
        ASSERT_FALSE(corePixels.empty()) << step;
        EXPECT_EQ(corePixels.size() + haloPixels.size(), pixels.size());
        // Every core cell is on x 30 and stays within the ±2 jitter; the halo
        // is drawn first and surrounds it.
        for (const Pixel& p : corePixels) {
            EXPECT_EQ(p.x, 30);
            EXPECT_LE(std::abs(p.up - 10), 2);
        }
        EXPECT_EQ(pixels.back().color, core);
        EXPECT_EQ(pixels.front().color, halo);
        EXPECT_EQ(corePixels.front().up, 10);
        EXPECT_EQ(corePixels.back().up, 10);
    }
}

TEST(ZapArt, BoltShapeChangesWithTheStep) {
    const auto core = [](int step) {
        std::vector<int> ups;
        for (const Pixel& p : ZapArt::pixels({0, 10}, {70, 10}, step)) {
            if (p.color.a == 255 || p.color.a == 153) {
                ups.push_back(p.up);
            }
        }
        return ups;
    };
    EXPECT_NE(core(0), core(1));
    // Repeating a step must give the same bolt, so the jitter may depend on the arguments but not
    // on state kept between calls.
    EXPECT_EQ(core(0), core(0));
}

TEST(InkArt, OpacityFadesInOverThreeAndOutOverSix) {
    const std::vector<float> six = InkArt::opacity(6);
    // These values fit the smaller of (i + 1) / 3 and (n - i) / 7. With n = 6 the third step gets
    // min(1, 4/7), so a cloud this short does not reach full opacity; with n = 12 it does.
    const std::vector<float> expected{1.0f / 3, 2.0f / 3, 4.0f / 7, 3.0f / 7, 2.0f / 7, 1.0f / 7};
    ASSERT_EQ(six.size(), expected.size());
    for (std::size_t i = 0; i < six.size(); ++i) {
        EXPECT_FLOAT_EQ(six[i], expected[i]) << i;
    }
    const std::vector<float> twelve = InkArt::opacity(12);
    EXPECT_FLOAT_EQ(twelve[2], 1);
    EXPECT_FLOAT_EQ(twelve[5], 1);
    EXPECT_FLOAT_EQ(twelve[6], 6.0f / 7);
    EXPECT_TRUE(InkArt::opacity(0).empty());
}

TEST(InkArt, CloudGrowsThenDrips) {
    const auto has = [](const Pixels& pixels, int x, int up) {
        return std::any_of(pixels.begin(), pixels.end(), [&](const Pixel& p) { return p.x == x && p.up == up; });
    };
    const RGBA drip(110, 106, 144, 230);
    const Pixels first = InkArt::pixels(40, -7, 7, 22, 0);
    const Pixels grown = InkArt::pixels(40, -7, 7, 22, 3);
    // At step 0 the ellipses have a third of their radii: the third one
    // (centre x h - 1, row 7, radius 6) reaches two columns right of its
    // centre, not three; grown, it reaches six.
    EXPECT_TRUE(has(first, 41, 22 - 1 - 7));
    EXPECT_FALSE(has(first, 42, 22 - 1 - 7));
    EXPECT_TRUE(has(grown, 45, 22 - 1 - 7));
    // A third of the radius is about a ninth of the area, so the factor 3 leaves room for rounding
    // and overlap.
    EXPECT_LT(first.size() * 3, grown.size());
    for (int step = 0; step < 4; ++step) {
        EXPECT_TRUE(withColour(InkArt::pixels(40, -7, 7, 22, step), drip).empty()) << step;
    }
    const Pixels dripping = withColour(InkArt::pixels(40, -7, 7, 22, 4), drip);
    ASSERT_EQ(dripping.size(), 6u);
    // Drip offsets 0, 5, 10 around h - 5 (h = 40, drift round(sin 4/6) = 1); c = 4, 8, 3.
    EXPECT_EQ(dripping[0], (Pixel{36, 22 - 12 - 4, drip}));
    EXPECT_EQ(dripping[2], (Pixel{41, 22 - 12 - 8, drip}));
    EXPECT_EQ(dripping[4], (Pixel{46, 22 - 12 - 3, drip}));
    EXPECT_EQ(dripping[5], (Pixel{46, 22 - 13 - 3, drip}));
    // Each drip falls one row a step.
    const Pixels later = withColour(InkArt::pixels(40, -7, 7, 22, 5), drip);
    EXPECT_EQ(later[0].up, dripping[0].up - 1);
    // The lit top is above the dark underside.
    const Pixels grownAll = InkArt::pixels(40, -7, 7, 22, 6);
    const Pixels lit = withColour(grownAll, RGBA(168, 160, 216, 242));
    const Pixels under = withColour(grownAll, RGBA(110, 106, 144, 242));
    ASSERT_FALSE(lit.empty());
    ASSERT_FALSE(under.empty());
    const auto top = [](const Pixels& p) {
        return std::max_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.up < b.up; })->up;
    };
    EXPECT_GT(top(lit), top(under));
    EXPECT_LE(top(lit), 22 - 1 + 6);
}

TEST(ShotArt, StreakRunsFromMuzzleHalfThenHeroHalf) {
    const RGBA flare(255, 176, 80, 128);
    // Hero and muzzle equal: one column, white head and two flare pixels.
    EXPECT_EQ(ShotArt::pixels(20, 20, 0), (Pixels{{20, 7, white}, {20, 8, flare}, {20, 6, flare}}));
    // Hero right of the muzzle: nothing once the tracer would run backwards.
    EXPECT_TRUE(ShotArt::pixels(30, 20, 1).empty());

    const Pixels first = ShotArt::pixels(12, 50, 0);   // from m = 31 to 50
    const Pixels second = ShotArt::pixels(12, 50, 1);  // from 12 to 31
    // The midpoint is (12 + 50) / 2 = 31 and belongs to both halves, which is why each has 20
    // columns. The white head is the end nearer the hero in either step.
    EXPECT_EQ(first.front(), (Pixel{31, 7, white}));
    EXPECT_EQ(second.front(), (Pixel{12, 7, white}));
    EXPECT_EQ(first.size(), 20u + 6u);
    // The tail fades to a quarter: round(0.25 × 255).
    EXPECT_EQ(first.back(), (Pixel{50, 7, RGBA(255, 225, 168, 64)}));
    EXPECT_EQ(second.back(), (Pixel{31, 7, RGBA(255, 225, 168, 64)}));
}

TEST(HealArt, MoteArcsToItsTarget) {
    const auto coreAt = [](int step) {
        const Pixels p = HealArt::mote({100, 12}, {70, 12}, step);
        EXPECT_EQ(p.size(), 16u + 4u);
        // Sixteen halo pixels are drawn before the four core pixels, so index 16 is the first core
        // pixel.
        return p[16];
    };
    // Lifted by 4 sin(pi/3) = 3.46 rows at steps 0 and 1; at the target at step 2.
    EXPECT_EQ(coreAt(0), (Pixel{90, 15, HealArt::core}));
    EXPECT_EQ(coreAt(1), (Pixel{80, 15, HealArt::core}));
    EXPECT_EQ(coreAt(2), (Pixel{70, 12, HealArt::core}));
    const Pixels last = HealArt::mote({100, 12}, {70, 12}, 2);
    EXPECT_EQ(last.front(), (Pixel{69, 10, RGBA(0xa9, 0x8c, 0xff, 153)}));
}

TEST(HealArt, SigilRingLosesEveryFifthPointAndFadesOut) {
    const auto ring = [](int step) {
        Pixels out;
        for (const Pixel& p : HealArt::sigil(40, 10, step)) {
            const RGBA opaque(p.color.r, p.color.g, p.color.b, 255);
            // Alpha is replaced by 255 to compare hue alone. The violet disc shares its hue with
            // ring points, so its alpha 89 is what excludes it; this works at the full-strength
            // steps used here.
            if (opaque == HealArt::lilac || (opaque == HealArt::violet && p.color.a != 89 && p.color.a != 0)) {
                out.push_back(p);
            }
        }
        return out;
    };
    // The disc's alpha is round(0.35 × 255) = 89; ring and cross 230.
    EXPECT_EQ(ring(0).size(), 40u);
    EXPECT_EQ(ring(2).size(), 40u);
    EXPECT_EQ(ring(3).size(), 32u);
    for (const int step : {12, 13, 20}) {
        for (const Pixel& p : HealArt::sigil(40, 10, step)) {
            EXPECT_EQ(p.color.a, 0) << step;
        }
    }
    const Pixels nine = HealArt::sigil(40, 10, 10);  // strength 2/3
    // At strength 2/3 the cross goes from 0.9 × 255 = 230 to 0.6 × 255 = 153; by step 12 the
    // strength has reached 0.
    EXPECT_EQ(nine.back(), (Pixel{40, 8, RGBA(0xef, 0xe4, 0xff, 153)}));
    // The disc at step 0 has radius 3 around the centre.
    const Pixels zero = HealArt::sigil(40, 10, 0);
    EXPECT_EQ(zero.front(), (Pixel{37, 10, RGBA(0xa9, 0x8c, 0xff, 89)}));
}

TEST(SoulBoltArt, SevenFramesFromBossToHero) {
    const auto frames = SoulBoltArt::frames(14, {});
    ASSERT_EQ(frames.size(), 7u);
    // Flight: the core's lower-left cell moves from x 116 + (14 - 120)/4 to 14 - 4, at up 18, 16, 13, 11.
    const std::vector<ArtCell> cores{{90, 18}, {63, 16}, {37, 13}, {10, 11}};
    // The x values step by (14 - 120) / 4 = -26.5 from 116: 89.5 gives 90, then 63, 36.5 gives 37,
    // and 10. The first core pixel lies one row below the height listed.
    for (std::size_t t = 0; t < 4; ++t) {
        const Pixels core = withColour(frames[t], SoulBoltArt::core);
        ASSERT_EQ(core.size(), 4u);
        EXPECT_EQ((ArtCell{core.front().x, core.front().up}), (ArtCell{cores[t].x, cores[t].up - 1})) << t;
        EXPECT_EQ(frames[t].size(), 36u + 16u + 4u + 8u);
    }
    const std::vector<std::uint8_t> trail{122, 92, 61, 31};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(withColour(frames[0], RGBA(0xc4, 0xe2, 0x3a, trail[k])).size(), 4u) << k;
    }
    // Impact: ten points on a ring of radius 2, 4, 6 around (10, 11).
    EXPECT_EQ(frames[4].front(), (Pixel{12, 11, SoulBoltArt::lit}));
    EXPECT_EQ(frames[6].front(), (Pixel{16, 11, SoulBoltArt::lit}));

    // Cleared cells are left out, and all seven frames remain even when empty.
    std::unordered_set<ArtCell> everything;
    for (const auto& frame : frames) {
        for (const Pixel& p : frame) {
            everything.insert({p.x, p.up});
        }
    }
    // Clearing the union of all drawn cells empties each frame, yet the count stays 7, so a
    // frame's index keeps its meaning as a time step.
    const auto cleared = SoulBoltArt::frames(14, everything);
    ASSERT_EQ(cleared.size(), 7u);
    for (const auto& frame : cleared) {
        EXPECT_TRUE(frame.empty());
    }
    const auto partly = SoulBoltArt::frames(14, {{12, 11}});
    EXPECT_EQ(partly[4].size(), 9u);
}

TEST(IceArt, CrustGrowsToAtMostSevenThenCrumblesWhileShardsRise) {
    // A column's height is its number of pixels, and a column with none left has no entry, so the
    // height checks skip it. The loop bound is written i + 12 < size() so that a list of fewer
    // than twelve pixels cannot wrap an unsigned subtraction.
    const auto columns = [](int step) {
        std::map<int, int> heights;
        const Pixels pixels = IceArt::pixels(60, -8, 8, 18, step);
        // The last twelve pixels are the four shards.
        for (std::size_t i = 0; i + 12 < pixels.size(); ++i) {
            heights[pixels[i].x] += 1;
        }
        return heights;
    };
    const auto grown = columns(5);
    // The crust is inset by 2 on the left and 3 on the right: 60 - 8 + 2 = 54 and 60 + 8 - 3 = 65.
    // The last case in this test gets its empty range from the same rule.
    EXPECT_EQ(grown.begin()->first, 54);
    EXPECT_EQ(grown.rbegin()->first, 65);
    int total = 0;
    for (const auto& [x, height] : grown) {
        EXPECT_GE(height, 3) << x;
        EXPECT_LE(height, 7) << x;
        total += height;
    }
    for (const auto& [x, height] : columns(0)) {
        EXPECT_LE(height, 2) << x;
    }
    int crumbled = 0;
    for (const auto& [x, height] : columns(11)) {
        crumbled += height;
    }
    EXPECT_LT(crumbled, total * 85 / 100);
    EXPECT_GT(crumbled, total * 45 / 100);

    const auto shardTop = [](int step) {
        return IceArt::pixels(60, -8, 8, 18, step).at(IceArt::pixels(60, -8, 8, 18, step).size() - 12);
    };
    // Shard 1 at round(54 + 0.2 × 11) = 56, up ceil(0.55 × 16 - 0.5) = 9; rising from step 10.
    EXPECT_EQ(shardTop(5), (Pixel{56, 9, RGBA(212, 251, 255, 230)}));
    EXPECT_EQ(shardTop(9).up, 9);
    EXPECT_EQ(shardTop(10).up, 10);
    EXPECT_EQ(shardTop(12).up, 12);

    EXPECT_TRUE(IceArt::pixels(60, 0, 4, 18, 5).empty());  // x1 = 61 < x0 = 62
}

TEST(SpriteTints, TintTheBodyAndRecolourTheOutline) {
    PixelBuffer shade(3, 1);
    // This buffer serves as a mask for the body: a pixel drawn in shade but absent here is taken
    // as outline and replaced whole, alpha included, instead of being tinted.
    PixelBuffer flat(3, 1);
    shade.set(0, 0, RGBA(100, 50, 0, 255));  // body
    flat.set(0, 0, RGBA(1, 1, 1, 255));
    shade.set(1, 0, RGBA(10, 10, 10, 128));  // outline: no flat pixel
    // (2, 0) stays transparent.

    const PixelBuffer frozen = IceArt::frozen(shade, flat);
    // round(c + (tint - c) × 0.5) toward #c8f4ff.
    EXPECT_EQ(frozen.at(0, 0), RGBA(150, 147, 128, 255));
    EXPECT_EQ(frozen.at(1, 0), IceArt::outline);
    EXPECT_EQ(frozen.at(2, 0).a, 0);

    const PixelBuffer healed = HealArt::flash(shade, flat);
    // round(c + (tint - c) × 0.35) toward #e6dcff: 100 + 130 × .35 = 145.5, 50 + 170 × .35 = 109.5, 0 + 89.25.
    EXPECT_EQ(healed.at(0, 0), RGBA(146, 110, 89, 255));
    EXPECT_EQ(healed.at(1, 0), HealArt::violet);

    // Buffers of different size cannot be matched pixel by pixel, so the result is a transparent
    // buffer of shade's size, 3 by 1.
    const PixelBuffer mismatched = IceArt::frozen(shade, PixelBuffer(3, 2));
    EXPECT_EQ(mismatched, PixelBuffer(3, 1));
}

TEST(PixelSheet, FramesShareOneFrameAboveTheGround) {
    const RGBA red(255, 0, 0, 255);
    const RGBA blue(0, 0, 255, 255);
    // The frames share the box x 5 to 8 and up 0 to 2. Image rows run downward, so up 2 lands in
    // row 0 and up 0 in row 2; x 8 lands in column 8 - 5 = 3.
    const auto sheet = PixelSheet::make({{{5, 2, red}, {7, -1, red}}, {{8, 0, blue}, {8, 0, red}}, {}});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->left, 5);
    EXPECT_EQ(sheet->bottom, 0);
    EXPECT_EQ(sheet->width, 4);
    EXPECT_EQ(sheet->height, 3);
    ASSERT_EQ(sheet->images.size(), 3u);
    EXPECT_EQ(sheet->images[0]->pixel(0, 0), (raster::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(sheet->images[0]->pixel(2, 2).a, 0);                              // the pixel below ground is dropped
    EXPECT_EQ(sheet->images[1]->pixel(3, 2), (raster::Pixel{255, 0, 0, 255}));  // later pixels win
    EXPECT_EQ(sheet->images[2]->pixel(3, 2).a, 0);

    // No sheet results when nothing lies above ground, when there are no frames, or when a side
    // exceeds maxSide: columns 0 to maxSide are one too many.
    EXPECT_FALSE(PixelSheet::make({{{5, -1, red}}, {{6, -3, blue}}}));
    EXPECT_FALSE(PixelSheet::make({}));
    EXPECT_FALSE(PixelSheet::make({{{0, 0, red}, {PixelSheet::maxSide, 0, red}}}));
}

// Running 64-bit FNV-1a hash: each byte is xored in before the multiplication, and the unsigned
// product wraps modulo 2^64. The state carries across calls, so the order of feeds is part of the
// result.
class Fnv1a {
public:
    void feed(std::uint8_t byte) {
        h_ ^= byte;
        h_ *= 1099511628211ull;
    }
    // Feeds the low byte first by shifting, so the hash does not depend on the host's byte order:
    // 258 goes in as 2, 1, 0, 0. The cast to a byte is needed to pick the byte overload.
    void feed(int value) {
        for (int shift = 0; shift < 32; shift += 8) {
            feed(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        }
    }
    void feed(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) {
            feed(byte);
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

// Position and size go in before the pixels, so a sheet that merely moves hashes differently.
// Changing this order would change the recorded values.
std::uint64_t fnv1a(const PixelSheet& sheet) {
    Fnv1a h;
    for (const int v : {sheet.left, sheet.bottom, sheet.width, sheet.height}) {
        h.feed(v);
    }
    for (const auto& image : sheet.images) {
        h.feed(image->bytes());
    }
    return h.value();
}

// The reviewed pictures (tools/effect-sheet draws them), byte for byte.
TEST(EffectArt, SampleSheetsAreDeterministic) {
    const std::map<std::string, std::uint64_t> recorded{
        {"zap", 15526737096461328701ull},        {"ink", 3791738023480185026ull},
        {"shot", 7880734239535611214ull},        {"heal mote", 15743451103156214648ull},
        {"heal sigil", 17125116123524146511ull}, {"soul bolt", 5406127503714788514ull},
        {"ice", 1778739889578077325ull},
    };
    const auto samples = samples::effectSamples();
    ASSERT_EQ(samples.size(), recorded.size());
    for (const auto& sample : samples) {
        const auto sheet = PixelSheet::make(sample.frames);
        ASSERT_TRUE(sheet) << sample.name;
        EXPECT_EQ(sheet->images.size(), sample.frames.size());
        // at() throws for a sample name absent from the table, which fails the test. A deliberate
        // change to an effect or to a sample needs a new number there.
        EXPECT_EQ(fnv1a(*sheet), recorded.at(sample.name)) << sample.name;
    }
}

}  // namespace
}  // namespace kestrovan
