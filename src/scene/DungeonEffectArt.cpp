#include "scene/DungeonEffectArt.h"

#include "scene/IceArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrovan {

using EffectPixels::roundInt;
using Pixel = IceArt::Pixel;

const RGBA HealArt::violet = RGBA::hex("#a98cff");
const RGBA HealArt::lilac = RGBA::hex("#c9b4ff");
const RGBA HealArt::core = RGBA::hex("#efe4ff");
const RGBA HealArt::flashTint = RGBA::hex("#e6dcff");
const RGBA SoulBoltArt::lit = RGBA::hex("#f2ffb0");
const RGBA SoulBoltArt::fire = RGBA::hex("#c4e23a");
const RGBA SoulBoltArt::core = RGBA::hex("#e8fff0");

namespace {

RGBA withAlpha(RGBA color, int alpha) {
    color.a = static_cast<std::uint8_t>(alpha);
    return color;
}

void block(std::vector<Pixel>& out, int x0, int x1, int up0, int up1, RGBA color) {
    for (int x = x0; x <= x1; ++x) {
        for (int up = up0; up <= up1; ++up) {
            out.push_back({x, up, color});
        }
    }
}

}  // namespace

std::vector<Pixel> HealArt::mote(ArtCell from, ArtCell to, int step) {
    const double t = (step + 1) / 3.0;
    const int x = roundInt(from.x + t * (to.x - from.x));
    const double y = from.up + t * (to.up - from.up) + 4 * std::sin(std::numbers::pi * t);
    const int up = static_cast<int>(std::ceil(y - 0.5));
    std::vector<Pixel> out;
    block(out, x - 1, x + 2, up - 2, up + 1, withAlpha(violet, 153));
    for (const auto& [cx, cu] : {std::pair{x, up}, {x, up - 1}, {x + 1, up}, {x + 1, up - 1}}) {
        out.push_back({cx, cu, core});
    }
    return out;
}

std::vector<Pixel> HealArt::sigil(int cx, int up, int step) {
    double c = 6.5;
    double e = 1;
    if (step <= 2) {
        c = 2 + 1.5 * step;
    } else if (step >= 9) {
        e = (12 - step) / 3.0;
    }
    const int discAlpha = roundInt(std::clamp(0.35 * e, 0.0, 1.0) * 255);
    const int ringAlpha = roundInt(std::clamp(0.9 * e, 0.0, 1.0) * 255);

    std::vector<Pixel> out;
    const int r = static_cast<int>(std::ceil(c + 1));
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            if (i * i + j * j <= (c + 1) * (c + 1)) {
                out.push_back({cx + i, up - j, withAlpha(violet, discAlpha)});
            }
        }
    }
    for (int k = 0; k < 40; ++k) {
        if (step >= 3 && k % 5 == 0) {
            continue;
        }
        const double theta = 0.08 * step + 2 * std::numbers::pi * k / 40;
        out.push_back({roundInt(cx + c * std::cos(theta)),
                       up - static_cast<int>(std::floor(0.75 * c * std::sin(theta) + 0.5)),
                       withAlpha(k % 2 == 1 ? violet : lilac, ringAlpha)});
    }
    for (int k = -2; k <= 2; ++k) {
        out.push_back({cx + k, up, withAlpha(core, ringAlpha)});
        out.push_back({cx, up - k, withAlpha(core, ringAlpha)});
    }
    return out;
}

PixelBuffer HealArt::flash(const PixelBuffer& shade, const PixelBuffer& flat) {
    return EffectPixels::tinted(shade, flat, flashTint, 0.35, violet);
}

std::vector<std::vector<Pixel>> SoulBoltArt::frames(int heroRight, const std::unordered_set<ArtCell>& clear) {
    std::vector<std::vector<Pixel>> out;
    for (int t = 0; t <= 3; ++t) {
        const double p = (t + 1) / 4.0;
        const int x = roundInt(116 + p * (heroRight - 120));
        const int u = 21 - static_cast<int>(std::floor(10 * p + 0.5));
        std::vector<Pixel> frame;
        block(frame, x - 2, x + 3, u - 3, u + 2, withAlpha(fire, 128));
        for (int k = 1; k <= 4; ++k) {
            block(frame, x + 2 * k, x + 2 * k + 1, u - 1, u, withAlpha(fire, roundInt((0.6 - 0.12 * k) * 255)));
        }
        block(frame, x, x + 1, u - 1, u, core);
        for (const auto& [lx, lu] : {std::pair{x - 1, u},
                                     {x - 1, u - 1},
                                     {x + 2, u},
                                     {x + 2, u - 1},
                                     {x, u + 1},
                                     {x + 1, u + 1},
                                     {x, u - 2},
                                     {x + 1, u - 2}}) {
            frame.push_back({lx, lu, lit});
        }
        out.push_back(std::move(frame));
    }
    for (int t = 4; t <= 6; ++t) {
        const double rho = 2.0 * (t - 3);
        std::vector<Pixel> frame;
        for (int k = 0; k < 10; ++k) {
            const double theta = 2 * std::numbers::pi * k / 10;
            frame.push_back({roundInt(heroRight - 4 + rho * std::cos(theta)),
                             11 - static_cast<int>(std::floor(rho * std::sin(theta) + 0.5)), lit});
        }
        out.push_back(std::move(frame));
    }
    for (auto& frame : out) {
        std::erase_if(frame, [&](const Pixel& p) { return clear.contains({p.x, p.up}); });
    }
    return out;
}

}  // namespace kestrovan
