/*
 * Pins how rows of characters become a frame of pixels, with one character for each art pixel. The
 * canvas has a border of one pixel on every side to hold the outline, so art position (x, y) lies
 * at (x + 1, y + 1). The tests start with single characters, go on to shading, outlines and
 * remaps, then cover what is derived from a finished frame: glow, emissive pixels and rims. Hashes
 * of a larger figure at the end catch changes that the small cases miss.
 */
#include "hibit/HiBitBaker.h"
#include "hibit/Ramps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan {

// GoogleTest finds this through the namespace of RGBA, so it has to stay outside the unnamed
// namespace below. The casts print numbers where a byte would come out as a character.
void PrintTo(const RGBA& c, std::ostream* out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// Ramps run from light to dark: the tests expect index 0 at the lit corner, 4 for the outline on
// the lit side and 5 on the shadow side. Pass the upper-case letter, as the lower-case one has no
// ramp of its own.
const Ramp& ramp(char letter) {
    return Ramps::materials().at(letter);
}

BakedFrame baked(const std::vector<std::string>& rows, BakeMode mode = BakeMode::shade, const ArtRemap& remap = {}) {
    std::optional<BakedFrame> frame = HiBitBaker::bake(rows, mode, remap);
    if (!frame) {
        // A fatal assertion needs a function that returns void, so this records a failure and
        // hands back an empty frame.
        ADD_FAILURE() << "no frame";
        return {};
    }
    return *frame;
}

// The canvas pixel of art pixel (x, y).
RGBA art(const BakedFrame& frame, int x, int y) {
    // Positions just outside the art are valid too and read the border: x = -1 is the canvas
    // column 0.
    return frame.pixels.at(x + 1, y + 1);
}

TEST(HiBitBaker, SinglePixelInEveryMode) {
    const RGBA white(255, 255, 255, 255);
    const RGBA none;
    struct Case {
        std::string row;
        BakeMode mode;
        RGBA body;
        RGBA litSide;     // outline above and left of the pixel
        RGBA shadowSide;  // outline below and right of it
    };
    // The rows show how kinds of characters differ. A material is outlined from its own ramp, and
    // flat mode draws both cases with the middle colour and no outline. K has one outline colour
    // for all sides. An unknown character stays transparent but still gets the default outline,
    // and the effect character 3 keeps its colour even in hurt mode and has no outline.
    const Case cases[] = {
        {"R", BakeMode::shade, RGBA::hex("#ee4677"), ramp('R')[4], ramp('R')[5]},
        {"r", BakeMode::shade, RGBA::hex("#b62b66"), ramp('R')[4], ramp('R')[5]},
        {"R", BakeMode::flat, ramp('R')[2], none, none},
        {"r", BakeMode::flat, ramp('R')[2], none, none},
        {"R", BakeMode::white, white, ramp('R')[4], ramp('R')[5]},
        {"R", BakeMode::hurt, RGBA(232, 57, 92, 255), HiBitBaker::hurtOutline(), HiBitBaker::hurtOutline()},
        {"R", BakeMode::hurtFade, RGBA(243, 116, 154, 255), ramp('R')[4], ramp('R')[5]},
        {"K", BakeMode::shade, RGBA::hex("#fff4b8"), RGBA::hex("#6a4210"), RGBA::hex("#6a4210")},
        {"K", BakeMode::hurt, RGBA(241, 152, 127, 255), HiBitBaker::hurtOutline(), HiBitBaker::hurtOutline()},
        {"E", BakeMode::white, white, RGBA::hex("#0e0816"), RGBA::hex("#0e0816")},
        {"?", BakeMode::shade, none, Ramps::defaultOutline(), Ramps::defaultOutline()},
        {"3", BakeMode::hurt, RGBA::hex("#ff3b75"), none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row + " " + std::string(rawValue(c.mode)));
        const BakedFrame frame = baked({c.row}, c.mode);
        EXPECT_EQ(frame.width, 1);
        // One art pixel plus a border on both sides: 1 + 2 = 3.
        EXPECT_EQ(frame.image->width(), 3);
        EXPECT_EQ(frame.mode, c.mode);
        EXPECT_EQ(frame.pixels.at(1, 1), c.body);
        EXPECT_EQ(frame.pixels.at(1, 0), c.litSide);
        EXPECT_EQ(frame.pixels.at(0, 1), c.litSide);
        EXPECT_EQ(frame.pixels.at(2, 1), c.shadowSide);
        EXPECT_EQ(frame.pixels.at(1, 2), c.shadowSide);
        // The outline spreads only to the four direct neighbours, so the corners stay empty.
        for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) {
            EXPECT_EQ(frame.pixels.at(x, y), none);
        }
        // Rims leave out the two lowest rows, so art of a single row has none.
        EXPECT_TRUE(frame.rimLeft.empty());
        EXPECT_TRUE(frame.rimRight.empty());
    }
}

