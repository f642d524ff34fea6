/*
 * Checks which sizes and byte buffers the two image makers accept, and how the pixels of a made
 * image are addressed.
 */
#include "raster/Image.h"

#include <gtest/gtest.h>

namespace kestrovan::raster {
namespace {

TEST(Image, MakesOnlyWholePremultipliedPictures) {
    struct Case {
        int width;
        int height;
        std::vector<std::uint8_t> bytes;
        bool made;
    };
    // A picture needs positive sides and exactly width x height x 4 bytes, so 1 x 1 is refused
    // with three bytes as well as with five.
    const Case cases[] = {
        {1, 1, {5, 10, 15, 128}, true},
        {2, 1, {0, 0, 0, 0, 255, 255, 255, 255}, true},
        {0, 1, {}, false},
        {1, -1, {}, false},
        {1, 1, {0, 0, 0}, false},
        {1, 1, {0, 0, 0, 0, 0}, false},
        {1, 1, {200, 0, 0, 100}, false},  // colour above alpha: not premultiplied
    };
    for (const Case& c : cases) {
        const ImageRef image = Image::make(c.width, c.height, c.bytes);
        EXPECT_EQ(image != nullptr, c.made) << c.width << "x" << c.height;
        // The maker for composed pixels checks the size alike and keeps the same bytes.
        const bool premultiplied = c.bytes.size() < 4 || c.bytes[0] <= c.bytes[3];
        // Leaves out only the 200 over 100 case, which fits in size, so its refusal by the first
        // maker says nothing about this one. The size test before it keeps the alpha index inside
        // the shorter buffers.
        if (premultiplied) {
            const ImageRef composed = Image::makeComposed(c.width, c.height, c.bytes);
            EXPECT_EQ(composed != nullptr, c.made) << c.width << "x" << c.height;
            EXPECT_TRUE(!image || (composed && *composed == *image && composed->bytes() == c.bytes));
        }
    }
}

TEST(Image, ReadsPixelsRowsFromTheTop) {
    const ImageRef image = Image::make(2, 2, {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(1, 0), (Pixel{2, 2, 2, 255}));
    EXPECT_EQ(image->pixel(0, 1), (Pixel{3, 3, 3, 255}));
    // Column 2 would land on the first pixel of the next row, 3, if only the byte offset were
    // checked; outside reads give an empty pixel instead.
    EXPECT_EQ(image->pixel(2, 0), Pixel{});
    EXPECT_EQ(image->pixel(0, -1), Pixel{});
    EXPECT_EQ(image->stride(), 8u);
    EXPECT_EQ(image->row(1)[4], 4);
}

}  // namespace
}  // namespace kestrovan::raster
