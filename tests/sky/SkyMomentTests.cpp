/*
 * Checks how far a sky moment has run through its day or night, and that its parts agree with the
 * solar, weight and tint code. Instants are seconds since 1970 in UTC. Sunrise and sunset are
 * taken from SolarDay::events instead of being written as clock times, so the progress cases test
 * the arithmetic and its edges, not the astronomy. Both progress values are optional, and around
 * polar day and night both can be empty.
 */
#include "sky/SkyMoment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kestrovan {
namespace {

SolarInstant utc(int y, unsigned m, unsigned d, int hour = 0) {
    using namespace std::chrono;
    const auto date = sys_days{year{y} / month{m} / day{d}};
    return static_cast<double>(date.time_since_epoch().count()) * 86400 + hour * 3600;
}

// The dereference is unchecked, so tests using this need the bundled palettes to have loaded;
// ShippedFileIsAccepted asserts that separately.
const SkyPalettes& palettes() {
    return *SkyPalettes::bundled();
}

TEST(SkyMoment, ProgressThroughDayAndNight) {
    const SkyCoordinate london{51.5, -0.12};
    const SolarEvents events = SolarDay::events(utc(2024, 6, 21, 12), london.latitude, london.longitude);
    const SolarInstant sunrise = *events.sunrise;
    const SolarInstant sunset = *events.sunset;

    const SkyMoment atSunrise = SkyMoment::at(sunrise, london, palettes());
    EXPECT_EQ(atSunrise.dayProgress, 0.0);
    EXPECT_FALSE(atSunrise.nightProgress);
    EXPECT_EQ(SkyMoment::at(sunset, london, palettes()).dayProgress, 1.0);
    EXPECT_NEAR(*SkyMoment::at((sunrise + sunset) / 2, london, palettes()).dayProgress, 0.5, 1e-9);

    // Sunset itself still counts as day, so night starts just after it. This night lasts about
    // 26,500 seconds, so one second is roughly 0.00004 of it, under the 1e-4 bound.
    const SkyMoment afterSunset = SkyMoment::at(sunset + 1, london, palettes());
    EXPECT_FALSE(afterSunset.dayProgress);
    ASSERT_TRUE(afterSunset.nightProgress);
    EXPECT_GT(*afterSunset.nightProgress, 0);
    EXPECT_LT(*afterSunset.nightProgress, 1e-4);

    const SkyMoment beforeSunrise = SkyMoment::at(sunrise - 1, london, palettes());
    EXPECT_FALSE(beforeSunrise.dayProgress);
    ASSERT_TRUE(beforeSunrise.nightProgress);
    EXPECT_LT(*beforeSunrise.nightProgress, 1);
    EXPECT_GT(*beforeSunrise.nightProgress, 1 - 1e-4);

    // The night before sunrise runs from the previous day's sunset.
    const SolarEvents previous = SolarDay::events(events.midnight - 1, london.latitude, london.longitude);
    // events.midnight opens the solar day, so the instant one second earlier belongs to the
    // previous day and yields the sunset that began this night.
    const SolarInstant midNight = (*previous.sunset + sunrise) / 2;
    EXPECT_NEAR(*SkyMoment::at(midNight, london, palettes()).nightProgress, 0.5, 1e-9);
}

TEST(SkyMoment, NoProgressInOrBesidePolarDayAndNight) {
    const SkyCoordinate north{70, 20};
    for (SolarInstant date : {utc(2024, 6, 21, 0), utc(2024, 6, 21, 12), utc(2024, 12, 21, 11)}) {
        const SkyMoment moment = SkyMoment::at(date, north, palettes());
        EXPECT_TRUE(moment.events.polar);
        EXPECT_FALSE(moment.dayProgress);
        EXPECT_FALSE(moment.nightProgress);
    }

    // The first sunrise after the polar night, and the last sunset before it:
    // the night around them has no other end, so it has no progress.
    SolarInstant firstSunrise = 0;
    // Zero stands for "not found yet". The start date must lie inside the polar night, or the loop
    // would stop at once on an ordinary sunrise.
    for (SolarInstant date = utc(2025, 1, 1, 11); !firstSunrise; date += 86400) {
        const SolarEvents events = SolarDay::events(date, north.latitude, north.longitude);
        if (events.sunrise) {
            firstSunrise = *events.sunrise;
        }
    }
    const SkyMoment beforeFirstSunrise = SkyMoment::at(firstSunrise - 60, north, palettes());
    EXPECT_FALSE(beforeFirstSunrise.dayProgress);
    EXPECT_FALSE(beforeFirstSunrise.nightProgress);
    EXPECT_TRUE(SkyMoment::at(firstSunrise + 60, north, palettes()).dayProgress);

    SolarInstant lastSunset = 0;
    // Steps backwards from inside the polar night, so the first sunset met is the last one before
    // it.
    for (SolarInstant date = utc(2024, 12, 1, 11); !lastSunset; date -= 86400) {
        const SolarEvents events = SolarDay::events(date, north.latitude, north.longitude);
        if (events.sunset) {
            lastSunset = *events.sunset;
        }
    }
    const SkyMoment afterLastSunset = SkyMoment::at(lastSunset + 60, north, palettes());
    EXPECT_FALSE(afterLastSunset.dayProgress);
    EXPECT_FALSE(afterLastSunset.nightProgress);
}

TEST(SkyMoment, FollowsThePlaceAndIsDeterministic) {
    const SolarInstant date = utc(2024, 3, 1, 8);
    const SkyMoment london = SkyMoment::at(date, {51.5, -0.12}, palettes());
    const SkyMoment tokyo = SkyMoment::at(date, {35.68, 139.69}, palettes());
    EXPECT_EQ(london, SkyMoment::at(date, {51.5, -0.12}, palettes()));
    EXPECT_NE(london.weights, tokyo.weights);
    EXPECT_NE(london.tint, tokyo.tint);
    // Exact equality: the moment must pass on the results of these calls unchanged, with the
    // weights taken from its own sun position.
    EXPECT_EQ(london.weights, SkyWeights::at(london.sun.elevation, london.sun.hourAngle));
    EXPECT_EQ(tokyo.tint, SkyTint::blend(tokyo.weights, palettes()));
    EXPECT_EQ(london.events, SolarDay::events(date, 51.5, -0.12));
}

}  // namespace
}  // namespace kestrovan
