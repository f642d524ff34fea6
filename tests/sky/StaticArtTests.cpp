#include "sky/StaticArt.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kestrovan {
namespace {

double alphaSum(const Bitmap& bitmap) {
    double sum = 0;
    for (std::size_t i = 3; i < bitmap.bytes().size(); i += 4) {
        sum += bitmap.bytes()[i] / 255.0;
    }
    return sum;
}

TEST(StaticArt, ColorIgnoresTheColoursOwnAlpha) {
    const auto c = StaticArt::color(RGBA(255, 51, 0, 7), 0.25);
    EXPECT_EQ(c, (Color{1.0, 0.2, 0.0, 0.25}));
}

TEST(StaticArt, PremultipliedImageChecksItsSize) {
    const std::vector<std::uint8_t> bytes(2 * 3 * 4, 0);
    EXPECT_TRUE(StaticArt::premultipliedImage(bytes, 2, 3));
    EXPECT_FALSE(StaticArt::premultipliedImage(bytes, 3, 3));
    EXPECT_FALSE(StaticArt::premultipliedImage({}, 0, 0));
    // A colour above its alpha cannot be premultiplied: it is lowered, not refused.
    const auto image = StaticArt::premultipliedImage(std::vector<std::uint8_t>{200, 10, 0, 100}, 1, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (raster::Pixel{100, 10, 0, 100}));
}

TEST(StaticArt, GaussianBlurFadesAtTheEdgesWithoutRenormalising) {
    const int w = 9;
    const int h = 9;
    const auto impulse = [&](int x, int y) {
        std::vector<double> px(static_cast<std::size_t>(w) * h * 4, 0.0);
        for (int c = 0; c < 4; ++c) {
            px[(static_cast<std::size_t>(y) * w + x) * 4 + c] = 1;
        }
        StaticArt::gaussianBlur(px, w, h, 0.7);
        double alpha = 0;
        for (std::size_t i = 3; i < px.size(); i += 4) {
            alpha += px[i];
        }
        return std::pair{px, alpha};
    };
    const auto [centre, centreSum] = impulse(4, 4);
    EXPECT_NEAR(centreSum, 1.0, 1e-12);
    // Symmetric, and every channel alike.
    EXPECT_DOUBLE_EQ(centre[(3 * w + 4) * 4 + 3], centre[(4 * w + 5) * 4 + 3]);
    EXPECT_DOUBLE_EQ(centre[(3 * w + 4) * 4 + 0], centre[(3 * w + 4) * 4 + 3]);
    // In a corner the taps beyond the edges are lost: about a quarter of the
    // weight outside each edge's half-kernel goes.
    const auto [corner, cornerSum] = impulse(0, 0);
    EXPECT_LT(cornerSum, 0.75);
    EXPECT_GT(cornerSum, 0.25);
    // Without renormalising, the corner keeps exactly the weight of an inner pixel.
    EXPECT_DOUBLE_EQ(corner[3], centre[(4 * w + 4) * 4 + 3]);
}

TEST(Bitmap, RectanglesCompositeSourceOverOnWholePixels) {
    Bitmap bitmap(4, 3);
    bitmap.fill(-2, 1, 4, 5, StaticArt::color(RGBA(255, 0, 0, 255)));
    bitmap.fill(1, 0, 1, 3, StaticArt::color(RGBA(0, 0, 255, 255), 0.5));
    const auto image = bitmap.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (raster::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(image->pixel(0, 1), (raster::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(1, 0), (raster::Pixel{0, 0, 128, 128}));
    // Half blue over opaque red: 127.5 rounds up.
    EXPECT_EQ(image->pixel(1, 2), (raster::Pixel{128, 0, 128, 255}));
    EXPECT_EQ(image->pixel(2, 2), (raster::Pixel{0, 0, 0, 0}));
}

TEST(Bitmap, PolygonCoverageIsTheExactArea) {
    const auto white = StaticArt::color(RGBA(255, 255, 255, 255));
    struct Case {
        const char* name;
        std::vector<ArtPointF> points;
        double area;
    };
    const std::vector<Case> cases{
        {"aligned square", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 4},
        {"half-pixel offsets", {{0.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {0.5, 2.5}}, 6},
        {"triangle", {{0, 0}, {6, 0}, {0, 4}}, 12},
        {"reversed winding", {{0, 4}, {6, 0}, {0, 0}}, 12},
        {"clipped at the edges", {{-2, -2}, {10, -2}, {10, 1}, {-2, 1}}, 8},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(8, 5);
        bitmap.fillPolygon(c.points, white);
        EXPECT_NEAR(alphaSum(bitmap), c.area, 0.02 * c.area) << c.name;
    }
    // A half-covered pixel is half opaque; fully covered and missed ones are exact.
    Bitmap bitmap(4, 4);
    bitmap.fillPolygon(std::vector<ArtPointF>{{0, 0}, {2, 0}, {2, 2}}, white);
    EXPECT_EQ(bitmap.bytes()[(0 * 4 + 0) * 4 + 3], 128);
    EXPECT_EQ(bitmap.bytes()[(0 * 4 + 1) * 4 + 3], 255);
    EXPECT_EQ(bitmap.bytes()[(1 * 4 + 0) * 4 + 3], 0);
    EXPECT_EQ(bitmap.bytes()[(1 * 4 + 1) * 4 + 3], 128);
    // Windings that pile up stay fully covered, never more.
    Bitmap twice(4, 4);
    const std::vector<ArtPointF> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}, {0, 2}};
    twice.fillPolygon(square, white);
    EXPECT_EQ(twice.bytes()[3], 255);
}

}  // namespace
}  // namespace kestrovan
