/*
 * Checks the solar calculations: calendar terms, sunrise, noon and sunset, polar cases, and the
 * sun's position. Instants are seconds since 1970 in UTC, but a solar day runs from its own
 * midnight to its end around local solar noon, so it can span two UTC dates. SolarDay::events
 * first finds the day holding the given instant, then reports its crossings, or a polar case when
 * it lacks either one. Expected values come from independent references with tolerances, while
 * rules about day boundaries and polar flags are checked exactly.
 */
#include "sky/Solar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace kestrovan {
namespace {

using namespace std::chrono;

SolarInstant solarUtc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0) {
    const auto date = sys_days{year{y} / month{m} / day{d}};
    return static_cast<double>(date.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60 + second;
}

// Days since 1 January 1970, which is day 0; earlier dates are negative.
std::int64_t dayNumber(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

TEST(SolarTerms, YearAndDay) {
    struct Case {
        std::int64_t day;
        std::int64_t year;
        int dayOfYear;
    };
    // Covers both sides of the epoch and the century rule: 2000 is a leap year, 1900 and 2100 are
    // not. 1 March is day 31 + 29 + 1 = 61 in 2024 but day 60 in 2023. Day -1 needs rounding
    // towards the past to land in 1969.
    const Case cases[] = {
        {0, 1970, 1},
        {-1, 1969, 365},
        {dayNumber(2024, 2, 29), 2024, 60},
        {dayNumber(2024, 3, 1), 2024, 61},
        {dayNumber(2023, 3, 1), 2023, 60},
        {dayNumber(2024, 12, 31), 2024, 366},
        {dayNumber(2023, 12, 31), 2023, 365},
        {dayNumber(2000, 12, 31), 2000, 366},
        {dayNumber(1900, 12, 31), 1900, 365},
        {dayNumber(2100, 3, 1), 2100, 60},
        {dayNumber(1600, 1, 1), 1600, 1},
    };
    for (const Case& c : cases) {
        const auto result = SolarTerms::yearAndDay(c.day);
        EXPECT_EQ(result.year, c.year) << c.day;
        EXPECT_EQ(result.dayOfYear, c.dayOfYear) << c.day;
    }
}

TEST(SolarTerms, LastDayOfALeapYearUsesItsOwnLength) {
    // 31 December 2024 at noon: the fractional year is 2π·365/366, just short
    // of a full turn, so the terms differ from those of 1 January 2025 at noon.
    const SolarTerms end(solarUtc(2024, 12, 31, 12));
    const SolarTerms next(solarUtc(2025, 1, 1, 12));
    // 31 December is day 366 of 2024, so 365 whole days have passed; at noon no hour fraction is
    // added.
    const double g = 2 * M_PI / 366 * 365;
    EXPECT_NEAR(end.equationOfTime,
                229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g) -
                          0.040849 * std::sin(2 * g)),
                1e-9);
    EXPECT_DOUBLE_EQ(end.minutes, 720);
    // At noon on 1 January the angle is 0 and the sine terms vanish, so the formula gives about
    // -2.90 minutes, against about -2.45 for the day before. Dividing by 365 in a leap year would
    // make the two equal.
    EXPECT_NE(end.equationOfTime, next.equationOfTime);
}

TEST(SolarDay, LondonAtMidsummer) {
    const SolarEvents events = SolarDay::events(solarUtc(2024, 6, 21, 12), 51.5, -0.12);
    ASSERT_TRUE(events.sunrise && events.sunset);
    EXPECT_FALSE(events.polar);
    EXPECT_NEAR(events.noon, solarUtc(2024, 6, 21, 12, 1, 55), 60);
    EXPECT_NEAR(*events.sunrise, solarUtc(2024, 6, 21, 3, 42, 40), 60);
    EXPECT_NEAR(*events.sunset, solarUtc(2024, 6, 21, 20, 21, 11), 60);
    EXPECT_LE(events.midnight, solarUtc(2024, 6, 21, 12));
    EXPECT_GT(events.end, solarUtc(2024, 6, 21, 12));
}

