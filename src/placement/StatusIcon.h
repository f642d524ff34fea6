#pragma once

// The picture the status-bar item shows, kept in the display settings by its
// raw value.

#include "base/Enum.h"

#include <optional>
#include <string_view>

namespace kestrovan {

enum class StatusIcon { warrior, mage, cleric, sword };

KESTROVAN_ENUM_INFO(StatusIcon, true, "warrior", "mage", "cleric", "sword");

inline constexpr StatusIcon statusIconFallback = StatusIcon::mage;

// The icon whose raw value is `stored`, else the fallback.
constexpr StatusIcon statusIconFromStored(std::optional<std::string_view> stored) {
    return stored ? enumFromRaw<StatusIcon>(*stored).value_or(statusIconFallback) : statusIconFallback;
}

}  // namespace kestrovan
