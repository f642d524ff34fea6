#include "agents/LogTimestamp.h"

#include <algorithm>
#include <cstdint>

namespace kestrovan {

namespace {

// Reads exactly `count` decimal digits at `at`, advancing it.
bool digits(std::string_view text, std::size_t& at, int count, int& value) {
    if (at + static_cast<std::size_t>(count) > text.size()) {
        return false;
    }
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    at += static_cast<std::size_t>(count);
    value = result;
    return true;
}

bool literal(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : lengths[month - 1];
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> LogTimestamp::date(std::string_view text) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, at, 4, year) || !literal(text, at, '-') || !digits(text, at, 2, month) ||
        !literal(text, at, '-') || !digits(text, at, 2, day) || !literal(text, at, 'T') || !digits(text, at, 2, hour) ||
        !literal(text, at, ':') || !digits(text, at, 2, minute) || !literal(text, at, ':') ||
        !digits(text, at, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }

    std::int64_t nanoseconds = 0;
    if (literal(text, at, '.')) {
        int count = 0;
        std::int64_t scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits beyond the nanosecond are read and dropped.
            nanoseconds += (text[at] - '0') * scale;
            scale /= 10;
            ++count;
            ++at;
        }
        if (count == 0) {
            return std::nullopt;
        }
    }

    std::int64_t offsetSeconds = 0;
    if (literal(text, at, 'Z')) {
        // UTC
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        ++at;
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, at, 2, offsetHours)) {
            return std::nullopt;
        }
        literal(text, at, ':');
        if (!digits(text, at, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = std::int64_t{sign} * (std::int64_t{offsetHours} * 3600 + std::int64_t{offsetMinutes} * 60);
    } else {
        return std::nullopt;
    }
    if (at != text.size()) {
        return std::nullopt;
    }

    const std::int64_t seconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second - offsetSeconds;
    return instantFromUnix(seconds, nanoseconds);
}

std::chrono::system_clock::time_point instantFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t limit = std::int64_t{1} << 62;  // nanoseconds
    constexpr std::int64_t limitSeconds = limit / 1'000'000'000;
    std::int64_t total = 0;
    if (seconds >= limitSeconds) {
        total = limit;
    } else if (seconds <= -limitSeconds) {
        total = -limit;
    } else {
        total = std::clamp(seconds * 1'000'000'000 + nanoseconds, -limit, limit);
    }
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(total)));
}

}  // namespace kestrovan
