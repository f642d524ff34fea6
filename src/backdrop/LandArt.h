#pragma once

// What every land drawing shares: the per-land seeds, the sun spans with the
// lift that keeps terrain low under them, the seeded generator and the
// coordinate hash. Land art is measured in land pixels, x from 0 (left) to
// 219 and y from 0 (top) downwards.

#include "core/Identifiers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

namespace kestrovan {

// The Mulberry32 generator: one 32-bit state, started at the seed itself.
class Mulberry32 {
public:
    explicit constexpr Mulberry32(std::uint32_t seed) : state_(seed) {}

    // The next draw, a double in [0, 1).
    constexpr double next() {
        state_ += 0x6D2B79F5u;
        std::uint32_t t = state_;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }

    constexpr std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

// The integer at or below `v` (the art's drawings count in whole pixels).
inline int floorInt(double v) {
    return static_cast<int>(std::floor(v));
}

// A stateless hash of a position (or an index and a salt) to [0, 1); x and y
// wrap as 32-bit integers, so negative values work.
constexpr double unitHash(std::int32_t x, std::int32_t y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967296.0;
}

namespace LandArt {

struct Seeds {
    // Starts the generator of the far layer's drawing.
    std::uint32_t far;
    // Starts the generator of the ground strip.
    std::uint32_t ground;
};

struct Span {
    double lo;
    double hi;
};

// The seeds of a land's drawings.
constexpr Seeds seeds(Land land) {
    switch (land) {
        case Land::ruins:
            return {42, 9};
        case Land::forest:
            return {17, 21};
        case Land::mountain:
            return {23, 41};
        case Land::beach:
            return {13, 51};
        case Land::dungeon:
            return {5, 31};
    }
    return {42, 9};
}

// The columns that the sun and moon cross when they are low, early and late.
inline constexpr std::array<Span, 2> sunSpans{{{18, 58}, {162, 204}}};

// 0 inside any span, rising smoothly to 1 at `ramp` pixels beyond the nearest
// span edge; 1 when there are no spans.
double lift(double x, std::span<const Span> spans, double ramp);

}  // namespace LandArt

}  // namespace kestrovan
