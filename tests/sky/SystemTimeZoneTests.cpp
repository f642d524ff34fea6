/*
 * Drives HostTimeZone through the TZ environment variable and checks the identifier and the offset
 * in seconds it reports for a winter and a summer instant. Each test holds TZ through a
 * TempEnvironmentVariable, which clears it and puts the earlier value back at the end of the
 * scope. TZ is set or unset before the zone is constructed, because the zone keeps the setting it
 * has read until reread() is called.
 */
#include "sky/SystemTimeZone.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace kestrovan {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Winter and summer are the northern ones: Sydney has its daylight-saving offset of 11 hours in
// January.
const auto winter = std::chrono::system_clock::time_point(sys_days(std::chrono::year(2026) / 1 / 15) + 12h);
const auto summer = std::chrono::system_clock::time_point(sys_days(std::chrono::year(2026) / 7 / 15) + 12h);

TEST(HostTimeZone, FollowsTheTZVariable) {
    testing::TempEnvironmentVariable tz("TZ");
    struct Case {
        const char* tz;
        const char* identifier;
        std::int64_t winter;
        std::int64_t summer;
    };
    // A leading colon is not part of the identifier. In a POSIX rule the sign counts westward, so
    // XYZ-3 is 3 hours east, and ABC without an offset is one hour more, 4 hours in July.
    for (const Case& c : std::vector<Case>{
             {"Asia/Kolkata", "Asia/Kolkata", 19800, 19800},
             {":Europe/Berlin", "Europe/Berlin", 3600, 7200},
             {"America/New_York", "America/New_York", -5 * 3600, -4 * 3600},
             {"Australia/Sydney", "Australia/Sydney", 11 * 3600, 10 * 3600},
             // Not a zone of the database: the C library reads the rule.
             {"XYZ-3ABC,M3.5.0,M10.5.0/3", "XYZ-3ABC,M3.5.0,M10.5.0/3", 3 * 3600, 4 * 3600},
         }) {
        tz.set(c.tz);
        const HostTimeZone zone;
        EXPECT_EQ(zone.at(winter), (TimeZoneReading{c.identifier, c.winter})) << c.tz;
        EXPECT_EQ(zone.at(summer), (TimeZoneReading{c.identifier, c.summer})) << c.tz;
    }
}

TEST(HostTimeZone, SeesAChangeOnlyWhenAskedToRereadTheSetting) {
    testing::TempEnvironmentVariable tz("TZ", "Europe/Lisbon");
    HostTimeZone zone;
    EXPECT_FALSE(zone.reread());
    tz.set("Asia/Tokyo");
    EXPECT_EQ(zone.at(winter).identifier, "Europe/Lisbon");
    EXPECT_TRUE(zone.reread());
    EXPECT_EQ(zone.at(winter), (TimeZoneReading{"Asia/Tokyo", 9 * 3600}));
    EXPECT_FALSE(zone.reread());
}

TEST(HostTimeZone, WithoutTZFollowsTheMachineSetting) {
    testing::TempEnvironmentVariable tz("TZ");
    tz.unset();
    const HostTimeZone zone;
    EXPECT_FALSE(zone.identifier().empty());
    ::tzset();
    for (const auto instant : {winter, summer}) {
        const std::time_t time = std::chrono::system_clock::to_time_t(instant);
        std::tm local{};
        // POSIX does not require localtime_r to read TZ itself, hence the tzset() after the
        // variable was unset.
        ASSERT_NE(::localtime_r(&time, &local), nullptr);
        EXPECT_EQ(zone.at(instant).offsetSeconds, local.tm_gmtoff);
    }
}

}  // namespace
}  // namespace kestrovan