TEST(HiBitBaker, ShadesFromTheHeightField) {
    // A 5 x 5 block: lit from the upper left, darker toward the lower right,
    // and the lower-case half in shadow.
    const BakedFrame block = baked({"RRRRR", "RRRRR", "RRRRR", "RRRRR", "RRRRR"});
    EXPECT_EQ(art(block, 0, 0), ramp('R')[0]);
    EXPECT_EQ(art(block, 2, 2), ramp('R')[2]);
    EXPECT_EQ(art(block, 4, 4), ramp('R')[4]);
    const BakedFrame shadowed = baked({"RRRRR", "RRRRR", "rrrrr", "rrrrr", "rrrrr"});
    EXPECT_EQ(art(shadowed, 0, 0), ramp('R')[0]);
    // Shadow moves the centre one step down the ramp, from 2 to 3. The lower right corner is at 4
    // with or without it.
    EXPECT_EQ(art(shadowed, 2, 2), ramp('R')[3]);
    EXPECT_EQ(art(shadowed, 4, 4), ramp('R')[4]);
    // "R" and "r" share a material, so the boundary between them is no edge.
    EXPECT_EQ(art(shadowed, 2, 1), art(block, 2, 1));
}

TEST(HiBitBaker, OutlineTakesTheFirstSolidNeighbourBelowRightLeftAbove) {
    // (1, 0) has R below, C right and Y left; (2, 1) has R left and C above.
    const BakedFrame frame = baked({"Y.C", "GR."});
    // An outline pixel above or left of its owner is lit and takes index 4; one to the right or
    // below takes 5. So (1, 0) takes R from below, while (2, 1) has nothing below or right and
    // takes R from the left before C from above.
    EXPECT_EQ(art(frame, 1, 0), ramp('R')[4]);
    EXPECT_EQ(art(frame, 2, 1), ramp('R')[5]);
    EXPECT_EQ(art(frame, 3, 0), ramp('C')[5]);
    EXPECT_EQ(art(frame, 0, 2), ramp('G')[5]);

    // An effect cell takes its own colour over the outline.
    const BakedFrame spark = baked({"R5"});
    // Without the effect, this cell would be the shadow-side outline of R.
    EXPECT_EQ(art(spark, 1, 0), Ramps::fx().at('5'));
}

TEST(HiBitBaker, RemapRecoloursMaterialLettersOnly) {
    // "R" remapped to the ramp of J bakes exactly like J, shadow and outline included.
    const ArtRemap toGreen{{'R', ramp('J')}};
    EXPECT_EQ(baked({".Rr", "RRr"}, BakeMode::shade, toGreen).pixels, baked({".Jj", "JJj"}).pixels);
    EXPECT_EQ(baked({".Rr", "RRr"}, BakeMode::flat, toGreen).pixels, baked({".Jj", "JJj"}, BakeMode::flat).pixels);

    const BakedFrame plain = baked({"RrK?"});
    // Only the upper-case material letter counts as a key, and it covers both cases. An entry for
    // 'r' alone therefore does nothing, K and ? are no materials, and H has no pixel in this row.
    const ArtRemap ignored{{'r', ramp('J')}, {'K', ramp('J')}, {'?', ramp('J')}, {'H', ramp('J')}};
    EXPECT_EQ(baked({"RrK?"}, BakeMode::shade, ignored).pixels, plain.pixels);
}

TEST(HiBitBaker, RefusesEmptyAndRaggedRows) {
    EXPECT_FALSE(HiBitBaker::bake({}, BakeMode::shade));
    EXPECT_FALSE(HiBitBaker::bake({""}, BakeMode::shade));
    // Rows must all be equally long, whether the odd one is shorter or longer than the first.
    EXPECT_FALSE(HiBitBaker::bake({"RRR", "RR"}, BakeMode::shade));
    EXPECT_FALSE(HiBitBaker::bake({"RR", "RRR"}, BakeMode::shade));
    EXPECT_FALSE(HiBitBaker::bake({std::string(HiBitBaker::maxSide + 1, 'R')}, BakeMode::shade));
    // A byte outside ASCII reads as an empty pixel.
    EXPECT_EQ(baked({"R\xc3"}).pixels, baked({"R."}).pixels);
}

