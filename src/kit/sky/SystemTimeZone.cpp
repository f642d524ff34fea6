/*
 * Finds the host's time zone and reports its offset from UTC at a given instant. reread picks the
 * zone from TZ or the system setting and stores it with its identifier; at answers from that
 * stored zone and turns to the C library when there is none or its lookup throws. The constructor
 * calls reread, so at has a reading from the start.
 */
#include "kit/sky/SystemTimeZone.h"

#include <date/tz.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <string_view>

namespace kestrovan {

namespace {

const date::time_zone* findZone(std::string_view identifier) {
    try {
        return date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

HostTimeZone::HostTimeZone() {
    reread();
}

bool HostTimeZone::reread() {
    const date::time_zone* zone = nullptr;
    std::string identifier;
    // An empty TZ counts as unset here.
    if (const char* variable = std::getenv("TZ"); variable != nullptr && *variable != '\0') {
        std::string_view name(variable);
        // A leading colon is allowed in TZ, so ":Europe/Paris" is looked up as "Europe/Paris".
        if (name.starts_with(':')) {
            name.remove_prefix(1);
        }
        zone = findZone(name);
        // A name that is not found keeps its own text as the identifier, with a null zone that
        // sends at to localtime_r.
        identifier = zone != nullptr ? std::string(zone->name()) : std::string(name);
    } else {
        try {
            zone = date::current_zone();
            identifier = std::string(zone->name());
        } catch (const std::exception&) {
            // No readable /etc/localtime: the C library treats that as UTC.
            zone = findZone("UTC");
            identifier = "UTC";
        }
    }
    // The C library keeps its own copy of the setting; let it read it again too.
    ::tzset();
    // Compared before the move below replaces the old identifier.
    const bool changed = identifier != identifier_;
    zone_ = zone;
    identifier_ = std::move(identifier);
    return changed;
}

TimeZoneReading HostTimeZone::at(std::chrono::system_clock::time_point instant) const {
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
