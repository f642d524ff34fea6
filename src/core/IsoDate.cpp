/*
 * Converts whole-second UTC times to text and JSON and back, using std::chrono for the calendar.
 * Both text forms are written from the fields that checkedSplit returns. Reading rests on
 * parseIsoDate, which answers bad text with no value, and readDate turns that into a JsonError.
 */
#include "core/IsoDate.h"

#include "base/JsonCodec.h"

#include <fmt/format.h>

#include <cstdint>

namespace kestrovan {

namespace {

using namespace std::chrono;

struct Civil {
    int year;
    unsigned month;
    unsigned day;
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t seconds;
};

// Rounding down to days, not towards zero, keeps the clock part from 0 to 86399 before 1970 too:
// -1 second is day -1 plus 86399, or 1969-12-31 23:59:59.
Civil split(Date date) {
    const auto days = floor<std::chrono::days>(date);
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> time{date - days};
    return {static_cast<int>(ymd.year()),     static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day()), time.hours().count(),
            time.minutes().count(),           time.seconds().count()};
}

Civil checkedSplit(Date date) {
    // Keep far-off values away from the calendar arithmetic.
    constexpr std::int64_t limit = 400000LL * 366 * 86400;
    const std::int64_t count = date.time_since_epoch().count();
    if (count > limit || count < -limit) {
        throw JsonError("date out of range");
    }
    Civil civil = split(date);
    if (civil.year < 0 || civil.year > 9999) {
        throw JsonError("date out of range");
    }
    return civil;
}

// Signs and spaces fail, and `out` is written on success only. Callers ask for four digits at
// most, so the int cannot overflow.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

Date currentDate() {
    return floor<seconds>(system_clock::now());
}

std::string formatIsoDate(Date date) {
    const Civil c = checkedSplit(date);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
}

std::string compactStamp(Date date) {
    const Civil c = checkedSplit(date);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
}

std::optional<Date> parseIsoDate(std::string_view text) {
    // 0123456789012345678
    // YYYY-MM-DDTHH:MM:SS
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test must come first: it keeps the fixed indexes in bounds and leaves at least
    // one character for the zone.
    if (text.size() < 20 || !digits(text, 0, 4, y) || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
        !digits(text, 8, 2, d) || text[10] != 'T' || !digits(text, 11, 2, h) || text[13] != ':' ||
        !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s)) {
        return std::nullopt;
    }
    std::int64_t offsetSeconds = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh = 0, om = 0;
        if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds.
        offsetSeconds = (std::int64_t{oh} * 60 + om) * 60;
        if (zone[0] == '-') {
            offsetSeconds = -offsetSeconds;
        }
    } else {
        return std::nullopt;
    }
    // A leap second (":60") and "24:00:00" give no date.
    if (h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Without this check February 30 would roll over into March.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    const Date local = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
    // The offset says how far local time is ahead of UTC, so it is subtracted: 00:30 at +01:00 is
    // 23:30Z on the day before.
    return local - seconds{offsetSeconds};
}

Json dateToJson(Date date) {
    return formatIsoDate(date);
}

Date readDate(const Json& value) {
    if (!value.is_string()) {
        throw JsonError("expected a date");
    }
    const auto& text = value.get_ref<const std::string&>();
    if (auto date = parseIsoDate(text)) {
        return *date;
    }
    throw JsonError("not an ISO 8601 date: \"" + text + "\"");
}

}  // namespace kestrovan
