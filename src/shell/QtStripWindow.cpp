#include "shell/QtStripWindow.h"

#include "desktop/ScreenSpace.h"
#include "desktop/XcbRoot.h"
#include "shell/NoticeOnce.h"
#include "shell/ScreenGeometry.h"
#include "shell/X11Session.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace kestrovan {

namespace {

// The delay after mapping before the strip's position is compared with the
// one asked for: time for the window manager to have placed it.
constexpr int positionCheckMs = 300;

// For this many checks this far apart after each show, the strip makes sure
// the server really shows it.
constexpr int mapChecks = 16;
constexpr int mapCheckMs = 300;

// Qt's xcb platform reads a window's _NET_WM_WINDOW_TYPE from this dynamic
// property when it creates the native window; 4 is the dock type.
constexpr const char* windowTypeProperty = "_q_xcb_wm_window_type";
constexpr int dockWindowType = 0x4;

}  // namespace

QtStripWindow::QtStripWindow() : translucent_(X11Session::compositorRunning()), cover_(*this, "strip") {
    if (translucent_) {
        // A visual with alpha: the compositor shows the cut corners clear.
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setProperty("_q_showWithoutActivating", true);
    // Under a scale factor Qt hints the window's base size from an unset one
    // as a negative size; fluxbox then grows the window to 65534 pixels
    // square. A base of zero is left out of the hints.
    setBaseSize(QSize(0, 0));
    resize(220, 24);
    frameTimer_.setSingleShot(true);
    // A coarse timer may fire a little before the picture changes; the frame
    // drawn then is the old one and a second frame follows right after.
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        frameOverdue_ = false;
        if (frameDue) {
            frameDue();
        }
    });
    positionTimer_.setSingleShot(true);
    positionTimer_.setInterval(positionCheckMs);
    connect(&positionTimer_, &QTimer::timeout, this, &QtStripWindow::checkPosition);
    mapTimer_.setInterval(mapCheckMs);
    connect(&mapTimer_, &QTimer::timeout, this, &QtStripWindow::checkMapped);
    // Where the strip places itself nothing else keeps it on top; until it is
    // back there it counts as covered.
    cover_.coveredChanged = [this](bool fullyCovered) {
        covered_ = fullyCovered;
        updateOnScreen();
    };
    const auto movedBySystem = [this] {
        if (!placedOnce_ || !isVisible() || positionTimer_.isActive()) {
            return;
        }
        const QRect primary = primaryGeometry();
        if (shouldMove(fromQt(QRectF(geometry()), primary), fromQt(QRectF(wantedGeometry()), primary)) && moved) {
            moved();
        }
    };
    connect(this, &QWindow::xChanged, this, movedBySystem);
    connect(this, &QWindow::yChanged, this, movedBySystem);
    if (auto root = XcbRoot::fromQt()) {
        windowManagerCheckAtom_ = root->atom("_NET_SUPPORTING_WM_CHECK");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

QtStripWindow::~QtStripWindow() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    X11Session::releasePictureTarget(pictureTarget_);
}

QRect QtStripWindow::wantedGeometry() const {
    const Rect grown{placed_.x, placed_.y, placed_.width, placed_.height + cap_};
    return pixelRect(toQt(grown, primaryGeometry()));
}

void QtStripWindow::place(const Rect& frame, double cap) {
    if (placedOnce_ && frame == placed_ && cap == cap_) {
        return;
    }
    placed_ = frame;
    cap_ = cap;
    placedOnce_ = true;
    setGeometry(wantedGeometry());
    applyShape();
    if (isVisible()) {
        positionTimer_.start();
    }
}

Rect QtStripWindow::placedFrame() const {
    Rect frame = fromQt(QRectF(geometry()), primaryGeometry());
    frame.height = std::max(0.0, frame.height - cap_);
    return frame;
}

void QtStripWindow::setShape(const StripShape& shape) {
    shape_ = shape;
    applyShape();
}

void QtStripWindow::applyShape() {
    const double radius = shape_.radius;
    corners_.clear();
    if (!(radius > 0)) {
        setMask(QRegion());
        return;
    }
    // The rounded rectangle is the placed part below the cap; with only the
    // bottom corners rounded the top stays square and reaches into the cap.
    const QRectF body(0, cap_, width(), std::max(0.0, height() - cap_));
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    if (shape_.corners == StripShape::Corners::bottom) {
        QPainterPath top;
        top.addRect(QRectF(0, 0, width(), cap_ + body.height() / 2));
        path = path.united(top);
    }
    // The window's shape cuts the corners away with or without a compositor
    // (one may stop while the game runs); with one, the corners' smooth edge
    // is also drawn into the picture's alpha.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QPainterPath whole;
    whole.addRect(QRectF(0, 0, width(), height()));
    corners_ = whole.subtracted(path);
}

