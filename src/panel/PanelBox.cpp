#include "panel/PanelBox.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRectangleNode>
#include <QtQuick/QSGRenderNode>
#include <QtQuick/QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// The software scene graph's painter, its transform reset and its clip set
// to the region `state` gives a node to draw in; null when there is nothing
// to draw.
QPainter* painterFor(QQuickWindow* window, const QSGRenderNode::RenderState* state) {
    auto* painter =
        static_cast<QPainter*>(window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
    // The region to draw in comes in device pixels: set before the item's
    // transform. None means the whole window; an empty one, nothing: the
    // scene graph still calls a box that a clipping view has scrolled wholly
    // out of sight when it is marked dirty.
    const QRegion* clip = state->clipRegion();
    if (painter == nullptr || (clip != nullptr && clip->isEmpty())) {
        return nullptr;
    }
    painter->resetTransform();
    if (clip != nullptr) {
        painter->setClipRegion(*clip, Qt::IntersectClip);
    }
    return painter;
}

// Under scene graphs other than the software one, which draw Qt Quick's
// rectangles well, a plain rectangle of `color` stands in for a box of
// `size` (the panel always uses the software one).
QSGNode* standIn(QQuickWindow& window, QSGNode* old, const QSizeF& size, const QColor& color) {
    auto* plain = dynamic_cast<QSGRectangleNode*>(old);
    if (plain == nullptr) {
        delete old;
        plain = window.createRectangleNode();
    }
    plain->setRect(QRectF(QPointF(0, 0), size));
    plain->setColor(color);
    return plain;
}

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
        QPainter* painter = look_.size.isEmpty() ? nullptr : painterFor(window_, state);
        if (painter == nullptr) {
            return;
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

// The scene graph's transforms are of single precision: a place or size
// may come a hundred-thousandth of a pixel off a half.
constexpr double hair = 1e-3;

// `value` rounded to the nearest whole number, a half up.
int whole(double value) {
    return static_cast<int>(std::floor(value + 0.5 + hair));
}

// A square of `size` device pixels filled with `color`, its corners the
// four quarters of a smoothed circle `radius` pixels in radius (at most
// half the shorter side), the bands between them filled whole: the shape
// Qt Quick's software rectangle draws where its pieces fall on whole pixels.
// The circle is painted as that rectangle paints it, in units of `ratio`
// pixels (the window's pixel ratio): painted in pixels, its smoothed edge
// comes out a shade different.
QImage squareImage(const QSize& size, int radius, const QColor& color, double ratio) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int r = std::clamp(radius, 0, std::min(size.width(), size.height()) / 2);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (r > 0) {
        QImage circle(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
        circle.setDevicePixelRatio(ratio);
        circle.fill(Qt::transparent);
        QPainter round(&circle);
        round.setRenderHint(QPainter::Antialiasing);
        round.setCompositionMode(QPainter::CompositionMode_Source);
        round.setPen(Qt::NoPen);
        round.setBrush(color);
        const double across = 2 * r / ratio;
        round.drawRoundedRect(QRectF(0, 0, across, across), across / 2, across / 2);
        round.end();
        circle.setDevicePixelRatio(1);
        const int right = size.width() - r;
        const int bottom = size.height() - r;
        painter.drawImage(QPoint(0, 0), circle, QRect(0, 0, r, r));
        painter.drawImage(QPoint(right, 0), circle, QRect(r, 0, r, r));
        painter.drawImage(QPoint(0, bottom), circle, QRect(0, r, r, r));
        painter.drawImage(QPoint(right, bottom), circle, QRect(r, r, r, r));
    }
    painter.fillRect(QRect(r, 0, size.width() - 2 * r, size.height()), color);
    painter.fillRect(QRect(0, r, r, size.height() - 2 * r), color);
    painter.fillRect(QRect(size.width() - r, r, r, size.height() - 2 * r), color);
    return image;
}

// The square of a PixelBox, drawn with the software scene graph's painter
// in device pixels from the pixel corner nearest the item's top-left
// corner. Its size in pixels comes from the transform the scene graph gives
// the item at each frame, as does its place: a view that moves it by a
// fraction of a pixel moves it to the nearest whole one.
class PixelNode : public QSGRenderNode {
public:
    explicit PixelNode(QQuickWindow* window) : window_(window) {}

    void setLook(const QSizeF& size, double radius, const QColor& color) {
        size_ = size;
        radius_ = radius;
        color_ = color;
    }

    void render(const RenderState* state) override {
        QPainter* painter = size_.isEmpty() ? nullptr : painterFor(window_, state);
        if (painter == nullptr) {
            return;
        }
        painter->setTransform(matrix()->toTransform());
        const QRectF shown = painter->deviceTransform().mapRect(QRectF(QPointF(0, 0), size_));
        const QSize pixels(std::max(1, whole(shown.width())), std::max(1, whole(shown.height())));
        const int radius = whole(radius_ * shown.width() / size_.width());
        const double ratio = painter->device()->devicePixelRatio();
        if (image_.size() != pixels || imageRadius_ != radius || imageColor_ != color_ || imageRatio_ != ratio) {
            image_ = squareImage(pixels, radius, color_, ratio);
            imageRadius_ = radius;
            imageColor_ = color_;
            imageRatio_ = ratio;
        }
        // One unit a device pixel from the nearest pixel corner, a half
        // down, as the painter fills the pixels whose centres a shape covers:
        // the painter's own scale to the device undone.
        const auto corner = [](double at) { return static_cast<int>(std::ceil(at - 0.5 - hair)); };
        painter->resetTransform();
        painter->setTransform(QTransform::fromTranslate(corner(shown.left()), corner(shown.top())) *
                              painter->deviceTransform().inverted());
        painter->setOpacity(inheritedOpacity());
        painter->drawImage(QPoint(0, 0), image_);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    // A point each side for the rounding of its place and size.
    QRectF rect() const override { return QRectF(QPointF(0, 0), size_).adjusted(-1, -1, 1, 1); }

private:
    QQuickWindow* window_;
    QSizeF size_;
    double radius_ = 0;
    QColor color_;
    QImage image_;
    int imageRadius_ = 0;
    QColor imageColor_;
    double imageRatio_ = 1;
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
        return standIn(*window(), old, look.size, look.color);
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

PixelBox::PixelBox(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void PixelBox::setColor(const QColor& color) {
    if (color_ != color) {
        color_ = color;
        Q_EMIT changed();
        update();
    }
}

void PixelBox::setRadius(double radius) {
    if (radius_ != radius) {
        radius_ = radius;
        Q_EMIT changed();
        update();
    }
}

QSGNode* PixelBox::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    if (window() == nullptr || size().isEmpty()) {
        delete old;
        return nullptr;
    }
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        return standIn(*window(), old, size(), color_);
    }
    auto* node = dynamic_cast<PixelNode*>(old);
    if (node == nullptr) {
        delete old;
        node = new PixelNode(window());
    }
    node->setLook(size(), radius_, color_);
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace kestrovan
