#pragma once

// Finding time zones in the tz database, and the one the TZ variable names.

#include <date/tz.h>

#include <optional>
#include <string_view>

namespace kestrovan {

// The database's zone of this name, or nullptr when it has none (or no
// database can be read).
const date::time_zone* findTimeZone(std::string_view identifier);

// The zone name TZ holds, without the leading colon the C library allows
// (":Europe/Berlin"); nothing when TZ is unset or empty.
std::optional<std::string_view> timeZoneVariable();

}  // namespace kestrovan
