#include "raster/Image.h"

#include <limits>

namespace kestrovan::raster {

ImageRef Image::make(int width, int height, std::vector<std::uint8_t> premultiplied) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (w > std::numeric_limits<std::size_t>::max() / 4 / h || premultiplied.size() != w * h * 4) {
        return nullptr;
    }
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const std::uint8_t alpha = premultiplied[i + 3];
        if (premultiplied[i] > alpha || premultiplied[i + 1] > alpha || premultiplied[i + 2] > alpha) {
            return nullptr;
        }
    }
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
