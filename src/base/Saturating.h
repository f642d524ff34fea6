#pragma once

// Whole-number arithmetic that stops at the ends of the range instead of
// wrapping, for counters fed by outside data and for doubles turned into counts.

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrovan {

constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

constexpr std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

constexpr std::int64_t saturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

// Truncates toward zero like a cast, but NaN gives 0 and values beyond the
// range give its ends.
inline std::int64_t saturatingToInt64(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double twoTo63 = 9223372036854775808.0;
    if (value >= twoTo63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -twoTo63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace kestrovan
