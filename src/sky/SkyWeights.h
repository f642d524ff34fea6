#pragma once

// The six key palettes of the sky and the weights that mix them for a
// position of the sun.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan {

// The key moments of the day, in the index order of every weight list.
enum class SkyKey { night, dawn, dusk, morning, afternoon, noon };

inline constexpr std::array<SkyKey, 6> allSkyKeys{SkyKey::night,   SkyKey::dawn,      SkyKey::dusk,
                                                  SkyKey::morning, SkyKey::afternoon, SkyKey::noon};

// The case name, which is also how files name the key.
std::string_view rawValue(SkyKey key);
std::optional<SkyKey> skyKeyFromRaw(std::string_view text);

// S(t): t clamped to 0...1 (not-a-number counts as 0), then t·t·(3 − 2t).
double smoothstep(double t);

struct SkyWeights {
    struct Live {
        SkyKey key;
        double weight;
        friend bool operator==(const Live&, const Live&) = default;
    };

    // One weight per key, index 0 night … index 5 noon.
    std::vector<double> values;

    // The elevation windows (degrees) inside which two neighbouring levels
    // (night, twilight, day, noon) share the weight.
    static constexpr std::array<std::pair<double, double>, 3> windows{{{-12, -4}, {2, 10}, {26, 32}}};

    // The weights for a sun elevation and hour angle, both in degrees.
    static SkyWeights at(double elevation, double hourAngle);

    // The share of the twilight and day levels that goes to dawn and morning
    // for an hour angle: 1 all morning, 0 all afternoon and evening, blended
    // over 10 degrees around solar noon and solar midnight.
    static double side(double hourAngle);

    // The keys with a weight above 0, with their weights, in key order.
    std::vector<Live> live() const;

    friend bool operator==(const SkyWeights&, const SkyWeights&) = default;
};

}  // namespace kestrovan
