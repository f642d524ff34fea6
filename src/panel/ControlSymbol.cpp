/*
 * Draws a small symbol in a square box centred in the item. The setters signal and schedule a
 * repaint only when the value differs, and paint chooses the shape by the kind string; an empty or
 * unknown kind draws nothing.
 */
#include "panel/ControlSymbol.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

namespace kestrovan {

ControlSymbol::ControlSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ControlSymbol::setKind(const QString& kind) {
    if (kind != kind_) {
        kind_ = kind;
        Q_EMIT kindChanged();
        update();
    }
}

void ControlSymbol::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        Q_EMIT colorChanged();
        update();
    }
}

void ControlSymbol::paint(QPainter* painter) {
    const double s = symbolSize;
    painter->setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the box's corner, so the shapes below use 0 to s: an item 21 wide shifts
    // them by 5.
    painter->translate((width() - s) / 2, (height() - s) / 2);
    if (kind_ == QStringLiteral("play")) {
        QPainterPath triangle;
        triangle.moveTo(1.5, 0.5);
        triangle.lineTo(s - 0.5, s / 2);
        triangle.lineTo(1.5, s - 0.5);
        triangle.closeSubpath();
        painter->fillPath(triangle, color_);
    } else if (kind_ == QStringLiteral("pause")) {
        // Two bars with a clear gap between them.
        const double bar = 3.5;
        // With s at 11 the bars cover 1 to 4.5 and 6.5 to 10, leaving a gap of 2.
        painter->fillRect(QRectF(1, 0.5, bar, s - 1), color_);
        painter->fillRect(QRectF(s - 1 - bar, 0.5, bar, s - 1), color_);
    } else if (kind_ == QStringLiteral("power")) {
        QPen pen(color_, 2.0, Qt::SolidLine, Qt::RoundCap);
        painter->setPen(pen);
        // Qt's angles: sixteenths of a degree, counter-clockwise from three o'clock.
        const QRectF ring(1.5, 1.5, s - 3, s - 3);
        // Sweeps from 125 to 415 degrees, which is 55, so the 70 degrees left open are centred on
        // the top.
        painter->drawArc(ring, 125 * 16, 290 * 16);
        painter->drawLine(QPointF(s / 2, 0.5), QPointF(s / 2, s / 2));
    }
}

}  // namespace kestrovan