// Sunrise, solar noon and sunset (UTC) computed independently with the NOAA
// spreadsheet formulas as Debian's python3-astral 1.6 implements them.
TEST(SolarDay, MatchesIndependentReferenceAcrossLatitudesAndSeasons) {
    struct Case {
        const char* place;
        double latitude;
        double longitude;
        SolarInstant noon;
        SolarInstant sunrise;
        SolarInstant sunset;
    };
    // Sunrise or sunset can fall on a different UTC date from noon. Sydney's sunrise for noon on
    // 21 June is at 21:00 on 20 June, and Ushuaia's sunset comes after midnight UTC on 22
    // December. Code that takes the UTC date as the solar day fails these rows.
    const Case cases[] = {
        {"equator, equinox", 0, 0, solarUtc(2024, 3, 20, 12, 7, 26), solarUtc(2024, 3, 20, 6, 4, 6),
         solarUtc(2024, 3, 20, 18, 10, 46)},
        {"London, midwinter", 51.5, -0.12, solarUtc(2024, 12, 21, 11, 58, 33), solarUtc(2024, 12, 21, 8, 3, 45),
         solarUtc(2024, 12, 21, 15, 53, 20)},
        {"Sydney, midwinter", -33.87, 151.21, solarUtc(2024, 6, 21, 1, 56, 58), solarUtc(2024, 6, 20, 21, 0, 6),
         solarUtc(2024, 6, 21, 6, 53, 51)},
        {"Sydney, January", -33.87, 151.21, solarUtc(2025, 1, 15, 2, 4, 28), solarUtc(2025, 1, 14, 18, 59, 56),
         solarUtc(2025, 1, 15, 9, 9, 2)},
        {"Oslo, equinox", 59.91, 10.75, solarUtc(2024, 3, 20, 11, 24, 26), solarUtc(2024, 3, 20, 5, 18, 8),
         solarUtc(2024, 3, 20, 17, 30, 44)},
        {"Tokyo, equinox", 35.68, 139.69, solarUtc(2024, 9, 22, 2, 33, 59), solarUtc(2024, 9, 21, 20, 29, 18),
         solarUtc(2024, 9, 22, 8, 38, 40)},
        {"Ushuaia, midsummer", -54.8, -68.3, solarUtc(2024, 12, 21, 16, 31, 16), solarUtc(2024, 12, 21, 7, 51, 29),
         solarUtc(2024, 12, 22, 1, 11, 3)},
        {"Reykjavik, midsummer", 64.15, -21.94, solarUtc(2024, 6, 21, 13, 29, 34), solarUtc(2024, 6, 21, 2, 55, 6),
         solarUtc(2024, 6, 22, 0, 4, 2)},
        {"Mexico City, February", 19.43, -99.13, solarUtc(2023, 2, 10, 18, 50, 44), solarUtc(2023, 2, 10, 13, 8, 1),
         solarUtc(2023, 2, 11, 0, 33, 27)},
        {"Anchorage, October", 61.22, -149.9, solarUtc(2023, 10, 1, 21, 49, 31), solarUtc(2023, 10, 1, 16, 4, 28),
         solarUtc(2023, 10, 2, 3, 34, 33)},
    };
    for (const Case& c : cases) {
        // Looking up by the reference noon selects the intended solar day, since noon lies well
        // away from either boundary.
        const SolarEvents events = SolarDay::events(c.noon, c.latitude, c.longitude);
        ASSERT_TRUE(events.sunrise && events.sunset) << c.place;
        EXPECT_NEAR(events.noon, c.noon, 60) << c.place;
        EXPECT_NEAR(*events.sunrise, c.sunrise, 120) << c.place;
        EXPECT_NEAR(*events.sunset, c.sunset, 120) << c.place;
    }
}

TEST(SolarPosition, MatchesIndependentReferenceElevations) {
    // Geometric elevations (no refraction) from the same independent source;
    // its full-precision ephemeris differs from the short series by up to
    // about 0.3 degree.
    struct Case {
        double latitude;
        double longitude;
        SolarInstant date;
        double elevation;
    };
    const Case cases[] = {
        {51.5, -0.12, solarUtc(2024, 6, 21, 12), 61.930}, {40.0, -105.0, solarUtc(2024, 1, 10, 17, 30), 24.094},
        {-33.87, 151.21, solarUtc(2024, 3, 1), 50.506},   {10.0, 100.0, solarUtc(2024, 8, 1, 15), -44.529},
        {70, 20, solarUtc(2024, 12, 21, 11), -3.516},     {-10, -60, solarUtc(2024, 5, 5, 10), -2.045},
        {-75, 0, solarUtc(2024, 12, 31, 23), 8.452},
    };
    for (const Case& c : cases) {
        // The bound sits just above the 0.3 degree difference expected between the two methods, so
        // it leaves little room for further error.
        EXPECT_NEAR(SolarPosition::at(c.date, c.latitude, c.longitude).elevation, c.elevation, 0.35)
            << c.latitude << " " << c.longitude;
    }
}

TEST(SolarDay, PolarDayAndNight) {
    struct Case {
        double latitude;
        SolarInstant date;
        SolarEvents::Polar polar;
    };
    // The same date gives opposite results in the two hemispheres. The last row is the pole
    // itself, a few days after the March equinox, when the sun stays up there all day.
    const Case cases[] = {
        {70, solarUtc(2024, 6, 21, 12), SolarEvents::Polar::day},
        {70, solarUtc(2024, 12, 21, 12), SolarEvents::Polar::night},
        {-70, solarUtc(2024, 6, 21, 12), SolarEvents::Polar::night},
        {-70, solarUtc(2024, 12, 21, 12), SolarEvents::Polar::day},
        {90, solarUtc(2024, 3, 25, 12), SolarEvents::Polar::day},
    };
    for (const Case& c : cases) {
        const SolarEvents events = SolarDay::events(c.date, c.latitude, 15);
        EXPECT_FALSE(events.sunrise);
        EXPECT_FALSE(events.sunset);
        EXPECT_EQ(events.polar, c.polar) << c.latitude;
    }
}

