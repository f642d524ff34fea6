/*
 * Puts a battle picture on screen through Qt Quick's scene graph, either a live one redrawn on
 * demand or a still taken from the panel root. Both hand their picture to show, which schedules a
 * repaint, and updatePaintNode later turns it into a texture. The live view has no fixed frame
 * rate: drawFrame renders at the clock's now, asks the renderer when the picture changes next and
 * sets a one-shot timer for then. Edits, scale changes and controller reports get in earlier
 * through requestFrame. Nothing is drawn before start has built the scene or after stop has
 * dropped it.
 */
#include "panel/SceneView.h"

#include "layers/Timeline.h"
#include "panel/PanelRoot.h"
#include "scene/BattleScene.h"

#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGRectangleNode>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrovan {

namespace {

const Color black{0, 0, 0, 1};

// The picture in the pixel format the software scene graph draws from
// (premultiplied ARGB in native words), so that neither the texture nor its
// drawing converts it: Qt converts a picture this large on its thread pool,
// waking the pool's threads at every frame.
QImage qimage(const raster::Image& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* from = picture.row(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, from += 4) {
            // Bytes in the order red, green, blue, alpha become one word 0xAARRGGBB: 255, 128, 0,
            // 255 gives 0xFFFF8000. The colours are not multiplied here, so the source must
            // already be premultiplied.
            to[x] = static_cast<QRgb>(from[3]) << 24 | static_cast<QRgb>(from[0]) << 16 |
                    static_cast<QRgb>(from[1]) << 8 | from[2];
        }
    }
    return image;
}

}  // namespace

SceneHostView::SceneHostView(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag Qt Quick does not call updatePaintNode and the item draws nothing.
    setFlag(ItemHasContents, true);
    setImplicitSize(boxWidth, boxHeight);
}

void SceneHostView::show(raster::ImageRef picture) {
    // An equal reference ends here, so a frame that yields the same picture costs neither a
    // repaint nor a texture.
    if (picture == picture_) {
        return;
    }
    picture_ = std::move(picture);
    pictureChanged_ = true;
    update();
}

double SceneHostView::pixelsPerPoint() const {
    const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    // A ratio of 2 and a scale of 1.5 give 3 pixels a point; a ratio of 1 and a scale of 0.5 give
    // 0.5, which is raised to 1.
    return std::max(1.0, ratio * contentScale_);
}

void SceneHostView::setContentScale(double scale) {
    if (scale > 0 && scale != contentScale_) {
        contentScale_ = scale;
        Q_EMIT backingScaleChanged();
    }
}

void SceneHostView::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // A move to another window counts too, since its pixel ratio may differ and an item without a
    // window assumes 1.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        Q_EMIT backingScaleChanged();
    }
}

// The picture's texture is made again only when the picture changed; a black
// rectangle stands in while there is none.
QSGNode* SceneHostView::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    const QRectF box = boundingRect();
    if (!picture_) {
        delete old;
        pictureChanged_ = true;
        auto* fill = window()->createRectangleNode();
        fill->setColor(Qt::black);
        fill->setRect(box);
        return fill;
    }
    // The old node may be the black rectangle or null. The cast then gives null, and the new image
    // node has no texture yet, so it needs one even if the picture stayed the same.
    auto* node = dynamic_cast<QSGImageNode*>(old);
    if (node == nullptr) {
        delete old;
        node = window()->createImageNode();
        // The node deletes its texture when it gets another or is destroyed; otherwise each new
        // picture would leak one.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        pictureChanged_ = true;
    }
    if (pictureChanged_) {
        node->setTexture(window()->createTextureFromImage(qimage(*picture_)));
        ++texturesMade_;
        pictureChanged_ = false;
    }
    node->setRect(box);
    return node;
}

SceneView::SceneView(QQuickItem* parent) : SceneHostView(parent) {
    nextFrame_.setSingleShot(true);
    // A coarse timer may fire before the picture changes: a wake-up for nothing.
    nextFrame_.setTimerType(Qt::PreciseTimer);
    connect(&nextFrame_, &QTimer::timeout, this, &SceneView::drawFrame);
    connect(this, &SceneHostView::backingScaleChanged, this, &SceneView::requestFrame);
}

SceneView::~SceneView() {
    stop();
}

PanelRoot* SceneView::root() const {
    return root_;
}

void SceneView::setRoot(PanelRoot* root) {
    // A running feed keeps the root it was started with, and null does not clear it.
    if (root == root_ || root == nullptr || feed_) {
        return;
    }
    root_ = root;
    if (layers::Timeline* timeline = root->sceneTimeline()) {
        start(root->sceneInputs(), root->sceneEnvironment(), *timeline);
    }
    connections_.push_back(connect(root, &PanelRoot::sceneInputsChanged, this, [this] {
        if (root_) {
            update(root_->sceneInputs());
        }
    }));
    connections_.push_back(connect(root, &PanelRoot::changed, this, [this] {
        if (root_) {
            setContentScale(root_->panelScale());
        }
    }));
    setContentScale(root->panelScale());
    Q_EMIT rootChanged();
}

