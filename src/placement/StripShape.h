#pragma once

// The strip's outline: which corners are rounded and their radius in points.
// The shell cuts the strip window to it and the stage draws inside it.

#include <algorithm>

namespace kestrovan {

struct StripShape {
    enum class Corners {
        bottom,  // only the two bottom corners are rounded
        all,
    };
    Corners corners = Corners::bottom;
    double radius = 0;

    // The largest corner radius.
    static constexpr double notchCornerRadius = 8;

    // The shape of a strip `height` points tall: half the height, at most the
    // notch's radius; only the bottom corners round where the strip hangs from
    // a notch, all four on a screen without one.
    static constexpr StripShape forPlacement(double height, bool notch) {
        return {notch ? Corners::bottom : Corners::all, std::max(0.0, std::min(height * 0.5, notchCornerRadius))};
    }

    friend bool operator==(const StripShape&, const StripShape&) = default;
};

}  // namespace kestrovan
