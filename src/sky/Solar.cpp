/*
 * Computes the sun's position, and the solar day that holds an instant, from the instant and the
 * coordinates alone. SolarTerms supplies the equation of time and the declination;
 * SolarPosition::at() turns them into elevation and hour angle, while solarNoon() and crossing()
 * use them to place noon, sunrise and sunset. SolarDay::events() lays solar days end to end, each
 * including its start and excluding its end, so an instant belongs to exactly one.
 */
#include "sky/Solar.h"

#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

namespace kestrovan {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double secondsPerDay = 86400;

double radians(double degrees) {
    return degrees * pi / 180;
}

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t dayNumber(SolarInstant date) {
    // Floor is needed for instants before 1970: one second before the epoch is day −1, while a
    // plain cast would give 0.
    return static_cast<std::int64_t>(std::floor(date / secondsPerDay));
}

// Mean solar noon corrected twice by the equation of time.
SolarInstant solarNoon(std::int64_t day, double longitude) {
    // Minutes after 00:00 UTC, at four minutes per degree: longitude 15 gives 660, which is 11:00
    // UTC. Near longitude ±180 the noon lies close to an edge of the UTC day and can fall outside
    // it.
    const double meanNoon = 720 - 4 * longitude;
    const double start = static_cast<double>(day) * secondsPerDay;
    const double first = start + meanNoon * 60;
    // The equation of time depends on the instant sought, so it is taken first at mean noon and
    // then at the improved noon. Each pass starts again from meanNoon, so corrections do not add
    // up.
    const double second = start + (meanNoon - SolarTerms(first).equationOfTime) * 60;
    return start + (meanNoon - SolarTerms(second).equationOfTime) * 60;
}

// cos(90.833°): the sun's centre just below the horizon, with refraction.
const double horizonCosine = std::cos(90.833 * pi / 180);

// The hour angle (degrees) at which the sun crosses the horizon with the
// declination of `trial`, or none.
std::optional<double> crossingHourAngle(SolarInstant trial, double phi) {
    const double d = SolarTerms(trial).declination;
    const double c = horizonCosine / (std::cos(phi) * std::cos(d)) - std::tan(phi) * std::tan(d);
    // `c` is the cosine of the hour angle sought. Above 1 the sun stays below the horizon all day,
    // below −1 it stays above; acos has no answer for either. The negated test catches
    // not-a-number too.
    if (!(std::fabs(c) <= 1)) {
        return std::nullopt;
    }
    return std::acos(c) * (180 / pi);
}

// `direction` is −1 for sunrise and +1 for sunset. The declination at noon gives a first estimate,
// and the declination at that estimate gives the final angle; both are measured from noon, at 240
// seconds per degree. An angle of 90.833 degrees puts the event about 6 hours 3 minutes from noon.
std::optional<SolarInstant> crossing(SolarInstant noon, double phi, double direction) {
    const auto first = crossingHourAngle(noon, phi);
    if (!first) {
        return std::nullopt;
    }
    const auto second = crossingHourAngle(noon + direction * *first * 4 * 60, phi);
    if (!second) {
        return std::nullopt;
    }
    return noon + direction * *second * 4 * 60;
}

}  // namespace

SolarTerms::YearAndDay SolarTerms::yearAndDay(std::int64_t day) {
    // Counts days from 1 March of year 0, so that a leap day is the last day of its year. Day 0
    // becomes 719468: era 4, yearOfEra 369, dayOfMarchYear 306, marchMonth 10, which is 1 January
    // 1970.
    const std::int64_t z = day + 719468;
    // Integer division rounds towards zero, so negative values are shifted first to round down: −1
    // belongs to era −1.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, each run of five months has 153 days, which gives month and day without a
    // table.
    const std::int64_t marchMonth = (5 * dayOfMarchYear + 2) / 153;
    const int dayOfMonth = static_cast<int>(dayOfMarchYear - (153 * marchMonth + 2) / 5 + 1);
    const int month = static_cast<int>(marchMonth < 10 ? marchMonth + 3 : marchMonth - 9);
    // January and February close a year that began the March before, so they belong to the next
    // calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    static constexpr std::array<int, 12> daysBefore{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int leapDay = isLeapYear(year) && month >= 3 ? 1 : 0;
    return {year, daysBefore[static_cast<std::size_t>(month - 1)] + dayOfMonth + leapDay};
}

