#include "shell/QtHotspotWindow.h"

#include "desktop/ScreenSpace.h"
#include "shell/QtStripWindow.h"
#include "shell/ScreenGeometry.h"
#include "shell/X11Session.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <cmath>

namespace kestrovan {

namespace {}  // namespace

// The window over the strip: black at alpha 0.01, so that it takes the
// pointer over all of its area while showing practically nothing.
class QtHotspotWindow::Surface final : public QRasterWindow {
public:
    explicit Surface(QtHotspotWindow& owner) : owner_(owner) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setProperty("_q_showWithoutActivating", true);
        resize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0, 0, 0, 3));
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Enter && owner_.hoverBegan) {
            owner_.hoverBegan();
        } else if (event->type() == QEvent::Leave && owner_.hoverEnded) {
            owner_.hoverEnded();
        }
        return QRasterWindow::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const Rect at = fromQt(QRectF(event->globalPosition(), QSizeF(0, 0)), primaryGeometry());
        owner_.pressed(event->button(), Point{at.x, at.y});
        event->accept();
    }

private:
    QtHotspotWindow& owner_;
};

QtHotspotWindow::QtHotspotWindow(QtStripWindow& strip, std::optional<bool> ownWindow) : strip_(strip) {
    if (ownWindow.value_or(X11Session::compositorRunning())) {
        surface_ = std::make_unique<Surface>(*this);
        strip_.setPassesInput(true);
        connect(&strip_, &QWindow::visibleChanged, this, &QtHotspotWindow::applyMapping);
        return;
    }
    connect(&strip_, &QtStripWindow::pointerEntered, this, [this] {
        if (hoverBegan) {
            hoverBegan();
        }
    });
    connect(&strip_, &QtStripWindow::pointerLeft, this, [this] {
        if (hoverEnded) {
            hoverEnded();
        }
    });
    connect(&strip_, &QtStripWindow::pointerPressed, this, &QtHotspotWindow::pressed);
}

QtHotspotWindow::~QtHotspotWindow() = default;

void QtHotspotWindow::pressed(Qt::MouseButton button, Point at) {
    if (button == Qt::LeftButton) {
        if (clicked) {
            clicked();
        }
    } else if (button == Qt::RightButton && menuRequested) {
        menuRequested(at);
    }
}

void QtHotspotWindow::setFrame(const Rect& frame) {
    if (!surface_) {
        return;
    }
    const QRectF qt = toQt(frame, primaryGeometry());
    surface_->setGeometry(pixelRect(qt));
}

void QtHotspotWindow::orderFront() {
    shown_ = true;
    applyMapping();
}

void QtHotspotWindow::orderOut() {
    shown_ = false;
    applyMapping();
}

void QtHotspotWindow::applyMapping() {
    if (!surface_) {
        return;
    }
    const bool mapped = shown_ && strip_.isVisible();
    if (mapped && !surface_->isVisible()) {
        X11Session::prepareToMap(*surface_);
        surface_->show();
    } else if (!mapped && surface_->isVisible()) {
        surface_->hide();
    }
}

QWindow* QtHotspotWindow::window() const {
    return surface_.get();
}

}  // namespace kestrovan
