/*
 * Checks that LogTimestamp::date turns a full date-time with a zone into the exact UTC instant,
 * gives an empty optional for near misses, and keeps years far from the present usable in
 * subtractions.
 */
#include "agents/LogTimestamp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kestrovan {
namespace {

using namespace std::chrono;

sys_time<nanoseconds> utc(int y, unsigned m, unsigned d, int hh, int mm, int ss, long ns = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} + nanoseconds{ns};
}

TEST(LogTimestampTest, ReadsTheAgentsDateTimes) {
    struct Case {
        const char* text;
        sys_time<nanoseconds> expected;
    };
    // The offset is taken away to reach UTC: 12:00 at +0200 is 10:00, and 05:30 at -04:30 is 05:30
    // + 4:30, again 10:00.
    const Case cases[] = {
        {"2026-03-01T10:00:00.123Z", utc(2026, 3, 1, 10, 0, 0, 123'000'000)},
        {"2026-03-01T10:00:00Z", utc(2026, 3, 1, 10, 0, 0)},
        {"2026-03-01T10:00:00.123456789Z", utc(2026, 3, 1, 10, 0, 0, 123'456'789)},
        {"2026-03-01T12:00:00+0200", utc(2026, 3, 1, 10, 0, 0)},
        {"2026-03-01T05:30:00.5-04:30", utc(2026, 3, 1, 10, 0, 0, 500'000'000)},
        {"2024-02-29T23:59:59Z", utc(2024, 2, 29, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const auto parsed = LogTimestamp::date(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(LogTimestampTest, RefusesAnythingElse) {
    for (const char* text :
         {"2026-03-01", "2026-03-01T10:00:00", "2026-03-01 10:00:00Z", "2026-02-30T10:00:00Z", "2026-03-01T24:00:00Z",
          "2026-03-01T10:00:00.Z", "2026-03-01T10:00:00Zjunk", "2026-3-01T10:00:00Z", "", "yesterday"}) {
        EXPECT_FALSE(LogTimestamp::date(text).has_value()) << text;
    }
}

TEST(LogTimestampTest, FarDatesStayComparable) {
    const auto far = LogTimestamp::date("9999-12-31T23:59:59Z");
    const auto early = LogTimestamp::date("0001-01-01T00:00:00Z");
    ASSERT_TRUE(far && early);
    const auto now = system_clock::now();
    // Signed 64-bit nanoseconds reach only about 292 years either side of 1970, so no exact
    // instant is asked for here. The differences must still have the right sign and exceed 438,000
    // hours, which a wrapped value could miss.
    EXPECT_GT(*far - now, hours(24 * 365 * 50));
    EXPECT_GT(now - *early, hours(24 * 365 * 50));
}

}  // namespace
}  // namespace kestrovan
