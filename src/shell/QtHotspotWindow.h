#pragma once

// The strip's mouse. The strip's own window takes the pointer (X11 tells a
// window that never takes the keyboard of enter, leave and presses too), and
// this object turns those into the hotspot's callbacks. No second window lies
// over the strip: one "almost transparent" is a black box without a
// compositor, and a box of its own depth under one that does not read alpha.

#include "app/ShellWindows.h"

#include <QObject>

namespace kestrovan {

class QtStripWindow;

class QtHotspotWindow final : public QObject, public HotspotWindow {
    Q_OBJECT
public:
    explicit QtHotspotWindow(QtStripWindow& strip);
    ~QtHotspotWindow() override;

    // The strip's window is the hotspot: its rectangle and its mapping are
    // the strip's, so these have nothing to do.
    void setFrame(const Rect& frame) override;
    void orderFront() override;
    void orderOut() override;

private:
    void pressed(Qt::MouseButton button, Point at);
};

}  // namespace kestrovan
