#pragma once

// Other applications at the top of the screen: their status items, an
// "island" window one of them draws over the notch, a frontmost window in
// full screen, a tall window hanging over the top centre, and the known
// notch and menu-bar utilities. Pure rules over the window list and the
// running applications' identifiers, which the probe reads.

#include "base/Geometry.h"
#include "placement/Placement.h"
#include "platform/UserDefaults.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// One on-screen window of any application.
struct WindowInfo {
    std::int32_t pid = 0;
    // The window's level as the window list reports it: 0 for ordinary
    // windows, 25 for status items.
    int layer = 0;
    // In global screen coordinates (see NotchApps::appKitRect).
    Rect bounds;
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

namespace NotchApps {

// The known menu-bar organiser and notch utilities.
inline constexpr std::string_view bartender = "com.surteesstudios.Bartender";
inline const std::set<std::string, std::less<>> bundleIDs{
    std::string(bartender),
    "theboringteam.boringnotch",
    "com.Ebullioscopic.Atoll",
    "wiki.qaq.NotchDrop",
};
// The organiser's preference that turns its notch feature on.
inline constexpr std::string_view topShelfKey = "topShelfEnabled";

inline constexpr int statusLevel = 25;
// A status-level window this wide or wider is not a status item.
inline constexpr double statusItemMaxWidth = 400;
// A window must be taller than this to count as a tall window over the top centre.
inline constexpr double tallWindowHeight = 40;
inline constexpr double islandMaxHeight = 60;
inline constexpr double islandMinWidth = 120;
// An island is narrower than this fraction of the screen's width.
inline constexpr double islandMaxWidthFraction = 0.8;
// An island reaches more than this below the menu bar.
inline constexpr double islandBelowBarMargin = 2;

// Reads one preference (key, application identifier) of another application.
using PreferenceReader = std::function<std::optional<DefaultsValue>(std::string_view key, std::string_view app)>;

// True when one of the running applications (nil for those without a bundle
// identifier) is a known notch utility whose notch feature is not off.
bool anyRunning(const std::vector<std::optional<std::string>>& bundleIDsRunning,
                const std::function<bool(std::string_view)>& featureOff);

// False for every identifier but the organiser's; for it, true only when its
// notch preference is stored as false. Absent or of another type counts as on.
bool featureOff(std::string_view bundleID, const PreferenceReader& read);

// Another application's preference. This desktop has no other applications'
// preference domains to read, so the answer is always none.
std::optional<DefaultsValue> readPreference(std::string_view key, std::string_view app);

// The bounds, in list order, of the other applications' status items on `screen`.
std::vector<Rect> statusItems(const std::vector<WindowInfo>& windows, const Rect& screen, double menuBarHeight,
                              std::int32_t ownPID);

// A small window of another application at the top of the screen, over its
// centre, reaching a little below the menu bar.
bool isIsland(const WindowInfo& window, const Rect& screen, double menuBarHeight, std::int32_t ownPID);

// The union of every island window, or none.
std::optional<Rect> island(const std::vector<WindowInfo>& windows, const Rect& screen, double menuBarHeight,
                           std::int32_t ownPID);

// The windows, in list order, whose bounds do not lie inside the island.
std::vector<WindowInfo> withoutIsland(const std::vector<WindowInfo>& windows, const std::optional<Rect>& island);

// True when the frontmost application has an ordinary window exactly covering `screen`.
bool isFullscreen(const std::vector<WindowInfo>& windows, std::optional<std::int32_t> frontPID, const Rect& screen);

// True when another application's window, narrower than the screen and
// taller than 40 points, hangs from the top of `screen` over its centre.
bool tallWindowAtTopCenter(const std::vector<WindowInfo>& windows, const Rect& screen, std::int32_t ownPID);

// A window-list rectangle (origin at the primary screen's top-left, y down)
// in global screen coordinates.
Rect appKitRect(const Rect& fromWindowList, double primaryHeight);

// The notch areas in global coordinates: unchanged when `screen` holds both,
// else taken as relative to the screen's origin.
NotchAreas notchAreas(const Rect& left, const Rect& right, const Rect& screen);

}  // namespace NotchApps

}  // namespace kestrovan
