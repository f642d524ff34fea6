/*
 * Looks up tz database zones, turning the library's exceptions into nullptr, and reads the TZ
 * variable.
 */
#include "platform/HostTimeZones.h"

#include <cstdlib>
#include <exception>

namespace kestrovan {

const date::time_zone* findTimeZone(std::string_view identifier) {
    try {
        return date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<std::string_view> timeZoneVariable() {
    const char* variable = std::getenv("TZ");
    if (variable == nullptr || *variable == '\0') {
        return std::nullopt;
    }
    std::string_view name(variable);
    if (name.starts_with(':')) {
        name.remove_prefix(1);
    }
    // The view points into the environment's own storage, so a later change of TZ can invalidate
    // it.
    return name;
}

}  // namespace kestrovan
