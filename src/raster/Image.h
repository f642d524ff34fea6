#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrovan::raster {

class Image;

// Images are shared and never change once made; the pointer is an image's identity.
using ImageRef = std::shared_ptr<const Image>;

// One pixel of an image: sRGB, eight bits a channel, premultiplied by alpha.
struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// An immutable picture: width x height pixels, rows from the top, four bytes a
// pixel in the order r, g, b, a, colour premultiplied by alpha, sRGB.
class Image {
public:
    // The image of these premultiplied bytes, or none when the size is not at
    // least 1 x 1 or the bytes are not exactly width x height x 4 long. A colour
    // byte above its alpha is not premultiplied: such bytes are refused too.
    static ImageRef make(int width, int height, std::vector<std::uint8_t> premultiplied);

    // For pixels this program composed itself and that are premultiplied by
    // construction (the compositor's pictures): the size is checked as by
    // `make`, the colour bytes are trusted (checked in debug builds only).
    // Bytes read, decoded or received from anywhere else go through `make`.
    static ImageRef makeComposed(int width, int height, std::vector<std::uint8_t> premultiplied);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::uint8_t* row(int y) const { return bytes_.data() + stride() * static_cast<std::size_t>(y); }

    // The pixel at (x, y); transparent black outside the image.
    Pixel pixel(int x, int y) const;

    friend bool operator==(const Image& a, const Image& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.bytes_ == b.bytes_;
    }

private:
    Image(int width, int height, std::vector<std::uint8_t> bytes)
        : width_(width), height_(height), bytes_(std::move(bytes)) {}

    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kestrovan::raster
