/*
 * Turns one reading of the desktop into lines of text. The window listing and the screen list are
 * each fetched once, so the lines on status items, other windows and full screen all describe the
 * same listing. The lines keep a fixed order: idle time, screens with their notches, status items,
 * window count, full screen, sandbox. Without a screen there are no status item lines, because
 * those are measured against the target screen's top panel.
 */
#include "placement/SystemProbe.h"

#include "placement/NotchApps.h"

#include <iomanip>
#include <sstream>

namespace kestrovan::SystemProbe {

namespace {

std::string rect(const Rect& r) {
    std::ostringstream out;
    out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
    return out.str();
}

}  // namespace

std::vector<std::string> report(std::optional<double> secondsSinceInput, const ScreenSource& screens,
                                const WindowSource& windows, std::int32_t ownPID, const Environment& environment) {
    std::vector<std::string> lines;
    std::ostringstream idle;
    idle << "seconds since input: ";
    if (secondsSinceInput) {
        // One decimal, rounded: 12.34 seconds becomes "12.3".
        idle << std::fixed << std::setprecision(1) << *secondsSinceInput;
    } else {
        idle << "unknown";
    }
    lines.push_back(idle.str());

    const WindowListing listing = windows.windows();
    // Every screen with its top panel and notch, the target screen first;
    // the status items are those over the target screen's top panel.
    const std::vector<ScreenReading> all = screens.screens();
    if (all.empty()) {
        lines.emplace_back("screen: none");
    } else {
        lines.push_back("screens: " + std::to_string(all.size()));
        for (std::size_t i = 0; i < all.size(); ++i) {
            const ScreenReading& screen = all[i];
            // Counted from 1 and shared by the screen line and its notch line, so the first entry
            // reads "screen 1 (target)" and "notch 1".
            const std::string number = std::to_string(i + 1);
            std::ostringstream out;
            out << "screen " << number << (i == 0 ? " (target)" : "") << ": " << rect(screen.monitor) << ", frame "
                << rect(screen.frame) << ", top panel " << screen.menuBarHeight << ", scale " << screen.backingScale;
            lines.push_back(out.str());
            lines.push_back(screen.notch ? "notch " + number + ": left " + rect(screen.notch->left) + ", right " +
                                               rect(screen.notch->right)
                                         : "notch " + number + ": none");
        }
        const ScreenReading& target = all.front();
        const std::vector<Rect> items =
            NotchApps::statusItems(listing.windows, target.monitor, target.menuBarHeight, ownPID);
        lines.push_back("status items: " + std::to_string(items.size()));
        for (const Rect& item : items) {
            lines.push_back("status item: " + rect(item));
        }
    }
    lines.push_back("other windows: " + std::to_string(listing.windows.size()));
    lines.push_back(std::string("full screen on the screen: ") + (listing.fullScreen ? "yes" : "no"));

    std::string sandbox = "no";
    // An empty `environment` function is accepted and leaves the answer at "no". Flatpak is asked
    // first, so it is the one named when both variables are set.
    if (environment && environment("FLATPAK_ID")) {
        sandbox = std::string("Flatpak (") + environment("FLATPAK_ID") + ")";
    } else if (environment && environment("SNAP_NAME")) {
        sandbox = std::string("Snap (") + environment("SNAP_NAME") + ")";
    }
    lines.push_back("sandboxed: " + sandbox);
    return lines;
}

}  // namespace kestrovan::SystemProbe
