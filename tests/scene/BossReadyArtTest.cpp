/*
 * Checks the pixel work behind the boss cue on grids small enough to read by eye. Text rows go in
 * as sprites and come back as a silhouette, eye pixels and an eye glow. The strip's outline takes
 * a longer path: its size gives a grid, the grid and corner shape give inside flags, the flags
 * give edge distances, and the distances give the rim and its inner glow. Two helpers turn buffers
 * and flags back into text, so a failure shows the shape itself.
 */
#include "hibit/HiBitBaker.h"
#include "scene/BossReadyArt.h"
#include "scene/BossReadyCue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A value-initialised colour, used as the expected value wherever nothing should be painted.
const RGBA clearPixel{};

// Rows of a buffer: "#" opaque, "+" partly, "." transparent.
std::vector<std::string> picture(const PixelBuffer& buffer) {
    std::vector<std::string> rows;
    for (int y = 0; y < buffer.height; ++y) {
        std::string row;
        for (int x = 0; x < buffer.width; ++x) {
            const auto a = buffer.at(x, y).a;
            row += a == 255 ? '#' : a > 0 ? '+' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Flags are read row by row with no bounds check, so width must be above zero and divide the
// number of flags evenly.
std::vector<std::string> cells(const std::vector<std::uint8_t>& flags, int width) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < flags.size(); i += static_cast<std::size_t>(width)) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += flags[i + static_cast<std::size_t>(x)] != 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BossReadyArt, SilhouetteLightsItsTopLeftEdgeAndFillsTheEyes) {
    // For this boss K and E are eyes, so the top row has an eye in each of its two middle columns
    // and nothing at the corners.
    const std::vector<std::string> rows{
        ".KE.",
        "RRRR",
        "RRRR",
    };
    const PixelBuffer s = BossReadyArt::silhouette(rows, BossKind::undertow);
    ASSERT_EQ(s.width, 4);
    ASSERT_EQ(s.height, 3);
    const RGBA e = BossReadyArt::edgeColor();
    const RGBA b = BossReadyArt::bodyColor();
    // Both eyes have nothing above them, yet they take the body colour and not the edge colour.
    EXPECT_THAT((std::vector<RGBA>{s.at(0, 0), s.at(1, 0), s.at(2, 0), s.at(3, 0)}),
                ElementsAre(clearPixel, b, b, clearPixel));
    // The left pixel has open space on its left and above it. The right one has it above, which is
    // enough for the edge colour. The middle two sit under the eyes, and an eye counts as filled.
    EXPECT_THAT((std::vector<RGBA>{s.at(0, 1), s.at(1, 1), s.at(2, 1), s.at(3, 1)}), ElementsAre(e, b, b, e));
    // The last pixel is open only to the right and below, so it stays body colour: light comes
    // from the top left alone.
    EXPECT_THAT((std::vector<RGBA>{s.at(0, 2), s.at(1, 2), s.at(2, 2), s.at(3, 2)}), ElementsAre(e, b, b, b));
}

TEST(BossReadyArt, EachBossMarksItsEyesWithItsOwnCharacters) {
    struct Case {
        BossKind boss;
        std::string rows;  // light eye, red eye
    };
    for (const Case& c :
         {Case{BossKind::walkingTower, "Kk"}, Case{BossKind::bugBoss, "Pp"}, Case{BossKind::oldMossback, "Ee"},
          Case{BossKind::unthawed, "Kk"}, Case{BossKind::undertow, "KE"}, Case{BossKind::lichQueen, "$&"}}) {
        // The two letters added at the end are no boss's eyes here, so columns 2 and 3 must stay
        // clear.
        const PixelBuffer eyes = BossReadyArt::eyes({c.rows + "RX"}, c.boss);
        EXPECT_EQ(eyes.at(0, 0), BossReadyArt::eyeLight()) << c.rows;
        EXPECT_EQ(eyes.at(1, 0), BossReadyArt::red()) << c.rows;
        EXPECT_EQ(eyes.at(2, 0), clearPixel);
        EXPECT_EQ(eyes.at(3, 0), clearPixel);
    }
    // The same letter is the light eye of one boss and the red eye of another.
    EXPECT_EQ(BossReadyArt::eyes({"E"}, BossKind::oldMossback).at(0, 0), BossReadyArt::eyeLight());
    EXPECT_EQ(BossReadyArt::eyes({"E"}, BossKind::undertow).at(0, 0), BossReadyArt::red());
}

TEST(BossReadyArt, EyeGlowSurroundsTheEyesOnALargerCanvas) {
    const std::vector<std::string> rows{"......", ".P....", "......"};
    const PixelBuffer glow = BossReadyArt::eyeGlow(rows, BossKind::bugBoss);
    // The glow needs room to spread, so the canvas gains 4 pixels on each side: 6 + 8 = 14 wide
    // and 3 + 8 = 11 tall.
    ASSERT_EQ(glow.width, 14);
    ASSERT_EQ(glow.height, 11);
    PixelBuffer block(14, 11);
    // The eye at (1, 1) moves to (5, 5) with the margin and grows by one pixel each way, which
    // gives the block from 4 to 6.
    for (int y = 4; y <= 6; ++y) {
        for (int x = 4; x <= 6; ++x) {
            block.set(x, y, BossReadyArt::red());
        }
    }
    EXPECT_EQ(glow, HiBitBaker::blurredGlow(block));
    EXPECT_GT(glow.at(5, 5).a, 0);
    // Without eyes the result is still a full canvas, 2 + 8 by 1 + 8, blurred from nothing.
    EXPECT_EQ(BossReadyArt::eyeGlow({"RR"}, BossKind::bugBoss), HiBitBaker::blurredGlow(PixelBuffer(10, 9)));
}

TEST(BossReadyArt, RimRunsAlongTheEdgesOfTheInside) {
    const std::vector<std::uint8_t> inside(6 * 4, 1);
    // With the last argument true, the top border does not count as an edge, so the rim has no top
    // line. With false, all four borders count.
    const auto open = BossReadyArt::edgeDistance(inside, 6, 4, true);
    EXPECT_THAT(picture(BossReadyArt::rim(open, 6, 4)), ElementsAre("#....#", "#....#", "#....#", "######"));
    const auto closed = BossReadyArt::edgeDistance(inside, 6, 4, false);
    EXPECT_THAT(picture(BossReadyArt::rim(closed, 6, 4)), ElementsAre("######", "#....#", "#....#", "######"));

    // Cut corners are left out of the rim; the cells beside them take over.
    std::vector<std::uint8_t> cut(5 * 3, 1);
    // In a grid 5 wide, cells 10 and 14 are the first and last of the bottom row.
    cut[10] = cut[14] = 0;
    const auto d = BossReadyArt::edgeDistance(cut, 5, 3, true);
    EXPECT_THAT(picture(BossReadyArt::rim(d, 5, 3)), ElementsAre("#...#", "#...#", ".###."));
    // Cell 6 is column 1, row 1, and touches the cut corner only diagonally. Its distance is 2 and
    // not 1, so a diagonal does not count as a single step.
    EXPECT_EQ(d[6], 2);

    const auto one = BossReadyArt::edgeDistance({1}, 1, 1, false);
    EXPECT_THAT(picture(BossReadyArt::rim(one, 1, 1)), ElementsAre("#"));
    // The only cell is at distance 1, which belongs to the rim, and the inner glow leaves that
    // distance empty.
    EXPECT_THAT(picture(BossReadyArt::innerGlow(one, 1, 1)), ElementsAre("."));
}

TEST(BossReadyArt, InnerGlowFadesInwardAndDistancesStopAtEight) {
    const int n = 21;
    const std::vector<std::uint8_t> inside(n * n, 1);
    const auto distance = BossReadyArt::edgeDistance(inside, n, n, false);
    // Row 10 is the middle one, 11 steps from the top and bottom, so the left and right edges
    // decide until the cap of 8 is reached.
    const std::vector<std::uint8_t> across(distance.begin() + 10 * n, distance.begin() + 11 * n);
    EXPECT_THAT(across, ElementsAreArray({1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1}));

    const PixelBuffer glow = BossReadyArt::innerGlow(distance, n, n);
    std::vector<int> alphas;
    for (int x = 0; x < 7; ++x) {
        alphas.push_back(glow.at(x, 10).a);
        if (glow.at(x, 10).a > 0) {
            EXPECT_EQ(glow.at(x, 10).r, BossReadyArt::red().r);
        }
    }
    // Columns 0 to 6 have distances 1 to 7: nothing under the rim, the strongest glow at 2, then
    // weaker down to 13 at distance 5 and none from 6 on.
    EXPECT_THAT(alphas, ElementsAre(0, 128, 66, 31, 13, 0, 0));
    // Outside cells stay at 0.
    std::vector<std::uint8_t> hole(inside);
    hole[10 * n + 10] = 0;
    EXPECT_EQ(BossReadyArt::edgeDistance(hole, n, n, false)[10 * n + 10], 0);
    // The right neighbour of the hole would be capped at 8, but the hole is an edge too and brings
    // it down to 1.
    EXPECT_EQ(BossReadyArt::edgeDistance(hole, n, n, false)[10 * n + 11], 1);
}

TEST(BossReadyRim, GridCoversTheStripInWholeArtPixels) {
    EXPECT_EQ(BossReadyCue::rimGrid(HiBitLayout({0, 0, 440, 78}, 2)), (BossReadyCue::Grid{220, 39}));
    // Halves round up so that no part of the strip is left uncovered: 441 / 2 = 220.5 becomes 221.
    // The tiny strip below still gets one cell.
    EXPECT_EQ(BossReadyCue::rimGrid(HiBitLayout({0, 0, 441, 77}, 2)), (BossReadyCue::Grid{221, 39}));
    EXPECT_EQ(BossReadyCue::rimGrid(HiBitLayout({0, 0, 0.4, 0.2}, 2)), (BossReadyCue::Grid{1, 1}));
}

TEST(BossReadyRim, SquareCornersLeaveEveryCellInside) {
    for (const auto corners : {StripShape::Corners::bottom, StripShape::Corners::all}) {
        const auto& inside = BossReadyCue::maskInside({corners, 0}, 40, 24, 2, {20, 12});
        // 20 x 12 cells make 240, and each flag must be exactly 1, as the count looks for that
        // value.
        EXPECT_EQ(std::count(inside.begin(), inside.end(), 1), 240);
    }
}

TEST(BossReadyRim, RoundedCornersFollowAContinuousCurve) {
    // At 2 points per art pixel, the radius of 16 reaches 8 cells, so only rows 12 to 19 of the 20
    // can be touched.
    const auto& bottom = BossReadyCue::maskInside({StripShape::Corners::bottom, 16}, 48, 40, 2, {24, 20});
    const std::vector<std::string> shape = cells(bottom, 24);
    // Only the bottom rows that the corners reach are cut, the same on both sides.
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(shape[y], std::string(24, '#')) << y;
    }
    for (const std::string& row : shape) {
        EXPECT_EQ(row, std::string(row.rbegin(), row.rend()));
    }
    EXPECT_THAT(std::vector<std::string>(shape.begin() + 12, shape.end()),
                ElementsAre("########################", "########################", "########################",
                            ".######################.", ".######################.", "..####################..",
                            "...##################...", ".....##############....."));

    const auto& all = BossReadyCue::maskInside({StripShape::Corners::all, 16}, 48, 40, 2, {24, 20});
    const std::vector<std::string> both = cells(all, 24);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(both[y], both[19 - y]) << y;
    }
}

TEST(BossReadyRim, RowsAboveAFractionalTopAreOpenOnlyForAnOpenStrip) {
    // 38.25 art pixels tall: the top grid row lies mostly above the strip.
    const auto& open = BossReadyCue::maskInside({StripShape::Corners::bottom, 4}, 40, 76.5, 2, {20, 39});
    const auto& closed = BossReadyCue::maskInside({StripShape::Corners::all, 4}, 40, 76.5, 2, {20, 39});
    EXPECT_EQ(cells(open, 20)[0], std::string(20, '#'));
    EXPECT_EQ(cells(closed, 20)[0], std::string(20, '.'));
    // The second row is inside the strip. Columns 3 to 16 are compared because the rounded corners
    // may cut the ends.
    EXPECT_EQ(cells(closed, 20)[1].substr(3, 14), std::string(14, '#'));
}

}  // namespace
}  // namespace kestrovan
