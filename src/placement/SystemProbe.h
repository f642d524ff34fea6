#pragma once

// What the placement sees of this desktop, as lines a person can read: the
// time since the last input, every screen with its work-area top and notch
// (the target screen first), the other programs' status items, whether a
// window is full screen on the target screen, and whether the program runs
// in a sandbox (Flatpak or Snap). Nothing in the game depends on it; it is
// for looking into a placement that went wrong.

#include "placement/DesktopSources.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::SystemProbe {

// Reads an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// `secondsSinceInput` is none where the session cannot tell; `ownPID` marks
// this program's own windows.
std::vector<std::string> report(std::optional<double> secondsSinceInput, const ScreenSource& screens,
                                const WindowSource& windows, std::int32_t ownPID, const Environment& environment);

}  // namespace kestrovan::SystemProbe
