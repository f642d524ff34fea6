#include "shell/PanelSize.h"

#include <cmath>

namespace kestrovan {

QRect wholePoints(const QRectF& rect) {
    return {QPoint(static_cast<int>(std::lround(rect.left())), static_cast<int>(std::lround(rect.top()))),
            QSize(static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height())))};
}

int shownWhole(int points, double ratio) {
    constexpr double tolerance = 1e-9;
    const bool exactHalves = std::fmod(ratio * 4, 1.0) == 0;
    const auto whole = [&](int candidate) {
        const double pixels = candidate * ratio;
        const double over = pixels - std::floor(pixels + tolerance);
        return over < tolerance || over > 0.5 + tolerance || (exactHalves && std::abs(over - 0.5) < tolerance);
    };
    // Within a few device pixels a whole number of points ends past a
    // pixel's centre; the bound only guards the loop.
    for (int candidate = points; candidate < points + 64; ++candidate) {
        if (whole(candidate)) {
            return candidate;
        }
    }
    return points;
}

}  // namespace kestrovan
