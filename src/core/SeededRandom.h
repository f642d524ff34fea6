#pragma once

#include "base/JsonFwd.h"

#include <cstdint>

namespace kestrovan {

// Mulberry32: a tiny deterministic generator whose whole state is one 32-bit
// number saved with the game. The same seed gives the same draws.
struct SeededRandom {
    std::uint32_t state = 0;

    SeededRandom() = default;
    explicit constexpr SeededRandom(std::uint32_t seed) : state(seed) {}

    // A draw in [0, 1).
    constexpr double next() {
        state += 0x6D2B79F5u;
        std::uint32_t t = state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t = t ^ (t + (t ^ (t >> 7)) * (t | 61u));
        t = t ^ (t >> 14);
        return static_cast<double>(t) / 4294967296.0;
    }

    // A whole number in [0, n) from one draw; n must be at least 1.
    std::int64_t intBelow(std::int64_t n);

    // A chance roll: a chance of 1 or more succeeds without drawing; otherwise
    // one draw succeeds when it falls below the chance.
    bool roll(double chance) {
        if (chance >= 1) {
            return true;
        }
        return next() < chance;
    }

    friend bool operator==(const SeededRandom&, const SeededRandom&) = default;
};

void to_json(Json& json, const SeededRandom& random);
void from_json(const Json& json, SeededRandom& random);

}  // namespace kestrovan
