#pragma once

// A run's history drawn with QPainter: the colours of its choices and
// sources, and the decision tree (columns of offers, the path through the
// picks, the links from evolutions to their upgrades). Painting needs no
// window; the History tab shows the tree through DecisionTreeItem.

#include "text/Locale.h"
#include "viewdata/DecisionTreeLayout.h"
#include "viewdata/HistoryColors.h"

#include <QtQml/qqmlregistration.h>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickPaintedItem>

#include <memory>
#include <string_view>

namespace kestrovan {

QColor historyColor(const HistoryColor& color);

// `font` resized to `points` on a paint device of 72 dots per inch, where one
// point is one pixel (the pictures painted here are made that way).
QFont fontAt(QFont font, double points);
// An image of `width` x `height` pixels at 72 dots per inch, transparent.
QImage paintImage(int width, int height);
// The width in points of `text` in `font` on a 72-dpi picture.
double pointWidth(const QFont& font, const QString& text);

// A node's label as the tree draws it: the name cut to 11 characters, in the
// text face at 10.5 pt, narrowed where it is wider than the node's inside
// (`nodeLabelRoom` points) so that it is shown whole.
struct NodeLabel {
    QString text;
    QFont font;
};
inline constexpr double nodeLabelRoom = 52;
NodeLabel nodeLabel(std::string_view name);

// Paints the canvas of `layout` from canvas x `left` over `width` points at
// the painter's origin: only the columns, path segments and links that reach
// into that window, so a tree of thousands of decisions costs what fits.
void paintDecisionTree(QPainter& painter, const TreeLayout& layout, double left, double width,
                       const Locale& locale = Locale::current());

// The whole canvas (64 per column plus 8, by 88) at `scale` pixels a point.
QImage decisionTreeImage(const TreeLayout& layout, double scale = 1, const Locale& locale = Locale::current());

// The tree in a QML scene: the item is as wide as its view and paints the
// part of the canvas from `offset`; `canvasWidth` is the canvas's whole width
// for a scroll view around it.
class DecisionTreeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(double canvasWidth READ canvasWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY layoutChanged)
    // A HistoryTabView whose tree this item shows.
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit DecisionTreeItem(QQuickItem* parent = nullptr);

    // Repaints only when the layout differs from the one shown.
    void setLayout(const TreeLayout& layout);
    const TreeLayout& layout() const { return layout_; }
    double offset() const { return offset_; }
    void setOffset(double offset);
    double canvasWidth() const { return DecisionTreeLayout::canvasSize(layout_).width; }
    bool empty() const { return layout_.columns.empty(); }

    QObject* source() const { return source_; }
    void setSource(QObject* source);

    void paint(QPainter* painter) override;

    // The whole name of the node at a point of the item (its labels are cut
    // to fit their boxes); empty between nodes.
    Q_INVOKABLE QString nameAt(double x, double y) const;

Q_SIGNALS:
    void sourceChanged();
    void offsetChanged();
    void layoutChanged();

private:
    TreeLayout layout_;
    double offset_ = 0;
    QObject* source_ = nullptr;
    QMetaObject::Connection sourceConnection_;
};

}  // namespace kestrovan
