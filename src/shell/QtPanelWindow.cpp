#include "shell/QtPanelWindow.h"

#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"
#include "platform/FreeMemory.h"
#include "shell/NoticeOnce.h"
#include "shell/PanelSize.h"
#include "shell/ScreenGeometry.h"
#include "shell/X11Session.h"
#include "viewdata/PanelPalette.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGRectangleNode>
#include <QScreen>

#include <cmath>
#include <utility>

namespace kestrovan {

namespace {

// Chooses the software scene graph before the window is made: Qt picks its
// render loop in QQuickWindow's constructor.
QWindow* softwareSceneGraph() {
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    return nullptr;
}

// The radius of the body the content draws, at the panel's width of 460
// points times its scale.
constexpr double bodyRadius = 12;

// A clear rectangle over the whole window, in front of the content. Updated,
// it has the software scene graph paint every item under it again: a window
// resized paints only what changed unless its size in whole points did too,
// and at a fractional scale two sizes in device pixels can make the same
// whole points (802 and 803 pixels are both 458 points at 1.75). The image
// behind the window is then made at the new size over the memory of the old
// one, and what was not painted again shows the old rows read at the new
// row length: the picture sheared.
class WholeRepaint final : public QQuickItem {
public:
    explicit WholeRepaint(QQuickItem* parent) : QQuickItem(parent) {
        setFlag(ItemHasContents, true);
        setZ(1);
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) override {
        auto* node = static_cast<QSGRectangleNode*>(old);
        if (node == nullptr) {
            node = window()->createRectangleNode();
            node->setColor(Qt::transparent);
        }
        node->setRect(boundingRect());
        // Drawn clear, it covers nothing; changed, everything under it is
        // painted again.
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
};

}  // namespace

QtPanelWindow::QtPanelWindow(QUrl content) : QQuickWindow(softwareSceneGraph()), url_(std::move(content)) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (X11Session::compositorRunning()) {
        // A visual with alpha: the compositor shows the content's rounded
        // corners clear and smooth.
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setColor(Qt::transparent);
    } else {
        // Without one the window's shape cuts the corners, and what the
        // content leaves clear inside the shape (the smoothed edge of its
        // rounded body) would be black: it lies on the colour of the border.
        const PanelRgb border = panelRgb(PanelColor::line);
        setColor(QColor(border.r, border.g, border.b));
    }
    wholeRepaint_ = new WholeRepaint(contentItem());
    wanted_.setSize(QSize(static_cast<int>(PanelWindow::size.width), static_cast<int>(PanelWindow::size.height)));
    setBaseSize(wanted_.size());
    resize(wanted_.size());
    applyShape();
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive() && resignedKey) {
            resignedKey();
        } else if (isActive() && becameKey) {
            becameKey();
        }
    });
    // A window manager may put the new window elsewhere than asked (i3 lays a
    // floating window's frame where the window asked to be): it is asked once
    // or twice more, then left where it is. Where the manager has it then is
    // its place while the panel stays open.
    const auto landed = [this] {
        if (!isVisible() || position() == wanted_.topLeft()) {
            return;
        }
        if (corrections_ < maxCorrections) {
            ++corrections_;
            setPosition(wanted_.topLeft());
        } else {
            wanted_.moveTopLeft(position());
        }
    };
    connect(this, &QWindow::xChanged, this, landed);
    connect(this, &QWindow::yChanged, this, landed);
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(releaseDelay);
    connect(&releaseTimer_, &QTimer::timeout, this, &QtPanelWindow::releaseContent);
    mapTimer_.setInterval(mapCheck);
    connect(&mapTimer_, &QTimer::timeout, this, &QtPanelWindow::checkMapped);
}

QtPanelWindow::QtPanelWindow(ContentFactory content) : QtPanelWindow(QUrl()) {
    factory_ = std::move(content);
}

QtPanelWindow::~QtPanelWindow() {
    delete content_;
}

void QtPanelWindow::setReleaseDelay(std::chrono::milliseconds delay) {
    releaseTimer_.setInterval(delay);
}

