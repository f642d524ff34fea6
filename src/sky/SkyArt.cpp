/*
 * Builds two pixel images for the sky: a vertical colour gradient from a palette, and a mask that
 * is opaque where the sky is open. The ruins' mask tests each pixel centre against the ridge
 * polygon and each pixel against the tower rectangles, then hands two flag grids to Mask::make.
 * All grids are row-major from the top, so y * width + x finds a pixel's flag and four times that
 * its bytes.
 */
#include "sky/SkyArt.h"

#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>

namespace kestrovan::SkyArt {

std::uint8_t Mask::alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    // Alpha is the fourth byte of a pixel: (2, 1) in a mask 220 wide gives (220 + 2) * 4 + 3 =
    // 891.
    const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 4 + 3;
    return index < bytes.size() ? bytes[index] : 0;
}

bool Mask::tower(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || towers.empty()) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(y) * width + x;
    return index < towers.size() && towers[index];
}

Mask Mask::make(const std::vector<bool>& covered, std::vector<bool> towers) {
    Mask mask;
    mask.width = SkyArt::width;
    mask.height = SkyArt::height;
    mask.bytes.assign(static_cast<std::size_t>(mask.width) * mask.height * 4, 0);
    // Bytes start transparent, so pixels beyond a short `covered` count as covered, and surplus
    // entries are ignored.
    for (std::size_t i = 0; i < covered.size() && i * 4 < mask.bytes.size(); ++i) {
        if (!covered[i]) {
            std::fill_n(mask.bytes.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, std::uint8_t{255});
        }
    }
    mask.towers = std::move(towers);
    mask.image = StaticArt::premultipliedImage(mask.bytes, mask.width, mask.height);
    return mask;
}

Mask Mask::empty() {
    return make(std::vector<bool>(static_cast<std::size_t>(SkyArt::width) * SkyArt::height, true), {});
}

raster::ImageRef gradient(const SkyPalette& palette) {
    if (palette.sky.size() < 4) {
        return nullptr;
    }
    const auto& stops = SkyPalette::skyStops;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // Sampled at the row's centre: row 0 gives 0.5 / 36, about 0.014, while rows 36 to 38
        // exceed 1 and are clamped.
        const double t = std::min((row + 0.5) / 36, 1.0);
        const int segment = t <= stops[1] ? 0 : t <= stops[2] ? 1 : 2;
        const double u = (t - stops[segment]) / (stops[segment + 1] - stops[segment]);
        const RGBA& a = palette.sky[static_cast<std::size_t>(segment)];
        const RGBA& b = palette.sky[static_cast<std::size_t>(segment) + 1];
        const std::uint8_t pixel[4] = {roundToByte(a.r + u * (b.r - a.r)), roundToByte(a.g + u * (b.g - a.g)),
                                       roundToByte(a.b + u * (b.b - a.b)), 255};
        for (int x = 0; x < width; ++x) {
            std::copy_n(pixel, 4, bytes.begin() + (static_cast<std::ptrdiff_t>(row) * width + x) * 4);
        }
    }
    return StaticArt::premultipliedImage(bytes, width, height);
}

std::vector<ArtPointF> ruinsRidge() {
    std::vector<ArtPointF> points{{0, 36}};
    for (int x = 0; x <= 220; x += 6) {
        // Rows grow downwards, and the two waves add at most 3.7, so the crest stays between 23.3
        // and 30.7, above the horizon line.
        points.push_back({static_cast<double>(x), 27 + 2.5 * std::sin(x / 23.0) + 1.2 * std::sin(x / 7.0)});
    }
    points.push_back({220, 36});
    return points;
}

namespace {

Mask ruinsMask() {
    const std::vector<ArtPointF> ridge = ruinsRidge();
    const auto inRidge = [&ridge](double px, double py) {
        bool inside = false;
        for (std::size_t i = 0, j = ridge.size() - 1; i < ridge.size(); j = i++) {
            const ArtPointF& p = ridge[j];
            const ArtPointF& q = ridge[i];
            // Even-odd test: each edge crossing this row to the right of the point flips the
            // result. The first comparison also rules out horizontal edges, so the division never
            // meets a zero height.
            if ((py < p.y) != (py < q.y) && px < p.x + (py - p.y) * (q.x - p.x) / (q.y - p.y)) {
                inside = !inside;
            }
        }
        return inside;
    };
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<bool> covered(count, false);
    std::vector<bool> towers(count, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Rows from 35 down are land across the whole width, and their tower flags stay false.
            if (y >= 35) {
                covered[i] = true;
                continue;
            }
            const bool ridgeCover = inRidge(x + 0.5, y + 0.5);
            const bool towerCover = std::any_of(std::begin(ruinsTowers), std::end(ruinsTowers), [x, y](const Tower& t) {
                // One column is added on each side: the tower {48, 15, 6} covers columns 47 to 54.
                return x >= t.x - 1 && x <= t.x + t.width && y >= t.top && y <= 35;
            });
            covered[i] = ridgeCover || towerCover;
            // Flagged only where the tower stands clear of the ridge.
            towers[i] = towerCover && !ridgeCover;
        }
    }
    return Mask::make(covered, std::move(towers));
}

}  // namespace

const Mask& mask() {
    static const Mask shared = ruinsMask();
    return shared;
}

}  // namespace kestrovan::SkyArt
