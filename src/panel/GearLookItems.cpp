/*
 * Paints the upgrade arrow and feeds a hero picture into the Qt Quick scene graph. The stage
 * view's setters end in sync, which creates, updates or drops the live stage and asks for a
 * repaint. updatePaintNode then takes a still or a stage frame, uploads it when it is new, and
 * arms a timer for the stage's next change, so the loop carries itself from one repaint to the
 * next.
 */
#include "panel/GearLookItems.h"

#include "panel/PanelArtProvider.h"
#include "panel/PanelStyle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGTexture>

#include <cmath>
#include <limits>

namespace kestrovan {

UpgradeBadge::UpgradeBadge(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void UpgradeBadge::paint(QPainter* painter) {
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
    QPainterPath arrow;
    arrow.moveTo(box.center().x(), box.top());
    arrow.lineTo(box.right(), box.bottom());
    arrow.lineTo(box.left(), box.bottom());
    arrow.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen outline(PanelStyle::bg(), outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setMiterLimit(10);
    // The stroke is centred on the edge and goes down first: the fill then covers its inner half,
    // leaving 1.5 of the 3 points visible outside the arrow.
    painter->strokePath(arrow, outline);
    painter->fillPath(arrow, PanelStyle::upgrade());
}

LookStageView::LookStageView(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    // Clicks and hover reach the views behind.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setImplicitSize(LookStage::width, LookStage::height);
    nextFrame_.setSingleShot(true);
    connect(&nextFrame_, &QTimer::timeout, this, &QQuickItem::update);
}

LookStageView::~LookStageView() = default;

void LookStageView::setModel(QObject* object) {
    auto* model = qobject_cast<LookOverlayModel*>(object);
    if (model == model_) {
        return;
    }
    // Without this the previous model would go on triggering sync after it was replaced.
    disconnect(modelChangedConnection_);
    model_ = model;
    // The stage was built on the old model's library and clock, so it cannot serve the new one;
    // sync builds another.
    stage_.reset();
    if (model_) {
        modelChangedConnection_ = connect(model_, &LookOverlayModel::changed, this, &LookStageView::sync);
    }
    sync();
    Q_EMIT modelChanged();
}

void LookStageView::setResting(bool resting) {
    if (resting == resting_) {
        return;
    }
    resting_ = resting;
    sync();
    Q_EMIT restingChanged();
}

void LookStageView::setRunning(bool running) {
    if (running == running_) {
        return;
    }
    running_ = running;
    sync();
    Q_EMIT runningChanged();
}

void LookStageView::setStill(bool still) {
    if (still == still_) {
        return;
    }
    still_ = still;
    if (still_) {
        stage_.reset();
    }
    sync();
    Q_EMIT stillChanged();
}

void LookStageView::sync() {
    if (model_ && !still_) {
        // An existing stage is kept when only class, colours, pose or running state change.
        if (!stage_) {
            stage_ = std::make_unique<LookStage>(model_->library(), model_->mediaTime());
        }
        stage_->show(model_->heroClass(), model_->remap(), resting_);
        stage_->setRunning(running_);
    } else {
        stage_.reset();
    }
    if (!running_) {
        nextFrame_.stop();
    }
    update();
}

QSGNode* LookStageView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (window() == nullptr || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    // Without a model there is neither a still nor a stage to draw.
    const double now = model_ ? model_->mediaTime()() : 0;
    raster::ImageRef picture;
    bool drew = true;
    if (still_ && model_) {
        picture = LookStage::still(model_->library(), model_->heroClass(), model_->remap(), resting_, now);
    } else if (stage_) {
        // Two pixels a point at least: a ratio of 1 or less gives 2, a ratio of 1.5 gives 3.
        picture = stage_->frame(now, 2 * std::max(1.0, window()->effectiveDevicePixelRatio()));
        drew = stage_->drewLastFrame();
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        // The node frees the texture it holds when a new one is set, so frames do not pile up.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        // A new node has no texture yet, so it needs one even if the stage reports an unchanged
        // picture.
        drew = true;
    }
    if (drew) {
        QImage image = toQImage(picture);
        if (image.isNull()) {
            // Nothing drawn: a black area of the stage's size.
            image = QImage(272, 276, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
        }
        node->setTexture(window()->createTextureFromImage(image));
        ++pictures_;
    }
    node->setRect(QRectF(0, 0, width(), height()));
    if (running_ && stage_) {
        const double next = stage_->nextChange();
        if (std::isfinite(next)) {
            // Rounded up so the timer does not fire before the change: 0.0421 s becomes 43 ms. A
            // change already due gives 0, and the 60 s cap keeps the value well inside an int.
            const int wait = static_cast<int>(std::ceil(std::min(60.0, std::max(0.0, next - now)) * 1000));
            // With a threaded render loop this method runs on the render thread, while a QTimer
            // must be started on its own thread; the queued call carries the start over there.
            QMetaObject::invokeMethod(
                this, [this, wait] { nextFrame_.start(wait); }, Qt::QueuedConnection);
        }
    }
    return node;
}

}  // namespace kestrovan
