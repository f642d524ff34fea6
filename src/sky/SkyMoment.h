#pragma once

// Everything the scenery needs to know about the sky at one instant and place.

#include "sky/SkyPalette.h"
#include "sky/SkyWeights.h"
#include "sky/Solar.h"

#include <optional>

namespace kestrovan {

struct SkyCoordinate {
    // Degrees, north positive.
    double latitude = 0;
    // Degrees, east positive.
    double longitude = 0;

    friend bool operator==(const SkyCoordinate&, const SkyCoordinate&) = default;
};

struct SkyMoment {
    SolarInstant date = 0;
    SolarPoint sun;
    // The solar day that holds the instant.
    SolarEvents events;
    SkyWeights weights;
    SkyTint tint;
    // From sunrise (0) to sunset (1), while the instant lies between them.
    std::optional<double> dayProgress;
    // From the last sunset (0) to the next sunrise (1), while the instant lies
    // in such a night. Both are absent in polar day and polar night.
    std::optional<double> nightProgress;

    static SkyMoment at(SolarInstant date, SkyCoordinate coordinate, const SkyPalettes& palettes);

    friend bool operator==(const SkyMoment&, const SkyMoment&) = default;
};

}  // namespace kestrovan
