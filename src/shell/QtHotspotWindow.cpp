/*
 * Forwards the strip's pointer signals to callbacks looked up at each event, so they can be set
 * after construction and an empty one is skipped.
 */
#include "shell/QtHotspotWindow.h"

#include "shell/QtStripWindow.h"

namespace kestrovan {

QtHotspotWindow::QtHotspotWindow(QtStripWindow& strip) {
    // Qt drops these connections when either object is destroyed, so the lambdas never run on a
    // dead `this`.
    connect(&strip, &QtStripWindow::pointerEntered, this, [this] {
        if (hoverBegan) {
            hoverBegan();
        }
    });
    connect(&strip, &QtStripWindow::pointerLeft, this, [this] {
        if (hoverEnded) {
            hoverEnded();
        }
    });
    connect(&strip, &QtStripWindow::pointerPressed, this, &QtHotspotWindow::pressed);
}

QtHotspotWindow::~QtHotspotWindow() = default;

void QtHotspotWindow::pressed(Qt::MouseButton button, Point at) {
    // Buttons other than left and right do nothing; only the menu needs the point.
    if (button == Qt::LeftButton) {
        if (clicked) {
            clicked();
        }
    } else if (button == Qt::RightButton && menuRequested) {
        menuRequested(at);
    }
}

void QtHotspotWindow::setFrame(const Rect&) {}

void QtHotspotWindow::orderFront() {}

void QtHotspotWindow::orderOut() {}

}  // namespace kestrovan
