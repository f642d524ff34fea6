/*
 * Checks the sky gradient and the skyline mask pixel by pixel on their 220 by 39 raster. The
 * gradient is compared with colours worked out by hand from a test palette. The shared ruins mask
 * is probed for two separate facts, whether a pixel is open sky and whether its cover is a tower,
 * and the empty mask is the fully covered fallback.
 */
#include "sky/SkyArt.h"

#include <gtest/gtest.h>

#include <utility>

namespace kestrovan {
namespace {

TEST(SkyArt, GradientRunsThroughTheFourSkyColours) {
    SkyPalette palette = SkyPalette::night();
    palette.sky = {RGBA(0, 0, 0, 255), RGBA(100, 50, 0, 255), RGBA(200, 100, 40, 255), RGBA(255, 255, 255, 255)};
    const auto image = SkyArt::gradient(palette);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 220);
    ASSERT_EQ(image->height(), 39);
    // Row 0: t = 0.5/36 in the first segment, u = t / 0.38.
    const double u = (0.5 / 36) / 0.38;
    EXPECT_EQ(image->pixel(7, 0), (raster::Pixel{roundToByte(100 * u), roundToByte(50 * u), 0, 255}));
    for (int row = 35; row < 39; ++row) {
        // The ramp ends after 36 rows. Row 35 has t = 35.5/36 = 0.986, which is 0.957 of the way
        // through the last segment, so red is 200 + 55 * 0.957 = 252.6 before rounding. Rows 36 to
        // 38 hold the last colour.
        EXPECT_EQ(image->pixel(0, row).r, row == 35 ? roundToByte(200 + 55 * ((35.5 / 36 - 0.68) / 0.32)) : 255) << row;
    }
    EXPECT_EQ(image->pixel(219, 38), (raster::Pixel{255, 255, 255, 255}));

    palette.sky.assign(4, RGBA(12, 34, 56, 255));
    const auto flat = SkyArt::gradient(palette);
    for (int row = 0; row < 39; ++row) {
        EXPECT_EQ(flat->pixel(100, row), (raster::Pixel{12, 34, 56, 255}));
    }
}

TEST(SkyArt, RuinsMaskHidesRidgeAndTowers) {
    const SkyArt::Mask& mask = SkyArt::mask();
    ASSERT_TRUE(mask.image);
    EXPECT_EQ(mask.width, 220);
    EXPECT_EQ(mask.height, 39);
    EXPECT_EQ(&mask, &SkyArt::mask());
    EXPECT_TRUE(mask.tower(50, 20));
    EXPECT_EQ(mask.alpha(50, 20), 0);
    EXPECT_FALSE(mask.tower(100, 5));
    EXPECT_EQ(mask.alpha(100, 5), 255);
    // The cap stands one pixel out on each side of a tower.
    EXPECT_TRUE(mask.tower(47, 15));
    EXPECT_TRUE(mask.tower(54, 15));
    EXPECT_EQ(mask.alpha(46, 15), 255);
    for (int y = 35; y < 39; ++y) {
        for (int x = 0; x < 220; ++x) {
            ASSERT_EQ(mask.alpha(x, y), 0) << x << "," << y;
            ASSERT_FALSE(mask.tower(x, y));
        }
    }
    // The ridge is cover but not tower.
    EXPECT_EQ(mask.alpha(100, 33), 0);
    EXPECT_FALSE(mask.tower(100, 33));
    const std::pair<int, int> outside[] = {{-1, 20}, {220, 20}, {50, -1}, {50, 39}};
    for (const auto& [x, y] : outside) {
        // Outside the raster counts as covered but not as tower, so a body that overhangs an edge
        // loses those pixels without adding to its tower share.
        EXPECT_EQ(mask.alpha(x, y), 0);
        EXPECT_FALSE(mask.tower(x, y));
    }
}

TEST(SkyArt, EmptyMaskCoversEverythingWithoutTowers) {
    const SkyArt::Mask mask = SkyArt::Mask::empty();
    ASSERT_TRUE(mask.image);
    // 34320 is 220 * 39 pixels of 4 bytes.
    EXPECT_EQ(mask.bytes, std::vector<std::uint8_t>(34320, 0));
    EXPECT_TRUE(mask.towers.empty());
}

}  // namespace
}  // namespace kestrovan