void QtPanelWindow::loadContent() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    ++contentsMade_;
    engine_ = std::make_unique<QQmlEngine>();
    // Where the panel's own QML module sits inside the program.
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (factory_) {
        content_ = factory_(*engine_);
        if (!content_) {
            desktopNotice("the panel's content was not made");
            return;
        }
        content_->setParentItem(contentItem());
        return;
    }
    QQmlComponent component(engine_.get(), url_);
    QObject* made = component.create();
    content_ = qobject_cast<QQuickItem*>(made);
    if (!content_) {
        delete made;
        desktopNotice("the panel's content did not load: " + component.errorString().toStdString());
        return;
    }
    content_->setParentItem(contentItem());
}

void QtPanelWindow::releaseContent() {
    if (!loaded_ || isVisible()) {
        return;
    }
    // The views first, while the engine and what it holds for them are there.
    delete content_;
    content_ = nullptr;
    engine_.reset();
    loaded_ = false;
    // The platform window too (the X window and what Qt keeps for it); the
    // next show makes it again, as at the first open.
    destroy();
    returnFreeMemory();
    returnCodePages();
}

void QtPanelWindow::prepare() {
    if (loaded_ || isVisible()) {
        return;
    }
    loading_ = true;
    loadContent();
    loading_ = false;
    // An open may not follow.
    releaseTimer_.start();
}

void QtPanelWindow::open(const Rect& frame, bool activateIt) {
    prepare();
    releaseTimer_.stop();
    QRect target = wholePoints(toQt(frame, primaryGeometry()));
    // The content made just now measured itself: its height wins over the
    // frame's, which was worked out before it, and the top edge stays.
    if (heightWhileLoading_) {
        target.setHeight(*heightWhileLoading_);
        heightWhileLoading_.reset();
    }
    if (!isVisible()) {
        corrections_ = 0;
    }
    ask(target);
    if (isVisible()) {
        if (activateIt) {
            takeKeyboard();
        }
        return;
    }
    // Closed a moment ago, the window may still be the window manager's.
    if (withdrawal_.isActive() || withdrawal_.waitIfHeld()) {
        keyWhenShown_ = keyWhenShown_ || activateIt;
        return;
    }
    showClosed(activateIt);
}

void QtPanelWindow::showClosed(bool activateIt) {
    // Shown over other windows without taking the keyboard from them: the
    // user time 0 is not enough for every window manager; the input hint
    // false without the take-focus protocol is (until a click asks for the
    // keyboard).
    setProperty("_q_showWithoutActivating", !activateIt);
    setFlag(Qt::WindowDoesNotAcceptFocus, !activateIt);
    // i3 ignores keep-above and stacks floating windows by their focus: a
    // panel that has none would open under the focused one. There it places
    // itself over every window, as the strip does; a click still gives it
    // the keyboard.
    setFlag(Qt::X11BypassWindowManagerHint, X11Session::windowManagerName() == "i3");
    X11Session::offerNoFocus(*this);
    // Out of task bars and pagers, as the strip it hangs from.
    X11Session::prepareToMap(*this);
    show();
    mapChecksLeft_ = mapChecks;
    mapTimer_.start();
    // Mapped again, a window that places itself keeps its old place in the
    // stacking order, which a restarted i3's frames have covered.
    if (flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        raise();
    }
    cover_.watch();
    if (activateIt) {
        takeKeyboard();
    }
}

void QtPanelWindow::withdrawn() {
    showClosed(std::exchange(keyWhenShown_, false));
}

void QtPanelWindow::checkMapped() {
    if (--mapChecksLeft_ <= 0 || !isVisible()) {
        mapTimer_.stop();
    }
    // xfwm4 replaced by another loses now and then a map request that comes
    // as it hands over; the window is then never shown, though Qt takes it
    // for shown.
    if (X11Session::mapAgainIfLost(*this)) {
        static bool said = false;
        noticeOnce(said, "the panel's window was left unmapped by the window manager; it asks again");
    }
}

void QtPanelWindow::activate() {
    if (isVisible()) {
        takeKeyboard();
    } else if (withdrawal_.isActive()) {
        keyWhenShown_ = true;
    }
}

void QtPanelWindow::takeKeyboard() {
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // Qt asked for the window's events anew with its flags.
    cover_.watch();
    requestActivate();
    X11Session::takeFocus(*this);
}

void QtPanelWindow::applyShape() {
    // Without a compositor the corners the content leaves clear would be
    // black: the window's shape cuts them away.
    const double radius = bodyRadius * width() / PanelWindow::size.width;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, width(), height()), radius, radius);
    setMask(QRegion(body.toFillPolygon().toPolygon()));
}

