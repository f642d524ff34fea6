#include "raster/Png.h"

#include <png.h>

#include <climits>
#include <cstring>
#include <vector>

namespace kestrovan::raster {

std::string encodePng(const Image& image) {
    std::vector<std::uint8_t> straight = image.bytes();
    for (std::size_t i = 0; i < straight.size(); i += 4) {
        const unsigned alpha = straight[i + 3];
        if (alpha == 0 || alpha == 255) {
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            straight[i + c] = static_cast<std::uint8_t>((straight[i + c] * 255u + alpha / 2) / alpha);
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(image.stride());
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), stride, nullptr)) {
        png_image_free(&png);
        return {};
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), stride, nullptr)) {
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

DecodedPng decodePng(std::string_view bytes, std::size_t maxPixels) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        DecodedPng failed{nullptr, std::string("not a PNG file: ") + png.message};
        png_image_free(&png);
        return failed;
    }
    const std::size_t width = png.width;
    const std::size_t height = png.height;
    if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX || width > maxPixels / height) {
        png_image_free(&png);
        return {nullptr, "PNG size " + std::to_string(width) + " x " + std::to_string(height) + " is refused"};
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(width * height * 4);
    if (!png_image_finish_read(&png, nullptr, pixels.data(), static_cast<png_int_32>(width * 4), nullptr)) {
        DecodedPng failed{nullptr, std::string("damaged PNG file: ") + png.message};
        png_image_free(&png);
        return failed;
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha != 255) {
            for (std::size_t c = 0; c < 3; ++c) {
                pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * alpha + 127) / 255);
            }
        }
    }
    return {Image::make(static_cast<int>(width), static_cast<int>(height), std::move(pixels)), {}};
}

}  // namespace kestrovan::raster