void SceneView::start(const SceneInputs& inputs, StageFeed::Environment environment, layers::Timeline& timeline) {
    if (feed_ || inputs.library == nullptr) {
        return;
    }
    timeline_ = &timeline;
    // The clock is copied before the environment is moved into the feed; in the other order
    // drawFrame could be left with an empty function.
    now_ = environment.now;
    feed_ = StageFeed::make(StageFeed::panel, inputs.controller, std::move(environment));
    // The scene runs on the feed's stage clock, so the feed has to exist first.
    scene_ = std::make_shared<BattleScene>(StageFeed::panelScale,
                                           layers::Rect{0, 0, StageFeed::panelWidth, StageFeed::panelHeight},
                                           *inputs.library, inputs.sky, feed_->stageClock());
    scene_->setAppearance(inputs.appearance);
    feed_->setLand(inputs.landChange);
    feed_->attach(scene_, inputs.skyRender);
    feed_->showResting(inputs.resting, inputs.restLoops);
    feed_->listen();
    // Held weakly, so this member does not keep the controller alive; stop removes the observers
    // only if it still exists.
    controller_ = inputs.controller;
    if (inputs.controller) {
        // Every batch the sink plays is followed by a new snapshot.
        for (auto field : {GameController::Field::snapshot, GameController::Field::engine}) {
            observers_.emplace_back(static_cast<int>(field),
                                    inputs.controller->observe(field, [this] { requestFrame(); }));
        }
    }
    drawFrame();
}

void SceneView::update(const SceneInputs& inputs) {
    if (!feed_) {
        return;
    }
    feed_->setAppearance(inputs.appearance);
    feed_->setResting(inputs.resting, inputs.restLoops);
    feed_->setLand(inputs.landChange);
    feed_->setSky(inputs.skyRender);
    requestFrame();
}

// Cuts off what asks for frames first, then ends the feed and drops the scene. A second call finds
// nothing left to do, so the destructor can follow an earlier stop. A frame already queued may
// still arrive, and drawFrame then returns because the scene is gone.
void SceneView::stop() {
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    if (const auto controller = controller_.lock()) {
        for (const auto& [field, token] : observers_) {
            controller->removeObserver(static_cast<GameController::Field>(field), token);
        }
    }
    observers_.clear();
    nextFrame_.stop();
    if (feed_) {
        feed_->stop();
        feed_.reset();
    }
    scene_.reset();
}

void SceneView::requestFrame() {
    if (!feed_ || framePending_) {
        return;
    }
    // Several changes in one turn of the event loop share one queued frame. The flag is cleared
    // before drawing, so a change made while drawing can queue another.
    framePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            framePending_ = false;
            drawFrame();
        },
        Qt::QueuedConnection);
}

void SceneView::drawFrame() {
    if (!scene_) {
        return;
    }
    const double t = now_();
    layers::Timeline& timeline = *timeline_;
    timeline.tick(t);
    show(renderer_.frame(scene_->layer(), t, pixelsPerPoint(), black));
    // Stopped even when no change is due, or a timer set by an earlier frame would still fire.
    nextFrame_.stop();
    const double next = renderer_.nextChange();
    if (std::isfinite(next)) {
        // Rounded up so that the timer does not fire before the change: 16.2 ms becomes 17. An
        // overdue change gives 0. The cap of one hour keeps the value within int; the frame drawn
        // then sets the timer anew.
        const double ms = std::ceil(std::max(0.0, timeline.secondsUntil(next)) * 1000);
        nextFrame_.start(static_cast<int>(std::min(ms, 3600.0 * 1000)));
    }
}

SceneStill::SceneStill(QQuickItem* parent) : SceneHostView(parent) {}

PanelRoot* SceneStill::root() const {
    return root_;
}

void SceneStill::setRoot(PanelRoot* root) {
    if (root == root_) {
        return;
    }
    // Unlike the live view, a still can change its root or lose it: the old root is disconnected
    // first, and null leaves the box black.
    if (connection_) {
        disconnect(connection_);
    }
    root_ = root;
    if (root != nullptr) {
        connection_ = connect(root, &PanelRoot::sceneInputsChanged, this, &SceneStill::redraw);
    }
    redraw();
    Q_EMIT rootChanged();
}

void SceneStill::redraw() {
    show(root_ ? root_->sceneStill() : nullptr);
}

}  // namespace kestrovan