void QtPanelWindow::resizeEvent(QResizeEvent* event) {
    QQuickWindow::resizeEvent(event);
    applyShape();
    // The next frame paints the whole window at its new size.
    wholeRepaint_->setSize(QWindow::size());
    wholeRepaint_->update();
}

bool QtPanelWindow::isOpen() const {
    return isVisible() || withdrawal_.isActive();
}

void QtPanelWindow::close() {
    withdrawal_.stop();
    mapTimer_.stop();
    keyWhenShown_ = false;
    hide();
    if (loaded_) {
        releaseTimer_.start();
    }
}

void QtPanelWindow::setHeight(double height) {
    const int points = static_cast<int>(std::lround(height));
    if (loading_) {
        heightWhileLoading_ = points;
        return;
    }
    if (shownWhole(points, devicePixelRatio()) == wanted_.height()) {
        return;
    }
    // Open, the panel has been placed: a manager that moves it now (icewm
    // moves a window taller than the room under it up, to fit above its task
    // bar) is not asked to put it back, and its place holds for the heights
    // that follow. Asked again at the panel's own place, a window moved up
    // for a tall tab dropped from under the pointer at the next short one,
    // and the panel closed.
    if (isVisible()) {
        corrections_ = maxCorrections;
    }
    // Qt's y grows downward: keeping the top edge keeps y. The width is the
    // one asked, not the one read back: at a fractional scale the device
    // pixels a manager gives read back as fewer whole points, and each
    // height asked from them would narrow the panel again.
    ask(QRect(wanted_.topLeft(), QSize(wanted_.width(), points)));
}

void QtPanelWindow::ask(const QRect& target) {
    const double ratio = devicePixelRatio();
    wanted_ = QRect(target.topLeft(), QSize(shownWhole(target.width(), ratio), shownWhole(target.height(), ratio)));
    // A manager that keeps to the resize step in Qt's size hints (two device
    // pixels from a scale of 1.5 on) counts the steps from the base size:
    // based on the size asked, it gives that size whole. Counted from
    // nothing, an odd width or height in device pixels was cut by one, a
    // pixel less than the picture the scene graph paints for the window: the
    // body's line on that side fell outside it. The hints go out before the
    // request to move and resize.
    setBaseSize(wanted_.size());
    // Open where the window manager placed it, the window asks only its new
    // size: asked in whole points, a place in device pixels that is not one
    // (28 pixels at 1.8, where 15 and 16 points are 27 and 29) moved by a
    // pixel at each change.
    if (isVisible() && wanted_.topLeft() == position() &&
        X11Session::resizeInPlace(*this, QSize(qRound(wanted_.width() * ratio), qRound(wanted_.height() * ratio)))) {
        return;
    }
    setGeometry(wanted_);
}

Rect QtPanelWindow::frame() const {
    return fromQt(QRectF(geometry()), primaryGeometry());
}

bool QtPanelWindow::event(QEvent* event) {
    if (event->type() == QEvent::Enter && hoverChanged) {
        hoverChanged(true);
    } else if (event->type() == QEvent::Leave && hoverChanged) {
        hoverChanged(false);
    }
    return QQuickWindow::event(event);
}

void QtPanelWindow::keyPressEvent(QKeyEvent* event) {
    // Ctrl+, opens the settings when Ctrl is the only one of the modifiers
    // held; Caps Lock and the keypad flag do not count.
    const auto held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier && event->key() == Qt::Key_Comma) {
        if (openSettings) {
            openSettings();
        }
        event->accept();
        return;
    }
    // The content's items accept what they handle; the rest comes back ignored.
    event->ignore();
    QQuickWindow::keyPressEvent(event);
    if (event->isAccepted() || event->key() != Qt::Key_Escape) {
        return;
    }
    // One Escape closes an open overlay; the next one closes the panel.
    event->accept();
    if (closeOverlay && closeOverlay()) {
        return;
    }
    if (onEscape) {
        onEscape();
    }
}

void QtPanelWindow::mousePressEvent(QMouseEvent* event) {
    // A panel opened on hover takes the keyboard at the first click inside.
    if (!isActive() && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        takeKeyboard();
    }
    QQuickWindow::mousePressEvent(event);
}

}  // namespace kestrovan
