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
        // The zone's offset holds over a span of instants: a pass asks for
        // the day of thousands of records that share one span, and the last
        // span looked up answers them all.
        struct Span {
            const date::time_zone* zone = nullptr;
            date::sys_seconds begin{};
            date::sys_seconds end{};
            std::chrono::seconds offset{};
        };
        thread_local Span span;
        const date::sys_seconds at{seconds.time_since_epoch()};
        if (span.zone != zone_ || at < span.begin || at >= span.end) {
            try {
                const date::sys_info info = zone_->get_info(at);
                span = Span{zone_, info.begin, info.end, info.offset};
            } catch (const std::exception&) {
                span = Span{};
            }
        }
        local = date::local_seconds{(span.zone != nullptr ? at + span.offset : at).time_since_epoch()};
    } else {
        local = date::local_seconds{seconds.time_since_epoch()};
    }
    const date::year_month_day ymd{date::floor<date::days>(local)};
    return CalendarDay{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day())};
}

}  // namespace kestrovan
