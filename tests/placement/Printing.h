/*
 * Gives GoogleTest readable text for frames and placement results; it finds these overloads
 * through the namespace of their arguments.
 */
#pragma once

#include "base/Geometry.h"
#include "placement/Placement.h"

#include <ostream>

namespace kestrovan {

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

inline void PrintTo(const PlacementResult& result, std::ostream* os) {
    if (const auto* placed = result.placed()) {
        *os << "frame(";
        PrintTo(placed->rect, os);
        *os << ", scale " << placed->scale << ")";
        return;
    }
    // Indexed by the enumerator's value, so the texts must follow the order of HiddenReason.
    static constexpr const char* reasons[] = {"noSpace", "menuBarHidden", "tooShort"};
    *os << "hidden(" << reasons[static_cast<int>(*result.hiddenReason())] << ")";
}

}  // namespace kestrovan
