#pragma once

// The strip's outline as the shell hands it to the stage: which corners are
// rounded and their radius in points.

namespace kestrovan {

struct StripShape {
    enum class Corners {
        bottom,  // only the two bottom corners are rounded
        all,
    };
    Corners corners = Corners::bottom;
    double radius = 0;
    friend bool operator==(const StripShape&, const StripShape&) = default;
};

}  // namespace kestrovan
