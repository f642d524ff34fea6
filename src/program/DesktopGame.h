#pragma once

// The game on the X11 desktop: the coordinator over the real services (the
// strip, hotspot and panel windows, the tray, the screens and windows of the
// desktop, idle time, sleep and lock, the time zone and location, the agents'
// transcripts), with the save under the standard save folder. Needs the
// QApplication; main thread only.

#include "app/StatusMenu.h"
#include "panel/PanelTypes.h"

#include <memory>
#include <vector>

namespace kestrovan {

class AppCoordinator;

class DesktopGame {
public:
    // Builds and starts the game: the strip is placed and, when it is to be
    // seen, shown when this returns.
    DesktopGame();
    // Stops the game (its one exit save) unless it was stopped, then takes
    // its parts down.
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // The edition's additions, made once the strip is shown (the first
    // picture needs neither): `items` join the status menu and `page` becomes
    // the Settings tab's extra page. Before the panel first opens.
    void addEdition(std::vector<StatusMenu::ExtraItem> items, SettingsExtraSection page);

    // What the program's callbacks reach: stop, the panel, the exit save.
    AppCoordinator& coordinator();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kestrovan
