#include "panel/PanelBox.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRectangleNode>
#include <QtQuick/QSGRenderNode>
#include <QtQuick/QSGRendererInterface>

#include <algorithm>

namespace kestrovan {

namespace {

// What one box draws, in its item's points.
struct BoxLook {
    QSizeF size;
    QColor color;
    double radius = 0;
    double borderWidth = 0;
    QColor borderColor;

    bool operator==(const BoxLook&) const = default;
};

// The box painted with the software scene graph's painter, under the
// transform the scene graph gives the item: the path is set in points and
// filled at whatever pixels the window has.
class BoxNode : public QSGRenderNode {
public:
    explicit BoxNode(QQuickWindow* window) : window_(window) {}

    void setLook(const BoxLook& look) { look_ = look; }

    void render(const RenderState* state) override {
        auto* painter = static_cast<QPainter*>(
            window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
        if (painter == nullptr || look_.size.isEmpty()) {
            return;
        }
        // The region to draw in comes in device pixels: set before the
        // item's transform. None means the whole window; an empty one,
        // nothing: the scene graph still calls a box that a clipping view has
        // scrolled wholly out of sight when it is marked dirty.
        const QRegion* clip = state->clipRegion();
        if (clip != nullptr && clip->isEmpty()) {
            return;
        }
        painter->resetTransform();
        if (clip != nullptr) {
            painter->setClipRegion(*clip, Qt::IntersectClip);
        }
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);

        const QRectF outer(QPointF(0, 0), look_.size);
        const double most = std::min(outer.width(), outer.height()) / 2;
        const double radius = std::clamp(look_.radius, 0.0, most);
        const double line = std::clamp(look_.borderWidth, 0.0, most);
        QPainterPath outside;
        outside.addRoundedRect(outer, radius, radius);
        QPainterPath inside;
        const double innerRadius = std::max(radius - line, 0.0);
        inside.addRoundedRect(outer.adjusted(line, line, -line, -line), innerRadius, innerRadius);
        if (look_.color.alpha() > 0) {
            painter->fillPath(line > 0 ? inside : outside, look_.color);
        }
        if (line > 0 && look_.borderColor.alpha() > 0) {
            painter->fillPath(outside.subtracted(inside), look_.borderColor);
        }
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), look_.size); }

private:
    QQuickWindow* window_;
    BoxLook look_;
};

}  // namespace

PanelBox::PanelBox(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

template <typename T>
void PanelBox::change(T& field, const T& value) {
    if (field == value) {
        return;
    }
    field = value;
    Q_EMIT changed();
    update();
}

void PanelBox::setColor(const QColor& color) {
    change(color_, color);
}

void PanelBox::setRadius(double radius) {
    change(radius_, radius);
}

void PanelBox::setBorderWidth(double width) {
    change(borderWidth_, width);
}

void PanelBox::setBorderColor(const QColor& color) {
    change(borderColor_, color);
}

QSGNode* PanelBox::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    const BoxLook look{size(), color_, radius_, borderWidth_, borderColor_};
    if (window() == nullptr || look.size.isEmpty()) {
        delete old;
        return nullptr;
    }
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        // Other scene graphs draw Qt Quick's rectangles well; a plain
        // rectangle stands in (the panel always uses the software one).
        auto* plain = dynamic_cast<QSGRectangleNode*>(old);
        if (plain == nullptr) {
            delete old;
            plain = window()->createRectangleNode();
        }
        plain->setRect(QRectF(QPointF(0, 0), look.size));
        plain->setColor(look.color);
        return plain;
    }
    auto* node = dynamic_cast<BoxNode*>(old);
    if (node == nullptr) {
        delete old;
        node = new BoxNode(window());
    }
    node->setLook(look);
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace kestrovan
