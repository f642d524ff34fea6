/*
 * Gives the panel's QML its interface texts and layout rules, and supplies three items that draw
 * or watch for it. The text and geometry methods hold no state: they turn Qt values into the types
 * the shared rules take, call the rule and convert the result back. The painted items redraw from
 * their own size and properties. The probe follows whichever window its item is in and compares
 * each finding with the last one sent, so that repeats stay silent.
 */
#include "panel/PanelQml.h"

#include "panel/PanelArt.h"
#include "panel/PanelLayout.h"
#include "panel/PanelStyle.h"
#include "text/UIText.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrovan {

QString PanelText::ui(const QString& key) {
    return QString::fromStdString(UIText::text(key.toStdString()));
}

QStringList PanelText::tabLabels() {
    QStringList labels;
    for (auto key :
         {UIText::Key::tabBattle, UIText::Key::tabUpgrades, UIText::Key::tabGear, UIText::Key::tabGrimoire,
          UIText::Key::tabRunes, UIText::Key::tabHistory, UIText::Key::tabSpirits, UIText::Key::tabSettings}) {
        labels.push_back(QString::fromStdString(UIText::text(key)));
    }
    return labels;
}

QList<double> PanelGeometry::tabWidths(const QList<double>& ideal, const QList<bool>& flexible, double available,
                                       double spacing) {
    const auto widths = TabBarLayout::widths(std::vector<double>(ideal.begin(), ideal.end()),
                                             std::vector<bool>(flexible.begin(), flexible.end()), available, spacing);
    return QList<double>(widths.begin(), widths.end());
}

QPointF PanelGeometry::cardCenter(const QRectF& cell, const QSizeF& card, const QRectF& container) {
    // The namespace is spelled out because the bare name would find this member and not the free
    // function.
    const Point center =
        kestrovan::cardCenter({cell.x(), cell.y(), cell.width(), cell.height()}, {card.width(), card.height()},
                              {container.x(), container.y(), container.width(), container.height()});
    return {center.x, center.y};
}

int PanelGeometry::wholeScale(double width, double height, const QSizeF& box) {
    // Clamps before the cast, since converting a double outside int's range is undefined. 460.7
    // gives 460, -3 gives 0, and NaN or infinity gives 0.
    const auto whole = [](double value) {
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0, 1e9)) : 0;
    };
    return PanelArt::wholeScale(whole(width), whole(height), {box.width(), box.height()});
}

double PanelGeometry::fitHeight(double childHeight, double proposedHeight) {
    // A proposal that is not finite counts as no proposal, and a negative child height as 0. The
    // width of 0 is a filler, as only the height is read back.
    return kestrovan::fitHeight(Size{0, std::max(childHeight, 0.0)}, std::nullopt,
                                std::isfinite(proposedHeight) ? std::optional(proposedHeight) : std::nullopt)
        .height;
}

GearSymbol::GearSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void GearSymbol::setColor(const QColor& color) {
    if (color_ != color) {
        color_ = color;
        update();
        Q_EMIT colorChanged();
    }
}

void GearSymbol::setSymbolSize(double size) {
    if (symbolSize_ != size) {
        symbolSize_ = size;
        update();
        Q_EMIT symbolSizeChanged();
    }
}

void GearSymbol::paint(QPainter* painter) {
    const double outer = symbolSize_ / 2;
    const double body = outer * 0.72;
    const double hole = outer * 0.3;
    const QPointF centre(width() / 2, height() / 2);
    QPainterPath gear;
    gear.setFillRule(Qt::OddEvenFill);
    gear.addEllipse(centre, body, body);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath square;
        const double half = outer * 0.22;
        // Each tooth reaches into the body so that the union leaves no gap. At size 11, outer is
        // 5.5 and body 3.96; the tooth runs from -5.5 to -3.355, about 0.6 inside the disc's edge.
        square.addRect(QRectF(-half, -outer, 2 * half, outer - body + half * 0.5));
        QTransform turn;
        // The transform applies its last step to the points first, so the tooth turns about the
        // origin and then moves to the centre.
        turn.translate(centre.x(), centre.y());
        turn.rotate(tooth * 45.0);
        gear = gear.united(turn.map(square));
    }
    QPainterPath centreHole;
    centreHole.addEllipse(centre, hole, hole);
    gear = gear.subtracted(centreHole);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(gear, color_);
}

UpgradeArrow::UpgradeArrow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void UpgradeArrow::paint(QPainter* painter) {
    // An arrow of 5 x 5 cells (a head of three rows over a two-row stem) on
    // the ground, scaled to the item.
    static constexpr const char* cells[] = {"..#..", ".###.", "#####", ".###.", ".###."};
    const double w = width();
    const double h = height();
    painter->fillRect(QRectF(0, 0, w, h), PanelStyle::bg());
    // Leaves at least one unit of ground on every side and keeps the cells square. An item of 12 x
    // 17 gets cells of 2, with left 1 and top 3.5; one 2 wide or less shows ground only.
    const double cell = std::min((w - 2) / 5, (h - 2) / 5);
    if (cell <= 0) {
        return;
    }
    const double left = (w - cell * 5) / 2;
    const double top = (h - cell * 5) / 2;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (cells[y][x] == '#') {
                painter->fillRect(QRectF(left + x * cell, top + y * cell, cell, cell), PanelStyle::upgrade());
            }
        }
    }
}

WindowVisibility::WindowVisibility(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void WindowVisibility::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange) {
        watch(data.window);
    }
    QQuickItem::itemChange(change, data);
}

void WindowVisibility::watch(QQuickWindow* window) {
    // The guarded pointer is null once the old window is destroyed, and then there is nothing to
    // detach from.
    if (window_) {
        window_->removeEventFilter(this);
        QObject::disconnect(window_, nullptr, this, nullptr);
    }
    window_ = window;
    if (!window) {
        // With no window left to ask, false is sent from here, also when nothing was ever
        // reported.
        if (!last_ || *last_) {
            last_ = false;
            Q_EMIT changed(false);
        }
        return;
    }
    window->installEventFilter(this);
    QObject::connect(window, &QWindow::visibleChanged, this, &WindowVisibility::report);
    QObject::connect(window, &QWindow::visibilityChanged, this, &WindowVisibility::report);
    // Once the item has settled in its window.
    QMetaObject::invokeMethod(this, &WindowVisibility::report, Qt::QueuedConnection);
}

bool WindowVisibility::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Expose) {
        // The filter runs before the window handles the event, so the report is queued to read the
        // state afterwards.
        QMetaObject::invokeMethod(this, &WindowVisibility::report, Qt::QueuedConnection);
    }
    return false;
}

void WindowVisibility::report() {
    const bool visible = window_ && window_->isVisible() && window_->isExposed();
    // An empty last_ lets the first report through whatever it says; later ones pass only when the
    // answer flips.
    if (!last_ || *last_ != visible) {
        last_ = visible;
        Q_EMIT changed(visible);
    }
}

}  // namespace kestrovan