SolarTerms::SolarTerms(SolarInstant date) {
    const std::int64_t day = dayNumber(date);
    const auto [year, dayOfYear] = yearAndDay(day);
    const double daysInYear = isLeapYear(year) ? 366 : 365;
    minutes = (date - static_cast<double>(day) * secondsPerDay) / 60;
    const double hour = minutes / 60;
    // The fraction of the year as an angle, 0 at 12:00 UTC on 1 January.
    const double g = (2 * pi / daysInYear) * ((dayOfYear - 1) + (hour - 12) / 24);
    equationOfTime = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g) -
                               0.040849 * std::sin(2 * g));
    declination = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
                  0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
}

SolarPoint SolarPosition::at(SolarInstant date, double latitude, double longitude) {
    const SolarTerms terms(date);
    const double trueSolarTime = 4 * longitude + (terms.minutes + terms.equationOfTime);
    // A quarter degree per minute, brought into −180 to 180: 720 minutes gives 0 and 0 minutes
    // gives −180. A longitude far below −180 can leave fmod a negative remainder, which the next
    // step lifts by one turn.
    double hourAngle = std::fmod(trueSolarTime * 0.25 - 180 + 540, 360.0) - 180;
    if (hourAngle < -180) {
        hourAngle += 360;
    }
    const double phi = radians(latitude);
    const double h = radians(hourAngle);
    double c = std::sin(phi) * std::sin(terms.declination) + std::cos(phi) * std::cos(terms.declination) * std::cos(h);
    // Rounding can push the cosine slightly past ±1, where acos would return not-a-number.
    c = std::fmax(-1.0, std::fmin(1.0, c));
    return {std::acos(c) * -180 / pi + 90, hourAngle};
}

std::pair<std::optional<SolarInstant>, std::optional<SolarInstant>> SolarDay::rawEvents(SolarInstant noon,
                                                                                        double latitude) {
    const double phi = radians(latitude);
    return {crossing(noon, phi, -1), crossing(noon, phi, +1)};
}

SolarEvents SolarDay::events(SolarInstant date, double latitude, double longitude) {
    // The UTC day is only a first guess. At longitude 150 solar noon is near 02:00 UTC and the
    // solar day ends near 14:00, so an instant at 20:00 UTC belongs to the next one. The loops
    // below shift the three noons along and compute just one new noon per step.
    std::int64_t day = dayNumber(date);
    SolarInstant previousNoon = solarNoon(day - 1, longitude);
    SolarInstant noon = solarNoon(day, longitude);
    SolarInstant nextNoon = solarNoon(day + 1, longitude);
    const auto boundaries = [&] { return std::pair{(previousNoon + noon) / 2, (noon + nextNoon) / 2}; };
    auto [midnight, end] = boundaries();
    while (date < midnight) {
        --day;
        nextNoon = noon;
        noon = previousNoon;
        previousNoon = solarNoon(day - 1, longitude);
        std::tie(midnight, end) = boundaries();
    }
    while (date >= end) {
        ++day;
        previousNoon = noon;
        noon = nextNoon;
        nextNoon = solarNoon(day + 1, longitude);
        std::tie(midnight, end) = boundaries();
    }

    SolarEvents events;
    events.noon = noon;
    events.midnight = midnight;
    events.end = end;
    const auto [sunrise, sunset] = rawEvents(noon, latitude);
    // Close to the polar limits one crossing can exist without the other. Both are dropped then,
    // which keeps `polar` present exactly when the two events are absent.
    if (sunrise && sunset) {
        events.sunrise = sunrise;
        events.sunset = sunset;
    } else {
        // 90 − 90.833: the sun's centre at the apparent horizon.
        constexpr double horizonElevation = 90 - 90.833;
        events.polar = SolarPosition::at(noon, latitude, longitude).elevation > horizonElevation
                           ? SolarEvents::Polar::day
                           : SolarEvents::Polar::night;
    }
    return events;
}

}  // namespace kestrovan
