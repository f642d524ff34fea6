/*
 * Turns the sun's elevation and hour angle into six palette weights. The elevation spreads a total
 * of 1 over four levels, and side() then splits the twilight and day levels between their morning
 * and evening keys. The result follows the order of allSkyKeys, which live() relies on to pair
 * weights with keys.
 */
#include "sky/SkyWeights.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// Must stay in the order of the enum, whose values index it.
constexpr std::array<std::string_view, 6> keyNames{"night", "dawn", "dusk", "morning", "afternoon", "noon"};

}  // namespace

std::string_view rawValue(SkyKey key) {
    const auto index = static_cast<std::size_t>(key);
    return index < keyNames.size() ? keyNames[index] : std::string_view{};
}

std::optional<SkyKey> skyKeyFromRaw(std::string_view text) {
    for (SkyKey key : allSkyKeys) {
        if (rawValue(key) == text) {
            return key;
        }
    }
    return std::nullopt;
}

double smoothstep(double t) {
    if (!(t > 0)) {
        return 0;
    }
    t = std::min(t, 1.0);
    return t * t * (3 - 2 * t);
}

double SkyWeights::side(double hourAngle) {
    // The inner fmod keeps the sign of its argument, so a turn is added before the second: −90
    // becomes 270.
    const double a = std::fmod(std::fmod(hourAngle, 360.0) + 360.0, 360.0);
    if (a < 5) {
        // The two branches around noon meet at one half: 355 gives 1, 0 gives 0.5 and 5 gives 0.
        return smoothstep(0.5 - a / 10);
    }
    if (a > 355) {
        return smoothstep((360 - a) / 10 + 0.5);
    }
    const double d = a - 180;
    if (std::fabs(d) < 5) {
        return smoothstep(d / 10 + 0.5);
    }
    return a > 180 ? 1.0 : 0.0;
}

SkyWeights SkyWeights::at(double elevation, double hourAngle) {
    std::array<double, 4> levels{};
    bool placed = false;
    for (std::size_t i = 0; i < windows.size() && !placed; ++i) {
        const auto [lower, upper] = windows[i];
        if (elevation < lower) {
            levels[i] = 1;
            placed = true;
        } else if (elevation <= upper) {
            // Elevation 6 lies halfway through 2 to 10, so twilight and day get 0.5 each. Between
            // windows, one level takes everything: 0 is above −4 but below 2 and is pure twilight.
            const double s = smoothstep((elevation - lower) / (upper - lower));
            levels[i] = 1 - s;
            levels[i + 1] = s;
            placed = true;
        }
    }
    if (!placed) {
        levels[3] = 1;
    }
    const double s = side(hourAngle);
    return SkyWeights{{levels[0], s * levels[1], (1 - s) * levels[1], s * levels[2], (1 - s) * levels[2], levels[3]}};
}

std::vector<SkyWeights::Live> SkyWeights::live() const {
    std::vector<Live> pairs;
    // `values` is a public vector of any length, so the shorter size bounds the loop.
    const std::size_t count = std::min(values.size(), allSkyKeys.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] > 0) {
            pairs.push_back({allSkyKeys[i], values[i]});
        }
    }
    return pairs;
}

}  // namespace kestrovan
