/*
 * Picks status items, islands, full-screen windows and tall windows out of the window list by
 * level, size and position. The rules assume y grows upwards, so maxY is a top edge, and
 * window-list rectangles have to go through appKitRect first. An island can then be handed to
 * withoutIsland, which drops the windows it covers so that a later test does not count them again.
 */
#include "placement/NotchApps.h"

#include <variant>

namespace kestrovan {

bool NotchApps::anyRunning(const std::vector<std::optional<std::string>>& bundleIDsRunning,
                           const std::function<bool(std::string_view)>& featureOff) {
    for (const auto& id : bundleIDsRunning) {
        // The set lookup comes before the callback, so featureOff is asked only about known
        // identifiers.
        if (id && bundleIDs.contains(*id) && !featureOff(*id)) {
            return true;
        }
    }
    return false;
}

bool NotchApps::featureOff(std::string_view bundleID, const PreferenceReader& read) {
    if (bundleID != bartender) {
        return false;
    }
    const auto value = read(topShelfKey, bartender);
    // A missing value, or one that is not a bool, leaves the pointer null and so reads as not off.
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag && !*flag;
}

std::optional<DefaultsValue> NotchApps::readPreference(std::string_view, std::string_view) {
    return std::nullopt;
}

std::vector<Rect> NotchApps::statusItems(const std::vector<WindowInfo>& windows, const Rect& screen,
                                         double menuBarHeight, std::int32_t ownPID) {
    std::vector<Rect> items;
    for (const WindowInfo& window : windows) {
        const Rect& b = window.bounds;
        // A bar height of 0 would reject every item of real height, so callers need to pass a
        // remembered height while the bar is hidden.
        if (window.layer == statusLevel && window.pid != ownPID && b.height <= menuBarHeight &&
            b.width < statusItemMaxWidth && b.intersects(screen)) {
            items.push_back(b);
        }
    }
    return items;
}

bool NotchApps::isIsland(const WindowInfo& window, const Rect& screen, double menuBarHeight, std::int32_t ownPID) {
    const Rect& b = window.bounds;
    const double bar = menuBarHeight > 0 ? menuBarHeight : 40;
    // With the screen's top at 900 and a 24-point bar, the window's top must be at 899 or higher
    // and its bottom below 874, so a window that stays within the bar is no island.
    return window.pid != ownPID && window.layer >= 0 && b.height <= islandMaxHeight && b.width >= islandMinWidth &&
           b.width < islandMaxWidthFraction * screen.width && b.maxY() >= screen.maxY() - 1 &&
           b.minY() < screen.maxY() - bar - islandBelowBarMargin && b.minX() < screen.midX() &&
           screen.midX() < b.maxX();
}

std::optional<Rect> NotchApps::island(const std::vector<WindowInfo>& windows, const Rect& screen, double menuBarHeight,
                                      std::int32_t ownPID) {
    std::optional<Rect> found;
    for (const WindowInfo& window : windows) {
        if (isIsland(window, screen, menuBarHeight, ownPID)) {
            found = found ? found->united(window.bounds) : window.bounds;
        }
    }
    return found;
}

std::vector<WindowInfo> NotchApps::withoutIsland(const std::vector<WindowInfo>& windows,
                                                 const std::optional<Rect>& island) {
    if (!island) {
        return windows;
    }
    std::vector<WindowInfo> kept;
    for (const WindowInfo& window : windows) {
        // Containment is tested, not overlap: a window that sticks out of the island on one side
        // is kept.
        if (!island->contains(window.bounds)) {
            kept.push_back(window);
        }
    }
    return kept;
}

bool NotchApps::isFullscreen(const std::vector<WindowInfo>& windows, std::optional<std::int32_t> frontPID,
                             const Rect& screen) {
    if (!frontPID) {
        return false;
    }
    for (const WindowInfo& window : windows) {
        // The match is exact, so a window that leaves even one point of the screen free does not
        // count.
        if (window.pid == *frontPID && window.layer == 0 && window.bounds == screen) {
            return true;
        }
    }
    return false;
}

bool NotchApps::tallWindowAtTopCenter(const std::vector<WindowInfo>& windows, const Rect& screen, std::int32_t ownPID) {
    for (const WindowInfo& window : windows) {
        const Rect& b = window.bounds;
        if (window.pid != ownPID && b.height > tallWindowHeight && b.width < screen.width &&
            b.maxY() >= screen.maxY() - 1 && b.minY() < screen.maxY() && b.minX() < screen.midX() &&
            screen.midX() < b.maxX()) {
            return true;
        }
    }
    return false;
}

Rect NotchApps::appKitRect(const Rect& fromWindowList, double primaryHeight) {
    // The flip turns the window's lower edge into its origin: on a 900-point primary screen, a
    // 30-point window at the very top (y 0) gets y 870.
    return {fromWindowList.minX(), primaryHeight - fromWindowList.maxY(), fromWindowList.width, fromWindowList.height};
}

NotchAreas NotchApps::notchAreas(const Rect& left, const Rect& right, const Rect& screen) {
    if (screen.contains(left) && screen.contains(right)) {
        return {left, right};
    }
    return {left.offsetBy(screen.minX(), screen.minY()), right.offsetBy(screen.minX(), screen.minY())};
}

}  // namespace kestrovan
