#pragma once

// Timestamps as the agents write them into their transcripts: ISO 8601
// date-times such as "2026-03-01T10:00:00.123Z" or "2026-03-01T10:00:00Z".

#include <chrono>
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

}  // namespace kestrovan
