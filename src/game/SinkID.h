#pragma once

// The key a batch sink is registered under: a random (version 4) UUID.

#include <compare>
#include <cstdint>

namespace kestrovan {

struct SinkID {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    // 122 random bits from the system's random source.
    static SinkID random();

    auto operator<=>(const SinkID&) const = default;
};

}  // namespace kestrovan
