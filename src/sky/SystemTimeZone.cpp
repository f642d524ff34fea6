/*
 * Answers for the host's zone from two sources, the time-zone database and the C library. reread()
 * settles the identifier and, if the database knows it, the zone pointer; at() asks that pointer
 * first and falls back on localtime_r. reread() also refreshes the C library, or the fallback
 * could keep answering for the old setting.
 */
#include "sky/SystemTimeZone.h"

#include "platform/HostTimeZones.h"

#include <date/tz.h>

#include <ctime>
#include <exception>

namespace kestrovan {

HostTimeZone::HostTimeZone() {
    reread();
}

bool HostTimeZone::reread() {
    const date::time_zone* zone = nullptr;
    std::string identifier;
    if (const auto name = timeZoneVariable()) {
        // An unknown name keeps its own text and a null zone, which sends at() to localtime_r.
        zone = findTimeZone(*name);
        identifier = zone != nullptr ? std::string(zone->name()) : std::string(*name);
    } else {
        try {
            zone = date::current_zone();
            identifier = std::string(zone->name());
        } catch (const std::exception&) {
            // No readable /etc/localtime: the C library treats that as UTC.
            zone = findTimeZone("UTC");
            identifier = "UTC";
        }
    }
    // The C library keeps its own copy of the setting; let it read it again too.
    ::tzset();
    const bool changed = identifier != identifier_;
    zone_ = zone;
    identifier_ = std::move(identifier);
    return changed;
}

TimeZoneReading HostTimeZone::at(std::chrono::system_clock::time_point instant) const {
    // Floor keeps instants before 1970 in their own second: -0.5 s becomes -1, not 0.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    if (zone_ != nullptr) {
        try {
            const auto info = zone_->get_info(date::sys_seconds{seconds.time_since_epoch()});
            return {identifier_, info.offset.count()};
        } catch (const std::exception&) {
        }
    }
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        return {identifier_, 0};
    }
    return {identifier_, local.tm_gmtoff};
}

}  // namespace kestrovan
