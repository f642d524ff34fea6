#pragma once

// Where the strip sits: beside the camera notch on one side, or hanging
// below it; and the strip picker's value, which adds an off position.

#include "base/Enum.h"

#include <array>
#include <optional>

namespace kestrovan {

enum class StripSide { left, right, belowNotch };

KESTROVAN_ENUM_INFO(StripSide, true, "left", "right", "belowNotch");

enum class StripChoice { left, right, belowNotch, off };

inline constexpr std::array<StripChoice, 4> stripChoices{StripChoice::left, StripChoice::right, StripChoice::belowNotch,
                                                         StripChoice::off};

// The choice of the same name as `side`.
constexpr StripChoice stripChoice(StripSide side) {
    switch (side) {
        case StripSide::left:
            return StripChoice::left;
        case StripSide::right:
            return StripChoice::right;
        case StripSide::belowNotch:
            return StripChoice::belowNotch;
    }
    return StripChoice::left;
}

// The side of the same name as `choice`; none for `off`.
constexpr std::optional<StripSide> side(StripChoice choice) {
    switch (choice) {
        case StripChoice::left:
            return StripSide::left;
        case StripChoice::right:
            return StripSide::right;
        case StripChoice::belowNotch:
            return StripSide::belowNotch;
        case StripChoice::off:
            break;
    }
    return std::nullopt;
}

}  // namespace kestrovan