void QtStripWindow::showFrame(raster::ImageRef image, double nextChange) {
    // The picture handed over again (nothing changed) needs no paint.
    const bool changed = image != frame_;
    frame_ = std::move(image);
    nextChange_ = nextChange;
    if (onScreen_ && changed) {
        paintNow();
    }
    scheduleFrame();
}

void QtStripWindow::paintNow() {
    if (!isExposed()) {
        update();
        return;
    }
    // Drawn and put on screen here and now: a frame costs the frame timer's
    // one wake-up, and neither Qt's update request nor the round trip its
    // backing store makes before each paint.
    const double ratio = devicePixelRatio();
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
    if (picture_.size() != pixels) {
        picture_ = QImage(pixels, translucent_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
    picture_.setDevicePixelRatio(ratio);
    {
        QPainter painter(&picture_);
        drawFrame(painter);
    }
    if (X11Session::putPicture(*this, picture_, pictureTarget_)) {
        ++paints_;
        return;
    }
    // Else as a paint event from the window system would be.
    QPaintEvent whole(QRect(QPoint(0, 0), size()));
    QCoreApplication::sendEvent(this, &whole);
}

void QtStripWindow::scheduleFrame() {
    frameTimer_.stop();
    frameOverdue_ = false;
    if (!std::isfinite(nextChange_)) {
        return;
    }
    if (!onScreen_) {
        // Asked for when the strip is back on screen, not before.
        frameOverdue_ = true;
        return;
    }
    const double ms = std::ceil(std::max(0.0, nextChange_) * 1000);
    frameTimer_.start(static_cast<int>(std::min(ms, 24.0 * 3600 * 1000)));
}

void QtStripWindow::orderFront() {
    shown_ = true;
    applyMapping();
}

void QtStripWindow::orderOut() {
    shown_ = false;
    applyMapping();
}

void QtStripWindow::setHideInFullscreen(bool hide) {
    hideInFullscreen_ = hide;
    applyMapping();
}

void QtStripWindow::setFullscreenActive(bool active) {
    fullscreenActive_ = active;
    applyMapping();
}

void QtStripWindow::setSessionLocked(bool locked) {
    locked_ = locked;
    updateOnScreen();
}

void QtStripWindow::stopObserving() {
    observing_ = false;
}

void QtStripWindow::applyMapping() {
    const bool mapped = shown_ && !(hideInFullscreen_ && fullscreenActive_);
    if (mapped && !isVisible()) {
        // Unmapped a moment ago, the window may still be the window manager's.
        if (!withdrawal_.isActive() && !withdrawal_.waitIfHeld()) {
            mapNow();
        }
    } else if (!mapped) {
        withdrawal_.stop();
        if (isVisible()) {
            positionTimer_.stop();
            mapTimer_.stop();
            hide();
        }
    }
    updateOnScreen();
}

void QtStripWindow::withdrawn() {
    if (shown_ && !(hideInFullscreen_ && fullscreenActive_) && !isVisible()) {
        mapNow();
    }
    updateOnScreen();
}

void QtStripWindow::mapNow() {
    if (X11Session::windowManagerRunning()) {
        if (const auto step = escalation_.reach(X11Session::windowManagerName())) {
            takeStep(*step);
        }
    }
    X11Session::prepareToMap(*this);
    covered_ = false;
    show();
    cover_.watch();
    if (placedOnce_) {
        positionTimer_.start();
    }
    mapChecksLeft_ = mapChecks;
    mapTimer_.start();
}

void QtStripWindow::updateOnScreen() {
    const bool now = shown_ && isVisible() && !locked_ && !covered_ && !(hideInFullscreen_ && fullscreenActive_);
    if (!observing_ || now == onScreen_) {
        return;
    }
    onScreen_ = now;
    if (now) {
        if (frameOverdue_) {
            frameOverdue_ = false;
            frameTimer_.start(0);
        }
        update();
    } else if (frameTimer_.isActive()) {
        frameTimer_.stop();
        frameOverdue_ = true;
    }
    if (onVisibilityChange) {
        onVisibilityChange(now);
    }
}

// A window manager that takes over the display just as the strip is mapped
// may leave it unmapped and unmanaged (openbox starting with the session does,
// now and then), while Qt still takes it for shown: then it is mapped again,
// which reaches the manager as a new request.
void QtStripWindow::checkMapped() {
    if (--mapChecksLeft_ <= 0) {
        mapTimer_.stop();
    }
    if (X11Session::mapAgainIfLost(*this)) {
        static bool said = false;
        noticeOnce(said, "the strip was left unmapped as the window manager started; it asks again");
    }
}

void QtStripWindow::checkPosition() {
    static bool saidDock = false;
    static bool saidBypass = false;
    static bool saidGaveUp = false;
    const auto actual = X11Session::rootGeometry(*this);
    if (!actual || !isVisible()) {
        return;
    }
    // A manager that started after the strip was shown and is known to
    // misplace it (i3 tiles it, and a dock there shrinks every window).
    if (const auto step = escalation_.reach(X11Session::windowManagerName())) {
        takeStep(*step);
        applyMapping();
        return;
    }
    // What was asked is in Qt's points, what the server has in device pixels.
    const QRect wanted = wantedGeometry();
    const auto step = escalation_.check(
        Rect{double(wanted.x()), double(wanted.y()), double(wanted.width()), double(wanted.height())},
        Rect{double(actual->x()), double(actual->y()), double(actual->width()), double(actual->height())},
        devicePixelRatio());
    if (!step) {
        if (escalation_.gaveUp()) {
            noticeOnce(saidGaveUp, "the window manager keeps the strip away from its place; it stays where it is");
        }
        return;
    }
    if (*step == PositionEscalation::Step::dock) {
        noticeOnce(saidDock, "the window manager moved the strip; it tries again as a dock");
    } else {
        noticeOnce(saidBypass, "the window manager moved the strip; it now places itself");
    }
    takeStep(*step);
    applyMapping();
}

void QtStripWindow::takeStep(PositionEscalation::Step step) {
    // The native window is made again so that the new type or the bypass is
    // in place before it is mapped.
    if (handle() != nullptr) {
        hide();
        destroy();
    }
    if (step == PositionEscalation::Step::dock) {
        setProperty(windowTypeProperty, dockWindowType);
    } else if (step == PositionEscalation::Step::bypass) {
        setFlag(Qt::X11BypassWindowManagerHint, true);
    }
    setGeometry(wantedGeometry());
    applyShape();
}

bool QtStripWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || handle() == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Every window manager that starts writes the property, also one that
        // makes its check window with the id of the last one's (a manager
        // restarting in place may).
        if (notify->atom == windowManagerCheckAtom_ && windowManagerCheckAtom_ != XCB_ATOM_NONE &&
            notify->state == XCB_PROPERTY_NEW_VALUE && !managerChangePending_) {
            // Handled from the event loop: it may make the native window again.
            managerChangePending_ = true;
            QMetaObject::invokeMethod(this, &QtStripWindow::windowManagerChanged, Qt::QueuedConnection);
        }
    }
    return false;
}

