#pragma once

// The primary screen as the placement rules want it: its monitor, the frame
// below a top panel, how far that panel reaches down, and the device pixel
// ratio. The work area comes from the window manager's hints when it sets
// them (GTK's per-monitor areas of the current desktop, then the desktop's
// work area cut to the monitor, then the top struts of docks where the
// manager publishes no work area), else from Qt. Needs a QGuiApplication;
// without one, or without a screen, there is nothing to measure.

#include "desktop/XcbRoot.h"
#include "placement/DesktopSources.h"

#include <QtCore/QRect>

#include <optional>
#include <vector>

class QScreen;

namespace kestrovan {

class QtScreenSource final : public ScreenSource {
public:
    QtScreenSource();
    std::optional<ScreenReading> targetScreen() const override;
    // The primary screen, then the others in Qt's order.
    std::vector<ScreenReading> screens() const override;

    // The work area of `screen` in Qt's coordinates.
    QRect workArea(QScreen& screen) const;

private:
    // `screen` measured, in the coordinates of the primary screen `primary`.
    ScreenReading reading(QScreen& screen, const QRect& primary) const;
    // The window manager's work area of the monitor, in X's device pixels; none when it sets none.
    std::optional<QRect> hintedWorkArea(const QRect& monitor) const;
    // The monitor below the top struts of shown docks; none when no dock reserves its top.
    std::optional<QRect> dockWorkArea(const QRect& monitor) const;

    mutable std::optional<XcbRoot> x11_;
};

}  // namespace kestrovan
