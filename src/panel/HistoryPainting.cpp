/*
 * Draws the decision tree of a run, both as a standalone image and as a scrolling Quick item.
 * paintDecisionTree does the drawing in canvas points, shifted left by the scroll offset, and
 * skips what lies outside the visible strip. Its order is its layering: path lines, then links,
 * then nodes on top. Font sizes are in points, so measuring and painting both use 72-dpi images,
 * where a point equals a pixel; without that, labels fitted by nodeLabel would not match their
 * boxes.
 */
#include "panel/HistoryPainting.h"

#include "panel/HistoryTabView.h"
#include "panel/PanelStyle.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

namespace tree = DecisionTreeLayout;

// 72 dots per inch: one point is one pixel.
constexpr int dotsPerMeter = 2835;

// A column is 64 wide, so 32 is its middle: column 2 has its centre at x = 160.
QPointF nodeCentre(TreeLayout::NodeRef ref) {
    return {tree::columnWidth * static_cast<double>(ref.column) + 32,
            tree::rowPitch * static_cast<double>(ref.node) + 24};
}

// Same x as the centre but 8 lower, at the lower edge, where the links start and end.
QPointF nodeBottom(TreeLayout::NodeRef ref) {
    return {tree::columnWidth * static_cast<double>(ref.column) + 32,
            tree::rowPitch * static_cast<double>(ref.node) + 32};
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

// Panel roles and spirits have their own palette entries; whatever else the variant holds is drawn
// in the class pink.
QColor historyColor(const HistoryColor& color) {
    if (const auto* role = std::get_if<PanelColor>(&color)) {
        return PanelStyle::color(*role);
    }
    if (const auto* spirit = std::get_if<SpiritID>(&color)) {
        return PanelStyle::color(*spirit);
    }
    const PanelRgb pink = HistoryColors::classPink;
    return QColor(pink.r, pink.g, pink.b);
}

QFont fontAt(QFont font, double points) {
    // Qt rejects point sizes of zero or less, so the size is held at 0.5 or above.
    font.setPointSizeF(std::max(points, 0.5));
    return font;
}

// At least 1 x 1, because a painter cannot open an empty image. 2835 dots a metre times 0.0254 is
// about 72 an inch. The fill is needed as a new QImage starts with undefined pixels.
QImage paintImage(int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    return image;
}

double pointWidth(const QFont& font, const QString& text) {
    // The metrics follow the device's resolution, so the text is measured against the same 72 dpi
    // it is painted at. One pixel is enough and is made only once.
    static const QImage device = paintImage(1, 1);
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

NodeLabel nodeLabel(std::string_view name) {
    NodeLabel label{QString::fromStdString(DecisionTreeLayout::label(name)), fontAt(PanelStyle::text(13), 10.5)};
    const double width = pointWidth(label.font, label.text);
    if (width > nodeLabelRoom) {
        // Narrowed, not cut: the face's letters are set closer in steps of a
        // hundredth until the label fits.
        int stretch = static_cast<int>(std::floor(100 * nodeLabelRoom / width));
        label.font.setStretch(stretch);
        // The first guess is proportional: a width of 60 in a room of 50 gives 83. Real glyph
        // widths need not shrink exactly in step, so it is measured again and lowered one by one.
        // It stops at 50, where a very long label may still be too wide and is cut by the clip
        // around the node.
        while (stretch > 50 && pointWidth(label.font, label.text) > nodeLabelRoom) {
            label.font.setStretch(--stretch);
        }
    }
    return label;
}

void paintDecisionTree(QPainter& painter, const TreeLayout& layout, double left, double width, const Locale& locale) {
    const auto columnCount = static_cast<std::int64_t>(layout.columns.size());
    // Written as a negated comparison so that a NaN width is turned away too.
    if (columnCount == 0 || !(width > 0)) {
        return;
    }
    const double right = left + width;
    // Columns whose 64-wide slot reaches into [left, right).
    const auto first =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(left / tree::columnWidth)) - 1, 0, columnCount);
    // One spare column on each side, then clamped to the columns there are; last is exclusive.
    // With left 100 and right 300, first is 1 - 1 = 0 and last is 5 + 1 = 6, so columns 0 to 5 are
    // drawn.
    const auto last =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(right / tree::columnWidth)) + 1, 0, columnCount);
    // An overlap test rather than a test of the end points: a line from x = 32 to x = 480 crosses
    // a strip from 100 to 300 and must be drawn though both ends lie outside.
    const auto reaches = [&](double a, double b) { return std::max(a, b) >= left && std::min(a, b) <= right; };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on everything is in canvas coordinates; left is not to be subtracted again.
    painter.translate(-left, 0);

    // The path through the picks.
    QPen pathPen(withAlpha(Qt::white, 0.35), 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(pathPen);
    painter.setBrush(Qt::NoBrush);
    // Starts at 1 because each step joins a pick to the one before it; fewer than two picks draw
    // no line.
    for (std::size_t i = 1; i < layout.path.size(); ++i) {
        const QPointF from = nodeCentre(layout.path[i - 1]);
        const QPointF to = nodeCentre(layout.path[i]);
        if (reaches(from.x(), to.x())) {
            painter.drawLine(from, to);
        }
    }

    // Links from each evolution back to its upgrades, sagging below the nodes.
    QPen linkPen(withAlpha(PanelStyle::yellow(), 0.45), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths; at width 1 this is 3 points drawn, 3 left out.
    linkPen.setDashPattern({3, 3});
    painter.setPen(linkPen);
    // This is the height of the control points, not of the curve. With both ends at the same
    // height the lowest point lies three quarters of the way down: ends at 120 and a sag of 140
    // would reach 135.
    const double sag = tree::canvasHeight + 2;
    for (const auto& link : layout.links) {
        const QPointF from = nodeBottom(link.to);
        const QPointF to = nodeBottom(link.from);
        if (!reaches(from.x(), to.x())) {
            continue;
        }
        QPainterPath curve(from);
        curve.cubicTo(QPointF(from.x(), sag), QPointF(to.x(), sag), to);
        painter.drawPath(curve);
    }

    const QFont headingFont = fontAt(PanelStyle::pixel(6), 6);
    for (auto c = first; c < last; ++c) {
        const auto& column = layout.columns[static_cast<std::size_t>(c)];
        const double x = tree::columnWidth * static_cast<double>(c);
        painter.setFont(headingFont);
        painter.setPen(PanelStyle::ink3());
        painter.drawText(QRectF(x, 0, tree::columnWidth, 12), Qt::AlignCenter,
                         QString::fromStdString(tree::heading(column, locale)));
        for (std::size_t n = 0; n < column.nodes.size(); ++n) {
            // Longer offers (an edited save) would fall below the canvas.
            if (!tree::isShown({static_cast<std::size_t>(c), n})) {
                break;
            }
            const auto& node = column.nodes[n];
            const Rect place = tree::nodeBox({static_cast<std::size_t>(c), n});
            const QRectF box(place.x, place.y, place.width, place.height);
            const QColor colour = historyColor(HistoryColors::color(node.choice));
            // A picked node is filled with its choice's colour and lettered in the ground colour;
            // the others keep the cell fill and a faint outline.
            painter.setPen(QPen(node.picked ? colour : PanelStyle::gap(), 1));
            painter.setBrush(node.picked ? colour : PanelStyle::cell());
            painter.drawRoundedRect(box, 4, 4);
            // The clip keeps any glyph overhang in the node.
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            const NodeLabel label = nodeLabel(tree::name(node.choice));
            painter.setFont(label.font);
            painter.setPen(node.picked ? PanelStyle::bg() : PanelStyle::ink3());
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label.text);
            painter.restore();
        }
    }
    painter.restore();
}

