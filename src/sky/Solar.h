#pragma once

// Where the sun stands and when it rises and sets, from NOAA's low-precision
// formulas (fractional year, equation of time, declination, hour angle, and a
// zenith of 90.833 degrees for sunrise and sunset). Instants are seconds since
// 1970-01-01 00:00 UTC; day numbers count whole UTC days since then. Latitude
// and longitude are in degrees, north and east positive. Everything is pure.

#include <cstdint>
#include <optional>
#include <utility>

namespace kestrovan {

// Seconds since 1970-01-01 00:00 UTC.
using SolarInstant = double;

struct SolarPoint {
    // Degrees above the horizon, −90…90.
    double elevation = 0;
    // Degrees, 0 at solar noon, negative before it, in −180 up to 180.
    double hourAngle = 0;

    friend bool operator==(const SolarPoint&, const SolarPoint&) = default;
};

struct SolarEvents {
    enum class Polar { day, night };

    std::optional<SolarInstant> sunrise;
    std::optional<SolarInstant> sunset;
    SolarInstant noon = 0;
    // Where this solar day begins, and where it ends (the next one's midnight).
    SolarInstant midnight = 0;
    SolarInstant end = 0;
    // Present exactly when sunrise and sunset are both absent.
    std::optional<Polar> polar;

    friend bool operator==(const SolarEvents&, const SolarEvents&) = default;
};

// The terms of the solar formulas at one instant.
struct SolarTerms {
    struct YearAndDay {
        std::int64_t year = 0;
        // 1 January is 1.
        int dayOfYear = 0;
        friend bool operator==(const YearAndDay&, const YearAndDay&) = default;
    };

    // Minutes since 00:00 UTC of the instant's day.
    double minutes = 0;
    // Equation of time, in minutes.
    double equationOfTime = 0;
    // Solar declination, in radians.
    double declination = 0;

    explicit SolarTerms(SolarInstant date);

    // The proleptic Gregorian year and day of the year of a day number.
    static YearAndDay yearAndDay(std::int64_t day);
};

namespace SolarPosition {

SolarPoint at(SolarInstant date, double latitude, double longitude);

}  // namespace SolarPosition

namespace SolarDay {

// Sunrise and sunset around a solar noon, each absent when the sun does not
// cross the horizon.
std::pair<std::optional<SolarInstant>, std::optional<SolarInstant>> rawEvents(SolarInstant noon, double latitude);

// The solar day (midnight to midnight around one solar noon) holding `date`.
SolarEvents events(SolarInstant date, double latitude, double longitude);

}  // namespace SolarDay

}  // namespace kestrovan
