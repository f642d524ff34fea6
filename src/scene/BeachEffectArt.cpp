#include "scene/BeachEffectArt.h"

#include "backdrop/LandArt.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrovan {

using EffectPixels::roundInt;
using Pixel = IceArt::Pixel;

std::vector<Pixel> ZapArt::pixels(ArtCell from, ArtCell to, int step) {
    std::array<ArtCell, 8> points;
    for (int i = 0; i < 8; ++i) {
        const double t = i / 7.0;
        int jitter = 0;
        if (i > 0 && i < 7) {
            jitter = unitHash(i, step + 5) < 0.5 ? 2 : -2;
        }
        points[static_cast<std::size_t>(i)] = {roundInt(from.x + t * (to.x - from.x)),
                                               roundInt(from.up + t * (to.up - from.up)) + jitter};
    }
    const bool fading = step == 2;
    const RGBA halo(41, 227, 255, fading ? 64 : 115);
    const RGBA core = fading ? RGBA(127, 224, 255, 153) : RGBA(255, 255, 255, 255);

    std::vector<Pixel> out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (const ArtCell& c : EffectPixels::segment(points[i], points[i + 1])) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dUp = -1; dUp <= 1; ++dUp) {
                    out.push_back({c.x + dx, c.up + dUp, halo});
                }
            }
        }
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (const ArtCell& c : EffectPixels::segment(points[i], points[i + 1])) {
            out.push_back({c.x, c.up, core});
        }
    }
    return out;
}

namespace {

struct InkEllipse {
    double dx, cy, rx, ry;
};
constexpr std::array<InkEllipse, 5> inkEllipses{{
    {-4, 3, 5, 3.2},
    {3, 2, 5.5, 3.4},
    {-1, 7, 6, 3},
    {-7, 8, 3.5, 2.6},
    {6, 8, 4, 2.8},
}};

}  // namespace

std::vector<Pixel> InkArt::pixels(int anchorX, int minX, int maxX, int maxY, int step) {
    const double grow = step < 3 ? (step + 1) / 3.0 : 1.0;
    const double drift = std::round(std::sin(step / 6.0));
    const double h = anchorX + (minX + maxX) / 2.0;

    const auto inCloud = [&](int x, int r) {
        return std::any_of(inkEllipses.begin(), inkEllipses.end(), [&](const InkEllipse& e) {
            const double ex = (x - (h + drift + e.dx)) / (grow * e.rx);
            const double ey = (r - e.cy) / (grow * e.ry);
            return ex * ex + ey * ey <= 1;
        });
    };

    std::vector<Pixel> out;
    const int left = static_cast<int>(std::floor(h - 14));
    const int right = static_cast<int>(std::floor(h + 14));
    for (int r = -6; r <= 13; ++r) {
        for (int x = left; x <= right; ++x) {
            if (!inCloud(x, r)) {
                continue;
            }
            const bool below = inCloud(x, r + 1);
            const bool interior = inCloud(x - 1, r) && inCloud(x + 1, r) && inCloud(x, r - 1) && below;
            RGBA color;
            if (interior) {
                color = (x + 2 * r) % 7 == 0 ? RGBA(58, 52, 96, 209) : RGBA(26, 22, 48, 209);
            } else {
                color = below ? RGBA(168, 160, 216, 242) : RGBA(110, 106, 144, 242);
            }
            out.push_back({x, maxY - 1 - r, color});
        }
    }
    if (step >= 4) {
        constexpr std::array<std::array<int, 2>, 3> drips{{{0, 0}, {5, 4}, {10, 8}}};
        for (const auto [offset, phase] : drips) {
            const int x = roundInt(drift + h - 5 + offset);
            const int c = (step + phase) % 9;
            out.push_back({x, maxY - 12 - c, RGBA(110, 106, 144, 230)});
            out.push_back({x, maxY - 13 - c, RGBA(110, 106, 144, 230)});
        }
    }
    return out;
}

std::vector<float> InkArt::opacity(int steps) {
    std::vector<float> out;
    for (int i = 1; i <= steps; ++i) {
        float value = i <= 3 ? static_cast<float>(i) / 3.0f : 1.0f;
        if (i > steps - 6) {
            value = std::min(value, static_cast<float>(steps - i + 1) / 7.0f);
        }
        out.push_back(value);
    }
    return out;
}

std::vector<Pixel> ShotArt::pixels(int hero, int muzzle, int step) {
    const int m = roundInt((static_cast<double>(hero) + muzzle) / 2);
    const int s = step == 0 ? m : hero;
    const int e = step == 0 ? muzzle : m;
    std::vector<Pixel> out;
    if (e < s) {
        return out;
    }
    const double b = e - s < 2 ? 1 : e - s;
    for (int x = s; x <= e; ++x) {
        const auto alpha = static_cast<std::uint8_t>(roundInt((1 - 0.75 * (x - s) / b) * 255));
        const RGBA color = x <= s + 1 ? RGBA(255, 255, 255, alpha) : RGBA(255, 225, 168, alpha);
        out.push_back({x, 7, color});
        if (x <= s + 2) {
            out.push_back({x, 8, RGBA(255, 176, 80, 128)});
            out.push_back({x, 6, RGBA(255, 176, 80, 128)});
        }
    }
    return out;
}

}  // namespace kestrovan
