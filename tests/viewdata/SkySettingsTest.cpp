/*
 * Checks the status text and button of the sky settings. SkySettings::status takes the source of
 * the location, the sun's events for the day and a function that formats a time, so the tests can
 * supply their own clock and need no system locale. The source decides the button; the text comes
 * from the source and the events together, except that a denied or switched-off source hides the
 * sun times.
 */
#include "viewdata/SkySettings.h"

#include "text/UIText.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace kestrovan::sky_settings_test {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using Source = SkyLocation::Source;

// Hours and minutes of the UTC day, standing in for the locale's short time.
std::string clock(SolarInstant t) {
    // Whole minutes since the epoch, reduced to the minute of the day: 06:12 is minute 372, and
    // 372 / 60 = 6 with 12 left.
    const auto minutes = static_cast<long long>(t / 60) % (24 * 60);
    return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
}

constexpr SolarInstant midnight = 1'781'481'600;  // 2026-06-15 00:00 UTC

// An ordinary day with sunrise at 06:12 and sunset at 18:40, the times expected in the texts
// below.
SolarEvents day() {
    SolarEvents events;
    events.sunrise = midnight + (6 * 60 + 12) * 60;
    events.sunset = midnight + (18 * 60 + 40) * 60;
    return events;
}

ZoneCoordinate zone(std::optional<std::string> city) {
    return {48.2, 16.4, std::move(city), true};
}

TEST(SkySettingsTest, StatusBySource) {
    // With a zone the text names the city if there is one and has its own key if not, while the
    // button stays the same.
    const struct {
        Source source;
        SkyStatus status;
    } cases[] = {
        {Source::location({48.2, 16.4}),
         {UIText::text(Key::skyFromLocation, {A::text("06:12"), A::text("18:40")}), SkyButton::update}},
        {Source::zone(zone("Vienna")),
         {UIText::text(Key::skyFromZone, {A::text("06:12"), A::text("18:40"), A::text("Vienna")}),
          SkyButton::useLocation}},
        {Source::zone(zone(std::nullopt)),
         {UIText::text(Key::skyFromZoneNoCity, {A::text("06:12"), A::text("18:40")}), SkyButton::useLocation}},
        {Source::servicesOff(zone("Vienna")), {UIText::text(Key::skyServicesOff), SkyButton::openSettings}},
        {Source::denied(zone("Vienna")), {UIText::text(Key::skyDenied), SkyButton::openSettings}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkySettings::status(c.source, day(), clock), c.status) << static_cast<int>(c.source.kind);
    }
    EXPECT_EQ(SkySettings::buttonTitle(SkyButton::useLocation), UIText::text(Key::skyUseLocation));
    EXPECT_EQ(SkySettings::buttonTitle(SkyButton::openSettings), UIText::text(Key::skyOpenSettings));
}

TEST(SkySettingsTest, PolarDaysGiveTheirTextAndKeepTheSourcesButton) {
    // Longyearbyen in midsummer and midwinter.
    const double latitude = 78.2;
    const double longitude = 15.6;
    const SolarEvents summer = SolarDay::events(midnight + 12 * 3600, latitude, longitude);
    // 183 days later is 15 December, when the sun stays down at this latitude.
    const SolarEvents winter = SolarDay::events(midnight + 183 * 86400, latitude, longitude);
    // The texts below are only meaningful if the computed days really are polar, so the test stops
    // here otherwise.
    ASSERT_EQ(summer.polar, SolarEvents::Polar::day);
    ASSERT_EQ(winter.polar, SolarEvents::Polar::night);

    const Source here = Source::location({latitude, longitude});
    EXPECT_EQ(SkySettings::status(here, summer, clock), (SkyStatus{UIText::text(Key::skyNoSet), SkyButton::update}));
    EXPECT_EQ(SkySettings::status(here, winter, clock), (SkyStatus{UIText::text(Key::skyNoRise), SkyButton::update}));
    EXPECT_EQ(SkySettings::status(Source::zone(zone("Longyearbyen")), summer, clock),
              (SkyStatus{UIText::text(Key::skyNoSet), SkyButton::useLocation}));
    // A denied source says so whatever the sun does.
    EXPECT_EQ(SkySettings::status(Source::denied(zone(std::nullopt)), winter, clock).text,
              UIText::text(Key::skyDenied));
}

}  // namespace
}  // namespace kestrovan::sky_settings_test