TEST(HiBitBaker, GlowsOnlyForGlowingCharacters) {
    EXPECT_FALSE(baked({"EE"}).glowRaw);
    EXPECT_FALSE(baked({"EE"}).glow);
    EXPECT_FALSE(baked({"~:"}).glowRaw);  // effect characters without a glow colour

    for (const BakeMode mode : allBakeModes) {
        const BakedFrame frame = baked({"EK", "R3"}, mode);
        ASSERT_TRUE(frame.glowRaw);
        ASSERT_TRUE(frame.glow);
        // The glow canvas has a margin of five on each side: 2 + 2 * 5 = 12. Art pixel (1, 0)
        // therefore lies at (6, 5), and E and R in the left column leave their places blank.
        EXPECT_EQ(frame.glowRaw->width, 12);
        EXPECT_EQ(frame.glow->height(), 12);
        EXPECT_EQ(frame.glowRaw->at(6, 5), Ramps::flatGlow().at('K'));
        EXPECT_EQ(frame.glowRaw->at(6, 6), Ramps::fxGlow().at('3'));
        EXPECT_EQ(frame.glowRaw->at(5, 5), RGBA());
        EXPECT_EQ(frame.glowRaw->at(5, 6), RGBA());
    }
}

TEST(HiBitBaker, EmissiveKeepsThePaintedGlowingPixels) {
    const BakedFrame frame = baked({"EK", "R3"});
    const raster::ImageRef lit = HiBitBaker::emissive(frame);
    ASSERT_TRUE(lit);
    // The kept pixels have the colours painted in the frame, not the glow colours, and sit at
    // their places on the bordered 4 x 4 canvas.
    PixelBuffer expected(4, 4);
    expected.set(2, 1, frame.pixels.at(2, 1));
    expected.set(2, 2, frame.pixels.at(2, 2));
    EXPECT_EQ(*lit, *expected.image());

    // With nothing glowing there is no image at all, not a blank one, so callers have to test for
    // it.
    EXPECT_FALSE(HiBitBaker::emissive(baked({"ER"})));
    const BakedFrame white = baked({"ER"}, BakeMode::white);
    // In white mode the frame's whole image is emissive, though neither character in the row
    // glows.
    EXPECT_EQ(HiBitBaker::emissive(white), white.image);
}

TEST(HiBitBaker, RimsAreTheSideEdgesAboveTheTwoLowestRows) {
    const BakedFrame frame = baked({
        ".R..",
        "RRR.",
        "R5R.",
        "RRRR",
        "RRRR",
        "....",
    });
    // The two lowest rows are counted from the last row with solid pixels, so rows 3 and 4 are
    // left out and the empty row 5 does not count. The effect cell in row 2 is not solid, which
    // gives that row an edge on both sides of it. Pixels are listed row by row in art coordinates.
    EXPECT_EQ(frame.rimLeft, (std::vector<ArtPixel>{{1, 0}, {0, 1}, {0, 2}, {2, 2}}));
    EXPECT_EQ(frame.rimRight, (std::vector<ArtPixel>{{1, 0}, {2, 1}, {0, 2}, {2, 2}}));

    const raster::ImageRef mask = HiBitBaker::rimMask(frame, RimLight::Side::right, RGBA(255, 0, 0, 128));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 6);
    // Art pixel (2, 1) moves to (3, 2) on the canvas, and the image holds premultiplied colour:
    // 255 * 128 / 255 = 128.
    EXPECT_EQ(mask->pixel(3, 2), (raster::Pixel{128, 0, 0, 128}));
    EXPECT_EQ(mask->pixel(1, 2), raster::Pixel{});
    int lit = 0;
    for (const std::uint8_t byte : mask->bytes()) {
        lit += byte != 0;
    }
    // Four rim pixels with two non-zero bytes each, red and alpha.
    EXPECT_EQ(lit, 2 * 4);
}

