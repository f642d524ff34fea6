/*
 * Chooses a horizontal anchor and a top edge, then clamps the panel sideways and lowers it under
 * an overlapping island. With y growing upwards, the smaller of two tops is the lower one, which
 * is why each combination of tops uses min.
 */
#include "placement/PanelFrame.h"

#include <algorithm>

namespace kestrovan {

Rect panelFrame(Size size, const Rect& screen, double visibleTop, const std::optional<Rect>& strip,
                std::optional<double> notchCenter, bool knownAppRunning, bool belowNotch,
                const std::optional<Rect>& island, const std::optional<Rect>& statusItem) {
    double top = visibleTop;
    double left = 0;
    if (!strip) {
        // A status item whose middle lies on another screen is passed over, and the panel falls
        // back to the notch or the screen's centre.
        if (statusItem && screen.contains(statusItem->midX(), statusItem->midY())) {
            left = statusItem->midX() - size.width / 2;
        } else if (!notchCenter) {
            left = screen.midX() - size.width / 2;
        } else {
            left = *notchCenter - size.width / 2;
        }
    } else {
        const double lowerTop = std::min(strip->minY(), visibleTop);
        if (!notchCenter) {
            // A pill on a screen without a notch.
            top = lowerTop;
            left = strip->midX() - size.width / 2;
        } else if (!island && !knownAppRunning) {
            left = *notchCenter - size.width / 2;
            top = belowNotch ? lowerTop : visibleTop;
        } else {
            // Something else took the notch and pushed the strip aside: hang
            // under the strip, aligned with its outer edge.
            top = lowerTop;
            left = strip->midX() < *notchCenter ? strip->maxX() - size.width : strip->minX();
        }
    }
    // The clamp has to come before the island test, which needs the panel's final horizontal
    // position.
    left = std::min(std::max(left, screen.minX()), screen.maxX() - size.width);
    if (island && island->maxX() > left && island->minX() < left + size.width) {
        top = std::min(top, island->minY());
    }
    return {left, top - size.height, size.width, size.height};
}

}  // namespace kestrovan
