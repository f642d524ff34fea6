/*
 * Checks the conversion between instants and ISO 8601 text in UTC, to the whole second. Writing
 * throws outside the years 0000 to 9999, parseIsoDate returns no value for text in another form,
 * and readDate turns that into a JsonError.
 */
#include "base/JsonCodec.h"
#include "core/IsoDate.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

// Counts from 1970-01-01T00:00:00Z; negative seconds lie before it.
Date isoTime(std::int64_t seconds) {
    return Date{std::chrono::seconds{seconds}};
}

TEST(IsoDateTest, WritesAndReadsWholeSecondsInUtc) {
    const struct {
        std::int64_t seconds;
        const char* iso;
        const char* stamp;
    } cases[] = {
        {1797174483, "2026-12-13T15:08:03Z", "20261213-150803"},
        {1709251199, "2024-02-29T23:59:59Z", "20240229-235959"},
        {0, "1970-01-01T00:00:00Z", "19700101-000000"},
        {-62167219200, "0000-01-01T00:00:00Z", "00000101-000000"},
        {253402300799, "9999-12-31T23:59:59Z", "99991231-235959"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatIsoDate(isoTime(c.seconds)), c.iso);
        EXPECT_EQ(compactStamp(isoTime(c.seconds)), c.stamp);
        EXPECT_EQ(parseIsoDate(c.iso), isoTime(c.seconds)) << c.iso;
    }
    // These are one second past the last row of the table and one second before its earliest,
    // where the year no longer fits four digits.
    EXPECT_THROW(formatIsoDate(isoTime(253402300800)), JsonError);
    EXPECT_THROW(formatIsoDate(isoTime(-62167219201)), JsonError);
    EXPECT_THROW(formatIsoDate(Date::max()), JsonError);
}

TEST(IsoDateTest, ReadsOffsetsAsTheSameInstant) {
    // The offset is taken away to reach UTC: 16:08:03 less one hour, and 10:38:03 plus four and a
    // half hours, both give 15:08:03.
    EXPECT_EQ(parseIsoDate("2026-12-13T16:08:03+01:00"), isoTime(1797174483));
    EXPECT_EQ(parseIsoDate("2026-12-13T10:38:03-04:30"), isoTime(1797174483));
}

TEST(IsoDateTest, RefusesEveryOtherForm) {
    // Besides wrong shapes there are texts of the right shape with impossible values, such as 29
    // February in 2025, which is no leap year, or an offset of 24 hours.
    for (const char* text :
         {"", "2026-12-13", "2026-12-13T15:08:03", "2026-12-13T15:08:03.5Z", "2026-12-13 15:08:03Z",
          "2026-12-13t15:08:03z", "2026-12-13T15:08:03Zx", "2026-1-13T15:08:03Z", "2026-13-01T00:00:00Z",
          "2025-02-29T00:00:00Z", "2026-12-00T00:00:00Z", "2026-12-13T24:00:00Z", "2026-12-13T15:60:00Z",
          "2026-12-13T15:08:60Z", "2026-12-13T15:08:03+0100", "2026-12-13T15:08:03+24:00", "+026-12-13T15:08:03Z",
          "2026-12-13T15:08:03+01:0x"}) {
        EXPECT_EQ(parseIsoDate(text), std::nullopt) << text;
    }
    EXPECT_THROW(readDate(Json(1797174483)), JsonError);
    EXPECT_THROW(readDate(Json("yesterday")), JsonError);
    EXPECT_EQ(readDate(dateToJson(isoTime(42))), isoTime(42));
}

}  // namespace
}  // namespace kestrovan