void QtStripWindow::windowManagerChanged() {
    managerChangePending_ = false;
    auto root = XcbRoot::fromQt();
    if (!root) {
        return;
    }
    const std::uint32_t now = root->windowManagerCheck();
    if (now == XCB_WINDOW_NONE) {
        return;
    }
    // A map waiting for the last manager to let go of the window goes on
    // waiting for the new one; then the new one takes it as a new window.
    if (withdrawal_.isActive()) {
        withdrawal_.restartClock();
        return;
    }
    if (!isVisible()) {
        return;
    }
    // A manager known to misplace the strip: the step that works there.
    if (const auto step = escalation_.reach(root->text(now, "_NET_WM_NAME"))) {
        static bool said = false;
        noticeOnce(said, "another window manager started; the strip is shown anew in the way that works there");
        takeStep(*step);
        applyMapping();
        return;
    }
    // One that places itself goes back over the new manager's frames.
    if (escalation_.step() == PositionEscalation::Step::bypass) {
        X11Session::raiseOverFrames(*this);
        return;
    }
    // A managed strip is shown anew, so that the new manager takes it as a new
    // window, with the states asked for before each map, and not as the old
    // manager left it: openbox keeps "every workspace" without the sticky
    // state, which xfwm4 reads as its last workspace, and xfwm4's compositor
    // draws a window it took over from another manager square, without its
    // clear corners.
    static bool said = false;
    noticeOnce(said, "another window manager started; the strip is shown anew");
    hide();
    applyMapping();
}

void QtStripWindow::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    drawFrame(painter);
}

void QtStripWindow::drawFrame(QPainter& painter) const {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
    if (!frame_) {
        clearCorners(painter);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The frame's bytes, wrapped as they are: no copy.
    QImage image(frame_->bytes().data(), frame_->width(), frame_->height(), static_cast<qsizetype>(frame_->stride()),
                 QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio());
    // Anchored at the bottom-left, below the cap.
    const double shownHeight = frame_->height() / devicePixelRatio();
    painter.drawImage(QPointF(0, height() - shownHeight), image);
    clearCorners(painter);
}

void QtStripWindow::clearCorners(QPainter& painter) const {
    if (!translucent_ || corners_.isEmpty()) {
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(corners_, Qt::black);
}

bool QtStripWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            Q_EMIT pointerEntered();
            break;
        case QEvent::Leave:
            Q_EMIT pointerLeft();
            break;
        default:
            break;
    }
    return QRasterWindow::event(event);
}

void QtStripWindow::mousePressEvent(QMouseEvent* event) {
    const Rect at = fromQt(QRectF(event->globalPosition(), QSizeF(0, 0)), primaryGeometry());
    Q_EMIT pointerPressed(event->button(), Point{at.x, at.y});
    event->accept();
}

void QtStripWindow::exposeEvent(QExposeEvent* event) {
    QRasterWindow::exposeEvent(event);
    updateOnScreen();
}

}  // namespace kestrovan
