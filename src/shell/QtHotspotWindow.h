#pragma once

// The strip's mouse. Where no compositor runs, a window of alpha 0.01 would
// show as a black box, so the strip's own window takes the pointer and this
// object turns its enter, leave and presses into the hotspot's callbacks; with
// a compositor a separate, practically invisible window lies over the strip.

#include "app/ShellWindows.h"

#include <QObject>

#include <memory>
#include <optional>

class QWindow;

namespace kestrovan {

class QtStripWindow;

class QtHotspotWindow final : public QObject, public HotspotWindow {
    Q_OBJECT
public:
    // The strip must outlive the hotspot. `ownWindow` none: a separate window
    // exactly when a compositor runs.
    explicit QtHotspotWindow(QtStripWindow& strip, std::optional<bool> ownWindow = std::nullopt);
    ~QtHotspotWindow() override;

    void setFrame(const Rect& frame) override;
    void orderFront() override;
    void orderOut() override;

    // The separate window, or none when the strip takes the pointer itself.
    QWindow* window() const;

private:
    class Surface;
    void pressed(Qt::MouseButton button, Point at);
    void applyMapping();

    QtStripWindow& strip_;
    std::unique_ptr<Surface> surface_;
    bool shown_ = false;
};

}  // namespace kestrovan