TEST(HiBitBaker, BlurredGlowOfOnePixel) {
    PixelBuffer one(1, 1);
    one.set(0, 0, RGBA(255, 255, 255, 255));
    // The blur leaves 1/729 of the pixel; 0.35 + (1/729)(2 - 1/729)(0.65) of alpha.
    EXPECT_EQ(HiBitBaker::blurredGlow(one).at(0, 0), RGBA(255, 255, 255, 90));

    PixelBuffer line(7, 1);
    line.set(3, 0, RGBA(255, 0, 0, 255));
    const PixelBuffer glow = HiBitBaker::blurredGlow(line);
    // Colour is not dimmed along with alpha. The falloff is even on both sides and still reaches x
    // = 0, three pixels away.
    EXPECT_EQ(glow.at(3, 0).r, 255);
    EXPECT_EQ(glow.at(2, 0), glow.at(4, 0));
    EXPECT_GT(glow.at(2, 0).a, glow.at(1, 0).a);
    EXPECT_GT(glow.at(0, 0).a, 0);
    EXPECT_EQ(glow.at(0, 0).g, 0);

    EXPECT_EQ(HiBitBaker::blurredGlow(PixelBuffer(3, 3)), PixelBuffer(3, 3));
}

TEST(HiBitBaker, DiscAndTables) {
    const std::vector<HiBitBaker::Offset>& disc = HiBitBaker::offsets();
    // There are 69 whole-number offsets closer than 5. The twelve at exactly 5, such as (5, 0) and
    // (3, 4), are left out, which the last check confirms.
    ASSERT_EQ(disc.size(), 69u);
    EXPECT_EQ(disc.front().dx, 0);
    EXPECT_EQ(disc.front().distance, 0);
    for (std::size_t i = 1; i < disc.size(); ++i) {
        // Sorted from the centre outward, so a scan from the front meets the nearest offsets
        // first.
        EXPECT_LE(disc[i - 1].distance, disc[i].distance);
        EXPECT_EQ(disc[i].distance, std::hypot(disc[i].dx, disc[i].dy));
    }
    EXPECT_LT(disc.back().distance, 5);

    const HiBitBaker::Tables& tables = HiBitBaker::Tables::shared();
    EXPECT_EQ(tables.materials['R'], ramp('R'));
    // The tables are indexed by character, and an empty entry means that the character has no such
    // colour. The lower-case letter is empty here because its ramp is stored under the upper-case
    // one.
    EXPECT_FALSE(tables.materials['r']);
    EXPECT_EQ(tables.fx['~'], Ramps::fx().at('~'));
    EXPECT_FALSE(tables.fxGlow['~']);
    EXPECT_EQ(tables.flatOutline['h'], RGBA::hex("#3a120a"));
}

// Mixes in each byte before multiplying, so the order of the bytes matters as well as their
// values. The product wraps around at 64 bits, which is well defined for unsigned numbers.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// A knight with a shadowed cape edge, a glowing gem, a spark and a remap.
const std::vector<std::string> knight = {
    "....GGGG....", "...GGGGGG...", "...GAAAAG...", "...GSSSSG...", "...GSESEG...", "....SSSS...5", "..RRAAAARR.1",
    ".RRAAAKAARR.", ".RRAAAAAARr.", ".SrAAAAAArS.", ".S.DDDDDD.S.", "...BB..BB...", "...BB..BB...", "..bbb..bbb..",
};

TEST(HiBitBaker, BakesAreByteForByteStable) {
    const ArtRemap remap{{'R', Ramps::named().at("MS")}, {'A', Ramps::named().at("GM")}};
    struct Case {
        BakeMode mode;
        std::uint64_t pixels;
        std::uint64_t glow;
    };
    // The glow hash is the same in all modes because the glow depends on the characters and not on
    // how the body is drawn. Any change to shading, mixing or rounding alters the pixel hashes, so
    // these values need updating only when the new look is intended.
    const Case cases[] = {
        {BakeMode::shade, 18197330609735138540ull, 5923626854841164744ull},
        {BakeMode::white, 4241670818508419640ull, 5923626854841164744ull},
        {BakeMode::flat, 14572502361248636950ull, 5923626854841164744ull},
        {BakeMode::hurt, 12951453863901913176ull, 5923626854841164744ull},
        {BakeMode::hurtFade, 17595018848129120517ull, 5923626854841164744ull},
    };
    for (const Case& c : cases) {
        const BakedFrame frame = baked(knight, c.mode, remap);
        ASSERT_TRUE(frame.glowRaw);
        EXPECT_EQ(fnv1a(frame.pixels.bytes), c.pixels) << rawValue(c.mode);
        EXPECT_EQ(fnv1a(frame.glow->bytes()), c.glow) << rawValue(c.mode);
        // The stored image must match a fresh conversion of the pixels, as the two are kept side
        // by side in the frame.
        EXPECT_EQ(frame.image->bytes(), frame.pixels.image()->bytes());
    }
}

}  // namespace
}  // namespace kestrovan
