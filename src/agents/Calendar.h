#pragma once

// A Gregorian calendar in one time zone, backed by the system's time-zone
// database. It answers the question the transcript reading asks: which
// calendar day an instant falls on.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace kestrovan {

struct CalendarDay {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;

    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

class Calendar {
public:
    // The calendar of Coordinated Universal Time.
    static Calendar utc();

    // The calendar of the zone with this identifier ("Europe/Berlin"), or
    // nothing when the database has no such zone.
    static std::optional<Calendar> named(std::string_view identifier);

    // The calendar of the current time zone: the zone named by the TZ
    // variable when it names one, else the machine's; UTC when neither can be
    // determined.
    static Calendar current();

    // The identifier of the time zone ("UTC", "Europe/Berlin").
    std::string identifier() const;

    // The year, month and day of an instant in this calendar's time zone.
    CalendarDay dayOf(std::chrono::system_clock::time_point instant) const;

    friend bool operator==(const Calendar& a, const Calendar& b) { return a.zone_ == b.zone_; }

private:
    explicit Calendar(const date::time_zone* zone) : zone_(zone) {}

    const date::time_zone* zone_;
};

}  // namespace kestrovan
