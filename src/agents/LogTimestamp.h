#pragma once

// Timestamps as the agents write them into their transcripts: ISO 8601
// date-times such as "2026-03-01T10:00:00.123Z" or "2026-03-01T10:00:00Z".

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrovan {

struct LogTimestamp {
    LogTimestamp() = delete;

    // Reads "YYYY-MM-DDTHH:MM:SS", optionally followed by a fraction of a
    // second (one digit or more; nanoseconds are kept), then a zone: "Z", "+HHMM" / "-HHMM" or
    // "+HH:MM" / "-HH:MM". Anything else, a bare date among it, gives nothing.
    static std::optional<std::chrono::system_clock::time_point> date(std::string_view text);
};

// The instant `seconds` + `nanoseconds` after 1970-01-01 UTC, clamped to
// about 146 years either side of 1970 so that differences between any two
// such instants still fit the clock's nanoseconds. Dates that far out mean
// "long ago" or "far ahead" to the transcript reading either way.
std::chrono::system_clock::time_point instantFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace kestrovan
