#pragma once

// PNG files of images: eight bits a channel, RGBA, sRGB. PNG keeps colours
// straight, so writing divides the premultiplied colour by alpha and reading
// multiplies it again.

#include "raster/Image.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrovan::raster {

// The PNG file of the image, or the empty text when libpng fails.
std::string encodePng(const Image& image);

struct DecodedPng {
    ImageRef image;     // null on failure
    std::string error;  // why, when there is no image
};

// The image of a PNG file's bytes. Files of more than `maxPixels` pixels, of
// a size of 0, or that libpng cannot read are refused with a message.
DecodedPng decodePng(std::string_view bytes, std::size_t maxPixels);

}  // namespace kestrovan::raster
