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
        idle << std::fixed << std::setprecision(1) << *secondsSinceInput;
    } else {
        idle << "unknown";
    }
    lines.push_back(idle.str());

    const WindowListing listing = windows.windows();
    const std::optional<ScreenReading> screen = screens.targetScreen();
    if (!screen) {
        lines.emplace_back("screen: none");
    } else {
        std::ostringstream out;
        out << "screen: " << rect(screen->monitor) << ", frame " << rect(screen->frame) << ", top panel "
            << screen->menuBarHeight << ", scale " << screen->backingScale;
        lines.push_back(out.str());
        lines.push_back(screen->notch
                            ? "notch: left " + rect(screen->notch->left) + ", right " + rect(screen->notch->right)
                            : "notch: none");
        const std::vector<Rect> items =
            NotchApps::statusItems(listing.windows, screen->monitor, screen->menuBarHeight, ownPID);
        lines.push_back("status items: " + std::to_string(items.size()));
        for (const Rect& item : items) {
            lines.push_back("status item: " + rect(item));
        }
    }
    lines.push_back("other windows: " + std::to_string(listing.windows.size()));
    lines.push_back(std::string("full screen on the screen: ") + (listing.fullScreen ? "yes" : "no"));

    std::string sandbox = "no";
    if (environment && environment("FLATPAK_ID")) {
        sandbox = std::string("Flatpak (") + environment("FLATPAK_ID") + ")";
    } else if (environment && environment("SNAP_NAME")) {
        sandbox = std::string("Snap (") + environment("SNAP_NAME") + ")";
    }
    lines.push_back("sandboxed: " + sandbox);
    return lines;
}

}  // namespace kestrovan::SystemProbe
