#pragma once

// The game on the X11 desktop: the coordinator over the real services (the
// strip, hotspot and panel windows, the tray, the screens and windows of the
// desktop, idle time, sleep and lock, the time zone and location, the agents'
// transcripts), with the save under the standard save folder. Needs the
// QApplication; main thread only.

#include "app/StatusTray.h"
#include "panel/PanelTypes.h"

#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class DesktopGame {
public:
    // Builds and starts the game; `items` join the status menu and `extra`
    // becomes the Settings tab's extra page.
    DesktopGame(std::vector<StatusTray::ExtraItem> items, std::optional<SettingsExtraSection> extra = std::nullopt);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Ends the game with its one exit save; later calls do nothing.
    void stop();
    // The exit save alone, touching no window, for a process about to end
    // without its display; stop() does nothing after it.
    void saveWithoutDisplay();
    void closePanel();
    // Opens the panel with the keyboard.
    void openPanel();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    bool stopped_ = false;
};

}  // namespace kestrovan
