#include "raster/Image.h"

#include <cassert>
#include <limits>

namespace kestrovan::raster {

namespace {

bool sizeFits(int width, int height, std::size_t byteCount) {
    if (width < 1 || height < 1) {
        return false;
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    return w <= std::numeric_limits<std::size_t>::max() / 4 / h && byteCount == w * h * 4;
}

// Whether no colour byte exceeds its pixel's alpha.
bool premultipliedBytes(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint8_t alpha = bytes[i + 3];
        if (bytes[i] > alpha || bytes[i + 1] > alpha || bytes[i + 2] > alpha) {
            return false;
        }
    }
    return true;
}

}  // namespace

ImageRef Image::make(int width, int height, std::vector<std::uint8_t> premultiplied) {
    if (!sizeFits(width, height, premultiplied.size()) || !premultipliedBytes(premultiplied)) {
        return nullptr;
    }
    return ImageRef(new Image(width, height, std::move(premultiplied)));
}

ImageRef Image::makeComposed(int width, int height, std::vector<std::uint8_t> premultiplied) {
    if (!sizeFits(width, height, premultiplied.size())) {
        return nullptr;
    }
    assert(premultipliedBytes(premultiplied));
    return ImageRef(new Image(width, height, std::move(premultiplied)));
}

Pixel Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {};
    }
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace kestrovan::raster
