#pragma once

// The strip on X11: a raster window that paints the frames it is handed. It
// never takes the keyboard, shows on every workspace above other windows, and
// reserves no space. Its rounded corners are cut from the window's shape and,
// where a compositor runs, drawn clear with a visual that has alpha. Pointer
// enter, leave and presses are reported as signals; the hotspot turns them
// into its callbacks. Whatever covers it, it stays on top where it bypasses
// the window manager, and counts itself off screen while it is covered; a
// window manager that starts or restarts finds it shown in its place again.

#include "app/ShellWindows.h"
#include "shell/CoverWatch.h"
#include "shell/PositionEscalation.h"
#include "shell/WithdrawalWait.h"
#include "shell/X11Session.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPainterPath>
#include <QRasterWindow>
#include <QTimer>

namespace kestrovan {

class QtStripWindow final : public QRasterWindow, public StripWindow, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    QtStripWindow();
    ~QtStripWindow() override;

    void place(const Rect& frame, double cap) override;
    Rect placedFrame() const override;
    void setShape(const StripShape& shape) override;
    void showFrame(raster::ImageRef image, double nextChange) override;
    void orderFront() override;
    void orderOut() override;
    void setHideInFullscreen(bool hide) override;
    void setFullscreenActive(bool active) override;
    bool isOnScreen() const override { return onScreen_; }
    void stopObserving() override;

    void setSessionLocked(bool locked) override;

    const PositionEscalation& escalation() const { return escalation_; }
    // The frames painted so far.
    int paintCount() const { return paints_; }

Q_SIGNALS:
    void pointerEntered();
    void pointerLeft();
    // A button went down; `at` in the game's points.
    void pointerPressed(Qt::MouseButton button, Point at);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Another window manager announced itself (or the same one again, restarted).
    void windowManagerChanged();
    // Makes the native window again for the escalation's step; the next show maps it.
    void takeStep(PositionEscalation::Step step);
    void applyMapping();
    // Maps the window, its states set first.
    void mapNow();
    // A map that waited for the window manager to withdraw the window maps
    // it, if it is still to be shown.
    void withdrawn();
    void updateOnScreen();
    void scheduleFrame();
    void paintNow();
    // Black, with the frame anchored at the bottom-left, below the cap.
    void drawFrame(QPainter& painter) const;
    // With alpha: the parts outside the rounded shape made clear.
    void clearCorners(QPainter& painter) const;
    void checkPosition();
    void checkMapped();
    void applyShape();
    QRect wantedGeometry() const;

    raster::ImageRef frame_;
    double nextChange_ = 0;
    QTimer frameTimer_;
    QTimer positionTimer_;
    QTimer mapTimer_;
    int mapChecksLeft_ = 0;
    // A map waiting for the window manager to withdraw the window unmapped
    // just before.
    WithdrawalWait withdrawal_{*this, [this] { withdrawn(); }};
    Rect placed_;
    double cap_ = 0;
    bool placedOnce_ = false;
    StripShape shape_;
    const bool translucent_;
    // The window's area outside its rounded shape (empty without corners).
    QPainterPath corners_;
    bool shown_ = false;
    bool hideInFullscreen_ = true;
    bool fullscreenActive_ = false;
    bool locked_ = false;
    bool observing_ = true;
    bool onScreen_ = false;
    // Wholly under other windows, as the server last said.
    bool covered_ = false;
    CoverWatch cover_;
    // A window manager's change waits for the event loop.
    bool managerChangePending_ = false;
    std::uint32_t windowManagerCheckAtom_ = 0;
    bool frameOverdue_ = false;
    bool statesSet_ = false;
    int paints_ = 0;
    PositionEscalation escalation_;
    // The picture put straight into the window, kept from frame to frame,
    // and what the server said of the window.
    QImage picture_;
    X11Session::PictureTarget pictureTarget_;
};

}  // namespace kestrovan
