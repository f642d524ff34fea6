#include "scene/EffectPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrovan::EffectPixels {

int roundInt(double value) {
    return static_cast<int>(std::round(value));
}

std::vector<ArtCell> segment(ArtCell from, ArtCell to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dUp = static_cast<double>(to.up) - from.up;
    const auto n = static_cast<std::int64_t>(std::max(std::fabs(dx), std::fabs(dUp)));
    std::vector<ArtCell> cells;
    cells.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int64_t k = 0; k <= n; ++k) {
        const double t = n == 0 ? 0 : static_cast<double>(k) / static_cast<double>(n);
        cells.push_back({roundInt(from.x + t * dx), roundInt(from.up + t * dUp)});
    }
    return cells;
}

}  // namespace kestrovan::EffectPixels
