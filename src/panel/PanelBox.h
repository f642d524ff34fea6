#pragma once

// A filled box with round corners and an optional line inside its edge, drawn
// as one antialiased path straight onto the window at the scale it is shown
// at. Qt Quick's own rectangle, under the software scene graph the panel
// uses, joins its corners from pixmaps of whole pixels: where a corner's
// radius or the box's place falls between device pixels (a screen of 1.4 or
// 1.75 pixels a point), its round ends come out flat, its line broken and a
// dark seam crosses it. The panel's controls are drawn with this instead.

#include <QtQml/qqmlregistration.h>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>

namespace kestrovan {

class PanelBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The corners' radius in points, at most half the shorter side.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    // The line inside the edge: its width in points (0 for none) and colour.
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

public:
    explicit PanelBox(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double radius() const { return radius_; }
    void setRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

Q_SIGNALS:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    template <typename T>
    void change(T& field, const T& value);

    QColor color_{Qt::white};
    double radius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_{Qt::black};
};

// A small filled square with round corners (the attention dot, the level
// pips) drawn on whole device pixels: its top-left corner on the pixel
// nearest where the layout puts it, its side and radius rounded to whole
// pixels, and its corners the four quarters of one smoothed circle, so that
// it is its own mirror image at any scale. Drawn in points, off the window's
// pixel grid or at a ratio other than the window's, the software scene
// graph's rectangle rounds each of its pieces on its own and the corners
// come out unlike each other, or a dark line parts the shape. It may stand
// up to a device pixel beyond its item's edges.
class PixelBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The corners' radius in points.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)

public:
    explicit PixelBox(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double radius() const { return radius_; }
    void setRadius(double radius);

Q_SIGNALS:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QColor color_{Qt::white};
    double radius_ = 0;
};

}  // namespace kestrovan
