#pragma once

// What the panel's QML reaches in C++ besides its models: the interface
// texts, the layout rules, and three small items (the drawn gear symbol, the
// better-item arrow and the window-visibility probe).

#include <QtQml/qqmlregistration.h>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickPaintedItem>

#include <optional>

namespace kestrovan {

class PanelText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The interface text of a key, unformatted.
    Q_INVOKABLE static QString ui(const QString& key);
    // The texts of the tab bar's tabs, in order.
    Q_INVOKABLE static QStringList tabLabels();
};

class PanelGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QList<double> tabWidths(const QList<double>& ideal, const QList<bool>& flexible,
                                               double available, double spacing);
    Q_INVOKABLE static QPointF cardCenter(const QRectF& cell, const QSizeF& card, const QRectF& container);
    Q_INVOKABLE static int wholeScale(double width, double height, const QSizeF& box);
    // The content height to report: the child's, at most the proposal (none below 0).
    Q_INVOKABLE static double fitHeight(double childHeight, double proposedHeight);
};

// A gear drawn in its colour, centred in the item: 8 teeth around a ring.
class GearSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double symbolSize READ symbolSize WRITE setSymbolSize NOTIFY symbolSizeChanged)

public:
    explicit GearSymbol(QQuickItem* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double symbolSize() const { return symbolSize_; }
    void setSymbolSize(double size);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void symbolSizeChanged();

private:
    QColor color_;
    double symbolSize_ = 11;
};

// The small upward arrow of a better item, in the upgrade colour on the
// panel's ground, filling the item.
class UpgradeArrow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit UpgradeArrow(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// Reports whether its window is shown and exposed: once when it settles in
// a window, then on every change; false when it leaves its window.
class WindowVisibility : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowVisibility(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void changed(bool visible);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void report();

    QPointer<QQuickWindow> window_;
    std::optional<bool> last_;
};

}  // namespace kestrovan