TEST(SolarDay, OneSidedCrossingsCountAsPolar) {
    // Near the polar circle some days give only one of the two crossings;
    // such a day reports neither and says which polar case it is.
    int oneSided = 0;
    for (int d = 0; d < 366; ++d) {
        const SolarInstant date = solarUtc(2024, 1, 1, 12) + d * 86400.0;
        for (double latitude : {66.0, 66.5, 67.0, -66.5}) {
            const SolarEvents events = SolarDay::events(date, latitude, 25);
            const auto [rise, set] = SolarDay::rawEvents(events.noon, latitude);
            // rawEvents gives the two crossings separately, before the rule that a day has both or
            // neither. It is called with the noon that events found, so both describe the same
            // day.
            if (rise.has_value() != set.has_value()) {
                ++oneSided;
                EXPECT_FALSE(events.sunrise || events.sunset);
                EXPECT_TRUE(events.polar);
            }
            // Holds for ordinary days too: the polar case is set exactly when there is no sunrise.
            EXPECT_EQ(events.polar.has_value(), !events.sunrise.has_value());
            EXPECT_EQ(events.sunrise.has_value(), events.sunset.has_value());
        }
    }
    // Without this, the test would pass even if no day in the sweep had a single crossing, and the
    // rule would go unchecked.
    EXPECT_GT(oneSided, 0);
}

TEST(SolarDay, DayBoundariesBelongToTheLaterDay) {
    const double longitude = 137.5;
    const SolarEvents today = SolarDay::events(solarUtc(2024, 11, 3, 9), 35, longitude);
    EXPECT_EQ(SolarDay::events(today.midnight, 35, longitude), today);
    const SolarEvents next = SolarDay::events(today.end, 35, longitude);
    // Exact equality: one day's end is the next day's midnight, so no instant falls between two
    // days or belongs to both.
    EXPECT_EQ(next.midnight, today.end);
    // A solar day stays within about half a minute of 86,400 seconds, so 86,000 leaves slack and
    // still shows that the day moved on.
    EXPECT_GT(next.noon, today.noon + 86000);
    // Far from the UTC day: the search walks back and forth to the right day.
    for (double lon : {-179.9, 179.9}) {
        // At these longitudes solar noon falls near 0:00 UTC and solar midnight near 12:00 UTC.
        // The hours therefore land on both sides of a day boundary, and the right solar day may be
        // centred on a neighbouring UTC date.
        for (int hour : {0, 6, 12, 18, 23}) {
            const SolarInstant date = solarUtc(2024, 4, 10, hour);
            const SolarEvents events = SolarDay::events(date, 10, lon);
            EXPECT_LE(events.midnight, date);
            EXPECT_GT(events.end, date);
            EXPECT_LT(std::fabs(events.noon - (events.midnight + events.end) / 2), 60);
        }
    }
}

TEST(SolarDay, NoonAtGreenwichStaysNearTwelveAllYear) {
    for (int d = 0; d < 366; d += 3) {
        const SolarInstant midday = solarUtc(2024, 1, 1, 12) + d * 86400.0;
        const SolarEvents events = SolarDay::events(midday, 30, 0);
        // At longitude 0 the gap between solar noon and 12:00 UTC is the equation of time, which
        // peaks at about 16.5 minutes in early November.
        EXPECT_LT(std::fabs(events.noon - midday), 17 * 60) << d;
    }
    // At the equinox the equator's day is six hours and a few minutes either side of noon.
    const SolarEvents equinox = SolarDay::events(solarUtc(2024, 3, 20, 12), 0, 0);
    // Each half exceeds six hours because sunrise and sunset are counted with the sun's centre
    // slightly below the horizon. The equator row in the reference table gives 6 h 3 min 20 s on
    // both sides of noon.
    for (double half : {equinox.noon - *equinox.sunrise, *equinox.sunset - equinox.noon}) {
        EXPECT_GT(half, 6 * 3600);
        EXPECT_LT(half, 6 * 3600 + 10 * 60);
    }
}

TEST(SolarPosition, HourAngleRunsFromNoonAndWrapsAtMidnight) {
    const SolarEvents events = SolarDay::events(solarUtc(2024, 8, 14, 12), 48, 11.5);
    EXPECT_NEAR(SolarPosition::at(events.noon, 48, 11.5).hourAngle, 0, 0.01);
    EXPECT_LT(SolarPosition::at(events.noon - 3600, 48, 11.5).hourAngle, 0);
    // The sun moves one degree in 240 seconds, so ten seconds is about 0.04 degrees: roughly
    // 179.96 before the boundary and -179.96 after it. The range includes -180 but not 180.
    const double beforeMidnight = SolarPosition::at(events.end - 10, 48, 11.5).hourAngle;
    const double afterMidnight = SolarPosition::at(events.end + 10, 48, 11.5).hourAngle;
    EXPECT_GT(beforeMidnight, 179);
    EXPECT_LT(beforeMidnight, 180);
    EXPECT_LT(afterMidnight, -179);
    EXPECT_GE(afterMidnight, -180);
}

}  // namespace
}  // namespace kestrovan
