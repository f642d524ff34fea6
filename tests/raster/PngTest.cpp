/*
 * Sends small premultiplied images through the encoder and back through the decoder, then feeds
 * the decoder broken data and a pixel limit that is too low.
 */
#include "raster/Png.h"

#include <gtest/gtest.h>

namespace kestrovan::raster {
namespace {

TEST(Png, OpaqueAndClearPixelsSurviveTheRoundTrip) {
    const ImageRef image = Image::make(3, 2,
                                       {
                                           255, 0, 0, 255, 0,  255, 0,  255, 0,   0,   255, 255,  //
                                           0,   0, 0, 0,   18, 10,  28, 255, 255, 255, 255, 255,
                                       });
    ASSERT_TRUE(image);
    const std::string png = encodePng(*image);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The second argument caps the pixel count, and 3 x 2 just fits in 6.
    const DecodedPng decoded = decodePng(png, 6);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(*decoded.image, *image);
}

TEST(Png, HalfCoveredPixelsComeBackPremultiplied) {
    // PNG stores colour not multiplied by alpha, so the values are converted both ways: 5 at alpha
    // 128 becomes about 10 in the file, and 10 x 128 / 255 rounds back to 5.
    const ImageRef image = Image::make(1, 1, {5, 10, 15, 128});
    const DecodedPng decoded = decodePng(encodePng(*image), 1);
    ASSERT_TRUE(decoded.image);
    EXPECT_EQ(decoded.image->pixel(0, 0), (Pixel{5, 10, 15, 128}));
}

TEST(Png, RefusesDamagedAndOversizedFiles) {
    const ImageRef image = Image::make(4, 4, std::vector<std::uint8_t>(64, 255));
    const std::string png = encodePng(*image);
    EXPECT_FALSE(decodePng("", 100).image);
    EXPECT_FALSE(decodePng("not a png", 100).image);
    EXPECT_FALSE(decodePng(png.substr(0, png.size() / 2), 100).image);
    // The picture has 16 pixels: a limit of 15 refuses it with its size in the error, while 16
    // lets the same bytes through, so the limit is inclusive.
    const DecodedPng large = decodePng(png, 15);
    EXPECT_FALSE(large.image);
    EXPECT_EQ(large.error, "PNG size 4 x 4 is refused");
    EXPECT_TRUE(decodePng(png, 16).image);
}

}  // namespace
}  // namespace kestrovan::raster
