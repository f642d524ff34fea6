#pragma once

// The sky block of the Display page: the status line that says where the
// sky's place comes from and when the sun rises and sets there today, and
// the action that fits it.

#include "sky/SkyLocation.h"
#include "sky/Solar.h"

#include <functional>
#include <string>

namespace kestrovan {

enum class SkyButton { update, useLocation, openSettings };

struct SkyStatus {
    std::string text;
    SkyButton button = SkyButton::update;
    friend bool operator==(const SkyStatus&, const SkyStatus&) = default;
};

namespace SkySettings {

// `timeText` writes an instant as the locale's short time of day. A day
// without sunrise or sunset gives the polar text instead of times; the
// button always follows the source.
SkyStatus status(const SkyLocation::Source& source, const SolarEvents& events,
                 const std::function<std::string(SolarInstant)>& timeText);

std::string buttonTitle(SkyButton button);

}  // namespace SkySettings

}  // namespace kestrovan
