#pragma once

// Points in time as the save folder writes them: ISO 8601 internet date-times
// in UTC with whole seconds ("2026-12-13T15:08:03Z"). Written and read by our
// own code, so no locale or time-zone setting of the machine plays a part.

#include "base/JsonFwd.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

// A point in time, counted in whole seconds since 1970 (UTC).
using Date = std::chrono::sys_seconds;

// The current time, rounded down to a whole second.
Date currentDate();

// "YYYY-MM-DDTHH:MM:SSZ". Throws JsonError for a year outside 0 to 9999,
// which has no four-digit form.
std::string formatIsoDate(Date date);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM" / "-HH:MM".
// Anything else (fractions of a second, missing parts, a day that does not
// exist, trailing text) gives no date.
std::optional<Date> parseIsoDate(std::string_view text);

// The compact UTC stamp "yyyyMMdd-HHmmss" used in names of set-aside files.
std::string compactStamp(Date date);

// JSON string of a date, and the strict reader (JsonError for anything else).
Json dateToJson(Date date);
Date readDate(const Json& value);

}  // namespace kestrovan
