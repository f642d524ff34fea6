#pragma once

// Where the panel opens: hanging from the top of the work area under the
// strip, the notch or the status item, kept inside the screen and below an
// island window that overlaps it.

#include "base/Geometry.h"

#include <optional>

namespace kestrovan {

// `size` is the panel's size in points; `visibleTop` the top of the screen's
// visible frame (below the menu bar); `strip` the strip's frame while it is
// on screen; `notchCenter` the middle of the notch on a notched screen;
// `statusItem` the frame of the status item's button, when it has one.
Rect panelFrame(Size size, const Rect& screen, double visibleTop, const std::optional<Rect>& strip,
                std::optional<double> notchCenter, bool knownAppRunning, bool belowNotch,
                const std::optional<Rect>& island, const std::optional<Rect>& statusItem);

}  // namespace kestrovan
