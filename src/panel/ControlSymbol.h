#pragma once

// The footer's drawn symbols at the size of an 11 pt bold glyph, centred in
// the item: "play" (a filled triangle pointing right), "pause" (two filled
// bars) and "power" (a ring open at the top with a bar through the gap).

#include <QtQml/qqmlregistration.h>
#include <QtGui/QColor>
#include <QtQuick/QQuickPaintedItem>

namespace kestrovan {

class ControlSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    // The symbol's box edge, in points.
    static constexpr double symbolSize = 11;

    explicit ControlSymbol(QQuickItem* parent = nullptr);
    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void kindChanged();
    void colorChanged();

private:
    QString kind_;
    QColor color_;
};

}  // namespace kestrovan
