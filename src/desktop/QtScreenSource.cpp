#include "desktop/QtScreenSource.h"

#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cmath>
#include <string>

namespace kestrovan {

namespace {

QRect scaled(const QRect& rect, double factor) {
    return QRect(static_cast<int>(std::lround(rect.x() * factor)), static_cast<int>(std::lround(rect.y() * factor)),
                 static_cast<int>(std::lround(rect.width() * factor)),
                 static_cast<int>(std::lround(rect.height() * factor)));
}

// The quadruples x, y, width, height of a work-area property.
std::vector<QRect> rectangles(const std::vector<std::uint32_t>& items) {
    std::vector<QRect> found;
    for (std::size_t i = 0; i + 3 < items.size(); i += 4) {
        found.emplace_back(static_cast<int>(items[i]), static_cast<int>(items[i + 1]), static_cast<int>(items[i + 2]),
                           static_cast<int>(items[i + 3]));
    }
    return found;
}

}  // namespace

QtScreenSource::QtScreenSource() : x11_(XcbRoot::fromQt()) {
    if (guiApplication() == nullptr) {
        desktopNotice("no graphical session: the strip has no screen to go on");
    } else if (!x11_) {
        desktopNotice("not on an X display: the work area comes from Qt alone");
    }
}

std::optional<QRect> QtScreenSource::hintedWorkArea(const QRect& monitor) const {
    if (!x11_) {
        return std::nullopt;
    }
    const auto current = x11_->rootItems("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    const std::uint32_t desktop = current.empty() ? 0 : current[0];
    // GTK's list holds one area per monitor: take the one lying on this monitor.
    for (const QRect& area :
         rectangles(x11_->rootItems("_GTK_WORKAREAS_D" + std::to_string(desktop), XCB_ATOM_CARDINAL))) {
        if (monitor.contains(area) && !area.isEmpty()) {
            return area;
        }
    }
    // One area for the whole desktop, which may span several monitors.
    const auto areas = rectangles(x11_->rootItems("_NET_WORKAREA", XCB_ATOM_CARDINAL));
    if (desktop < areas.size()) {
        const QRect area = areas[desktop].intersected(monitor);
        if (!area.isEmpty()) {
            return area;
        }
    }
    return std::nullopt;
}

QRect QtScreenSource::workArea(QScreen& screen) const {
    const double ratio = screen.devicePixelRatio();
    if (const auto area = hintedWorkArea(scaled(screen.geometry(), ratio))) {
        return scaled(*area, 1 / ratio);
    }
    return screen.availableGeometry();
}

std::optional<ScreenReading> QtScreenSource::targetScreen() const {
    QScreen* screen = guiApplication() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QRect monitor = screen->geometry();
    const QRect area = workArea(*screen);
    // Only a panel along the top lowers the strip; side and bottom panels leave the top alone.
    const int top =
        area.top() > monitor.top() && area.top() < monitor.top() + monitor.height() / 2 ? area.top() : monitor.top();
    const QRect frame(monitor.left(), top, monitor.width(), monitor.top() + monitor.height() - top);

    ScreenReading reading;
    reading.monitor = fromQt(QRectF(monitor), monitor);
    reading.frame = fromQt(QRectF(frame), monitor);
    reading.menuBarHeight = top - monitor.top();
    reading.backingScale = screen->devicePixelRatio();
    return reading;
}

}  // namespace kestrovan