QImage decisionTreeImage(const TreeLayout& layout, double scale, const Locale& locale) {
    const Size size = tree::canvasSize(layout);
    // Rounded up so a fractional size loses no edge: 301 points at scale 1.5 give 452 pixels. The
    // resolution stays at 72 dpi, and the painter's scale enlarges text and shapes alike.
    QImage image =
        paintImage(static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale)));
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintDecisionTree(painter, layout, 0, size.width, locale);
    return image;
}

DecisionTreeItem::DecisionTreeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
    setAntialiasing(true);
}

// An equal layout is dropped, so a source that signals changes elsewhere causes no repaint here.
void DecisionTreeItem::setLayout(const TreeLayout& layout) {
    if (layout == layout_) {
        return;
    }
    layout_ = layout;
    Q_EMIT layoutChanged();
    update();
}

void DecisionTreeItem::setOffset(double offset) {
    if (offset == offset_) {
        return;
    }
    offset_ = offset;
    Q_EMIT offsetChanged();
    update();
}

void DecisionTreeItem::setSource(QObject* source) {
    if (source == source_) {
        return;
    }
    // The old view's signal must be cut, or it would go on overwriting the layout of the new
    // source.
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (auto* view = qobject_cast<HistoryTabView*>(source)) {
        sourceConnection_ = connect(view, &HistoryTabView::changed, this, [this, view] { setLayout(view->tree()); });
        // The signal only reports later changes, so the present tree is taken over at once. A
        // source of another type, or null, clears the layout below.
        setLayout(view->tree());
    } else {
        setLayout({});
    }
    Q_EMIT sourceChanged();
}

void DecisionTreeItem::paint(QPainter* painter) {
    // Painted on a 72-dpi picture of the item's size, so the texts keep their
    // point sizes whatever device the scene graph paints on.
    const double scale = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image =
        paintImage(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
    {
        // The inner block ends this painter before the image is drawn onto the item.
        QPainter canvas(&image);
        canvas.scale(scale, scale);
        paintDecisionTree(canvas, layout_, offset_, width());
    }
    // The image has scale times the item's pixels and is fitted back into its size: 100 points at
    // a ratio of 1.5 are 150 pixels shown across 100 points.
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

QString DecisionTreeItem::nameAt(double x, double y) const {
    // Adds the offset that painting takes away: x = 10 at offset 128 is canvas x = 138, in column
    // 2. Scrolling is horizontal only, so y is passed as it is.
    const auto node = tree::nodeAt(layout_, {x + offset_, y});
    if (!node) {
        return {};
    }
    return QString::fromStdString(tree::name(layout_.columns[node->column].nodes[node->node].choice));
}

}  // namespace kestrovan
