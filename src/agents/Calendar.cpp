#include "agents/Calendar.h"

#include "platform/HostTimeZones.h"

#include <date/tz.h>

#include <exception>

namespace kestrovan {

Calendar Calendar::utc() {
    static const date::time_zone* const zone = findTimeZone("UTC");
    return Calendar(zone);
}

std::optional<Calendar> Calendar::named(std::string_view identifier) {
    if (const date::time_zone* zone = findTimeZone(identifier)) {
        return Calendar(zone);
    }
    return std::nullopt;
}

Calendar Calendar::current() {
    // Like the C library, a zone named in TZ ("Europe/Berlin", ":Europe/Berlin")
    // wins over the machine's /etc/localtime.
    if (const auto name = timeZoneVariable(); name && !name->empty()) {
        if (const date::time_zone* zone = findTimeZone(*name)) {
            return Calendar(zone);
        }
    }
    try {
        return Calendar(date::current_zone());
    } catch (const std::exception&) {
        return utc();
    }
}

std::string Calendar::identifier() const {
    return zone_ != nullptr ? std::string(zone_->name()) : std::string("UTC");
}

CalendarDay Calendar::dayOf(std::chrono::system_clock::time_point instant) const {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(instant);
    date::local_seconds local{};
    if (zone_ != nullptr) {
        try {
            local = zone_->to_local(date::sys_seconds{seconds.time_since_epoch()});
        } catch (const std::exception&) {
            local = date::local_seconds{seconds.time_since_epoch()};
        }
    } else {
        local = date::local_seconds{seconds.time_since_epoch()};
    }
    const date::year_month_day ymd{date::floor<date::days>(local)};
    return CalendarDay{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day())};
}

}  // namespace kestrovan
