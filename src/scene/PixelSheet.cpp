#include "scene/PixelSheet.h"

#include "hibit/PixelBuffer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kestrovan {

std::optional<PixelSheet> PixelSheet::make(const std::vector<std::vector<IceArt::Pixel>>& frames) {
    std::int64_t left = std::numeric_limits<int>::max();
    std::int64_t right = std::numeric_limits<int>::min();
    std::int64_t bottom = std::numeric_limits<int>::max();
    std::int64_t top = std::numeric_limits<int>::min();
    bool any = false;
    for (const auto& frame : frames) {
        for (const IceArt::Pixel& p : frame) {
            if (p.up < 0) {
                continue;
            }
            any = true;
            left = std::min<std::int64_t>(left, p.x);
            right = std::max<std::int64_t>(right, p.x);
            bottom = std::min<std::int64_t>(bottom, p.up);
            top = std::max<std::int64_t>(top, p.up);
        }
    }
    if (!any || right - left + 1 > maxSide || top - bottom + 1 > maxSide) {
        return std::nullopt;
    }

    PixelSheet sheet;
    sheet.left = static_cast<int>(left);
    sheet.bottom = static_cast<int>(bottom);
    sheet.width = static_cast<int>(right - left + 1);
    sheet.height = static_cast<int>(top - bottom + 1);
    for (const auto& frame : frames) {
        PixelBuffer buffer(sheet.width, sheet.height);
        for (const IceArt::Pixel& p : frame) {
            if (p.up >= 0) {
                buffer.set(static_cast<int>(p.x - left), static_cast<int>(top - p.up), p.color);
            }
        }
        raster::ImageRef image = buffer.image();
        if (!image) {
            return std::nullopt;
        }
        sheet.images.push_back(std::move(image));
    }
    return sheet;
}

}  // namespace kestrovan
