/*
 * Checks how a contact shadow is drawn, cached, sized, placed and faded. The buffer test states
 * exact alphas for a three-row strip, and the image test covers the premultiplied, cached form of
 * that drawing. The remaining tests use hand-made frames, text grids and sky weights to fix the
 * separate calculations of width, footprint, body pixels and opacity. The cases share no fixture,
 * so each one builds its own input.
 */
#include "scene/ContactShadow.h"

#include "hibit/Ramps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrovan {
namespace {

// The alphas of one row of a shadow buffer.
std::vector<int> alphas(const PixelBuffer& buffer, int row) {
    std::vector<int> out;
    for (int x = 0; x < buffer.width; ++x) {
        out.push_back(buffer.at(x, row).a);
    }
    return out;
}

TEST(ContactShadow, BufferIsAThreeRowPill) {
    struct Row {
        int canvas;
        int width;
        float strength;
        std::vector<int> middle;
        std::vector<int> outer;
    };
    // With canvas 10 and width 6 the left edge is e = (10 - 6) / 2 = 2, so the middle row covers
    // columns 2 to 7. Its two end columns get 0.6 × 255 = 153 and the rest 255; the outer rows
    // start one column further in and are 153 throughout.
    const std::vector<Row> rows{
        {10, 6, 1, {0, 0, 153, 255, 255, 255, 255, 153, 0, 0}, {0, 0, 0, 153, 153, 153, 153, 0, 0, 0}},
        // Longer than the canvas: only the columns inside are drawn (e = -2).
        {4, 8, 1, {255, 255, 255, 255}, {153, 153, 153, 153}},
        {7, 1, 1, {0, 0, 0, 153, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {6, 2, 1, {0, 0, 153, 153, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // Inset a fifth from 10 on: 2.
        {12,
         10,
         0.5f,
         {0, 77, 128, 128, 128, 128, 128, 128, 128, 128, 77, 0},
         {0, 0, 0, 77, 77, 77, 77, 77, 77, 0, 0, 0}},
        // An odd difference truncates toward zero: e = -1.
        {5, 8, 1, {255, 255, 255, 255, 255}, {153, 153, 153, 153, 153}},
        {0, 0, 1, {0}, {0}},
        {8, 4, 0, std::vector<int>(8, 0), std::vector<int>(8, 0)},
        {8, 4, -1, std::vector<int>(8, 0), std::vector<int>(8, 0)},
        {8, 4, std::nanf(""), std::vector<int>(8, 0), std::vector<int>(8, 0)},
        // Strength beyond 1 counts as 1.
        {4, 2, 3, {0, 153, 153, 0}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.canvas << " " << row.width << " " << row.strength);
        const PixelBuffer shadow = ContactShadow::buffer(row.canvas, row.width, row.strength);
        // Canvas 0 still yields one transparent column, which is why its expected rows hold a
        // single 0.
        EXPECT_EQ(shadow.width, std::max(row.canvas, 1));
        EXPECT_EQ(shadow.height, 3);
        EXPECT_EQ(alphas(shadow, 1), row.middle);
        EXPECT_EQ(alphas(shadow, 0), row.outer);
        EXPECT_EQ(alphas(shadow, 2), row.outer);
    }
    const RGBA pixel = ContactShadow::buffer(10, 6, 1).at(4, 1);
    EXPECT_EQ(pixel, RGBA(0x0a, 0x06, 0x12, 255));
}

TEST(ContactShadow, ImagesAreCachedPerCanvasWidthAndStrength) {
    const raster::ImageRef first = ContactShadow::image(10, 6, 0.5f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, ContactShadow::image(10, 6, 0.5f));
    EXPECT_NE(first, ContactShadow::image(10, 6, 0.6f));
    EXPECT_NE(first, ContactShadow::image(10, 4, 0.5f));
    EXPECT_EQ(first->width(), 10);
    EXPECT_EQ(first->height(), 3);
    // Premultiplied: (10 × 128 + 127) / 255 = 5.
    EXPECT_EQ(first->pixel(4, 1), (raster::Pixel{5, 3, 9, 128}));
    EXPECT_EQ(ContactShadow::image(0, 0, 1)->width(), 1);
}

TEST(ContactShadow, WidthShrinksWithLiftButKeepsItsParity) {
    struct Row {
        int base, lift, expected;
    };
    // Lift can take a width down only to 4 when it is even and to 5 when it is odd, and a base
    // below that is raised to it: 3 becomes 5, 2 becomes 4. A negative lift leaves 8 at 8.
    for (const Row& row : std::vector<Row>{
             {9, 5, 5}, {9, 30, 5}, {8, -3, 8}, {8, 1, 8}, {8, 2, 6}, {8, 30, 4}, {12, 4, 10}, {3, 0, 5}, {2, 0, 4}}) {
        EXPECT_EQ(ContactShadow::width(row.base, row.lift), row.expected) << row.base << " " << row.lift;
    }
}

TEST(ContactShadow, FootprintSpansTheLowestTwoRows) {
    ArtAnimation animation;
    animation.anchor = {6, 10};
    BakedFrame frame;
    frame.pixels = PixelBuffer(14, 12);
    EXPECT_EQ(ContactShadow::footprint(frame, animation), std::nullopt);

    // A wide body above two narrower feet rows; only the lowest two opaque rows count.
    for (int x = 1; x <= 12; ++x) {
        frame.pixels.set(x, 3, RGBA(1, 1, 1, 255));
    }
    for (int x = 3; x <= 9; ++x) {
        frame.pixels.set(x, 8, RGBA(1, 1, 1, 255));
    }
    // Alpha 40 is enough to count as opaque: row 8 starts at column 3, so the expected left edge 2
    // can come only from this pixel.
    frame.pixels.set(2, 9, RGBA(1, 1, 1, 40));
    frame.pixels.set(11, 9, RGBA(1, 1, 1, 255));
    // The left edge is relative to the anchor: 2 - 6 = -4. The span from 2 to 11 is 10 columns,
    // and taking off one outline column at each side leaves 8.
    EXPECT_EQ(ContactShadow::footprint(frame, animation), (ContactShadow::Footprint{2 - 6, 11 - 2 - 1}));

    // A foot three pixels wide, outline included, is widened to 4.
    BakedFrame narrow;
    narrow.pixels = PixelBuffer(8, 8);
    for (int x = 4; x <= 6; ++x) {
        narrow.pixels.set(x, 7, RGBA(1, 1, 1, 255));
    }
    EXPECT_EQ(ContactShadow::footprint(narrow, animation), (ContactShadow::Footprint{-2, 4}));

    // One opaque row at the very top scans only that row.
    BakedFrame top;
    top.pixels = PixelBuffer(8, 8);
    top.pixels.set(1, 0, RGBA(1, 1, 1, 255));
    top.pixels.set(7, 0, RGBA(1, 1, 1, 255));
    EXPECT_EQ(ContactShadow::footprint(top, animation), (ContactShadow::Footprint{-5, 5}));
}

TEST(ContactShadow, BodyPixelsSkipEmptyAndEffectCells) {
    ASSERT_FALSE(Ramps::fx().empty());
    const char effect = Ramps::fx().begin()->first;
    EXPECT_EQ(ContactShadow::bodyPixels({}), 0);
    // The first row counts one cell and the second two: dots and characters found in the effect
    // ramps add nothing.
    EXPECT_EQ(ContactShadow::bodyPixels({"..A.", std::string("aA") + effect + "."}), 3);
    EXPECT_EQ(ContactShadow::bodyPixels({std::string(3, effect), "...."}), 0);
}

TEST(ContactShadow, OpacityFollowsTheSkyAndTheLand) {
    EXPECT_FLOAT_EQ(ContactShadow::opacity(SkyWeights{{0, 0, 0, 0, 0, 1}}), 0.32f);
    EXPECT_FLOAT_EQ(ContactShadow::opacity(SkyWeights{{0.5, 0.5, 0, 0, 0, 0}}), 0.54f);
    EXPECT_FLOAT_EQ(ContactShadow::opacity(SkyWeights{{0, 0, 0.25, 0.25, 0.5, 0}}), 0.4225f);
    // No weight means no shadow: a sky of all zeros gives 0, not a default opacity.
    EXPECT_FLOAT_EQ(ContactShadow::opacity(SkyWeights{{0, 0, 0, 0, 0, 0}}), 0);
    EXPECT_FLOAT_EQ(ContactShadow::opacity(SkyWeights::at(-30, 0)), 0.6f);
    EXPECT_EQ(ContactShadow::keyOpacity().size(), 6u);
    EXPECT_EQ(ContactShadow::landOpacity(), (std::map<Land, float>{{Land::dungeon, 0.6f}}));
}

}  // namespace
}  // namespace kestrovan
