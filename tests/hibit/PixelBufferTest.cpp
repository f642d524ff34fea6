/*
 * Pins the buffer that the hibit code draws into: pixels stored row by row as red, green, blue and
 * alpha bytes with straight alpha. Only the conversion to an image premultiplies them.
 */
#include "hibit/PixelBuffer.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(PixelBuffer, SetWritesInsideOnly) {
    PixelBuffer buffer(3, 2);
    ASSERT_EQ(buffer.bytes.size(), 24u);
    const PixelBuffer blank = buffer;
    // One position beyond each edge. Without a check of its own, (3, 0) would land on (0, 1), the
    // next pixel in memory.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        buffer.set(x, y, RGBA(1, 2, 3, 4));
    }
    EXPECT_EQ(buffer, blank);
    buffer.set(2, 1, RGBA(1, 2, 3, 4));
    EXPECT_EQ((std::vector<std::uint8_t>(buffer.bytes.end() - 4, buffer.bytes.end())),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(buffer.at(2, 1), RGBA(1, 2, 3, 4));
}

TEST(PixelBuffer, ImagePremultipliesEveryPixelNotOpaque) {
    PixelBuffer buffer(4, 1);
    // Channels are scaled by alpha and rounded: 10 * 128 / 255 is 5.02, so 5. At alpha 1, a
    // channel of 128 gives 0.502 and rounds up to 1, while 1 rounds down to 0.
    buffer.set(0, 0, RGBA(10, 20, 30, 128));
    buffer.set(1, 0, RGBA(255, 255, 255, 255));
    buffer.set(2, 0, RGBA(255, 1, 128, 1));
    buffer.set(3, 0, RGBA(200, 100, 50, 0));
    const raster::ImageRef image = buffer.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->pixel(0, 0), (raster::Pixel{5, 10, 15, 128}));
    EXPECT_EQ(image->pixel(1, 0), (raster::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(image->pixel(2, 0), (raster::Pixel{1, 0, 1, 1}));
    EXPECT_EQ(image->pixel(3, 0), (raster::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(buffer.at(0, 0), RGBA(10, 20, 30, 128));  // the buffer keeps straight alpha

    EXPECT_FALSE(PixelBuffer(0, 3).image());
    EXPECT_FALSE(PixelBuffer(3, 0).image());
}

TEST(PixelBuffer, OpaqueBoundsCountNonZeroAlphaOnly) {
    PixelBuffer buffer(3, 2);
    EXPECT_FALSE(buffer.opaqueBounds());
    // Colour without alpha does not count, but an alpha of 1 is enough.
    buffer.set(0, 0, RGBA(255, 255, 255, 0));
    EXPECT_FALSE(buffer.opaqueBounds());
    buffer.set(2, 1, RGBA(0, 0, 0, 1));
    EXPECT_EQ(buffer.opaqueBounds(), (PixelRect{2, 1, 1, 1}));
    buffer.set(1, 0, RGBA(0, 0, 0, 255));
    // The box grows to span both pixels, columns 1 to 2 and rows 0 to 1, given as x, y, width and
    // height.
    EXPECT_EQ(buffer.opaqueBounds(), (PixelRect{1, 0, 2, 2}));
    EXPECT_FALSE(PixelBuffer(0, 2).opaqueBounds());
}

}  // namespace
}  // namespace kestrovan
