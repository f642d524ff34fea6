#pragma once

// The status icon and its menu as the coordinator drives them. The menu is
// rebuilt from `StatusMenu::items` and these callbacks each time it opens.
// Where the desktop shows no tray, `isShown` stays false and the menu opens
// at the strip instead (`popUpMenu`).

#include "app/StatusMenu.h"
#include "base/Geometry.h"
#include "placement/StatusIcon.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class StatusTray {
public:
    virtual ~StatusTray() = default;

    std::function<bool()> isPaused;
    std::function<std::optional<std::string>()> message;
    std::function<void()> openPanel;
    std::function<void(bool)> setPaused;
    std::function<void()> openSettings;
    std::function<void()> quit;
    std::vector<StatusMenu::ExtraItem> extraItems;

    virtual void setIcon(StatusIcon icon) = 0;
    virtual void setVisible(bool visible) = 0;
    // Whether the icon shows in a tray now.
    virtual bool isShown() const = 0;
    // Opens the menu at this point (in the game's points).
    virtual void popUpMenu(Point at) = 0;
};

}  // namespace kestrovan
