#include "scene/IceArt.h"

#include "backdrop/LandArt.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

using EffectPixels::roundInt;

const RGBA IceArt::outline = RGBA::hex("#1aa8d8");
const RGBA IceArt::tint = RGBA::hex("#c8f4ff");

std::vector<IceArt::Pixel> IceArt::pixels(int anchorX, int minX, int maxX, int maxY, int step) {
    const int x0 = anchorX + minX + 2;
    const int x1 = anchorX + maxX - 3;
    std::vector<Pixel> out;
    if (x1 < x0) {
        return out;
    }
    const double grow = step < 2 ? (step + 1) / 3.0 : 1.0;
    const bool crumbling = step >= 10;
    for (int x = x0; x <= x1; ++x) {
        const int n = roundInt(grow * (std::floor(5 * unitHash(x, 3)) + 3));
        for (int up = 0; up < n; ++up) {
            if (crumbling && unitHash(3 * x + up, step) < 0.35) {
                continue;
            }
            RGBA color;
            if (up == n - 1) {
                color = RGBA(212, 251, 255, 242);
            } else if (x == x0) {
                color = RGBA(255, 255, 255, 179);
            } else if ((x + up) % 3 == 0) {
                color = RGBA(168, 236, 255, 179);
            } else {
                color = RGBA(127, 224, 255, 179);
            }
            out.push_back({x, up, color});
        }
    }
    const int rise = std::max(0, step - 9);
    for (const auto& [across, height] : shards) {
        const int sx = roundInt(x0 + across * (x1 - x0));
        const int sy = static_cast<int>(std::ceil(grow * height * (maxY - 2) - 0.5)) + rise;
        out.push_back({sx, sy, RGBA(212, 251, 255, 230)});
        out.push_back({sx, sy - 1, RGBA(212, 251, 255, 230)});
        out.push_back({sx + 1, sy - 1, RGBA(41, 227, 255, 230)});
    }
    return out;
}

PixelBuffer IceArt::frozen(const PixelBuffer& shade, const PixelBuffer& flat) {
    return EffectPixels::tinted(shade, flat, tint, 0.5, outline);
}

PixelBuffer EffectPixels::tinted(const PixelBuffer& shade, const PixelBuffer& flat, RGBA tint, double k, RGBA edge) {
    PixelBuffer out(shade.width, shade.height);
    if (shade.width != flat.width || shade.height != flat.height) {
        return out;
    }
    const auto toward = [k](std::uint8_t c, std::uint8_t target) {
        return static_cast<std::uint8_t>(roundInt(c + (target - c) * k));
    };
    for (int y = 0; y < shade.height; ++y) {
        for (int x = 0; x < shade.width; ++x) {
            const RGBA s = shade.at(x, y);
            if (s.a == 0) {
                continue;
            }
            if (flat.at(x, y).a != 0) {
                out.set(x, y, RGBA(toward(s.r, tint.r), toward(s.g, tint.g), toward(s.b, tint.b), 255));
            } else {
                out.set(x, y, RGBA(edge.r, edge.g, edge.b, 255));
            }
        }
    }
    return out;
}

}  // namespace kestrovan
