/*
 * Backs the share overlay: it decodes the finished PNG once for the preview, puts it on the
 * clipboard, hands sharing to a Sharer and paints the preview at device resolution.
 * CardPreviewItem watches its model through a guarded pointer and keeps a scaled copy of the
 * preview, which it reuses until the source or the pixel size changes. Its texture size is checked
 * on geometry and scale changes and again before each scene graph update.
 */
#include "panel/ShareOverlayModel.h"

#include "panel/PanelState.h"
#include "panel/PanelStyle.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace kestrovan {

// The picker is copied into the sharer, not moved, because its pointer is read again for
// menuPicker_. That stays null for any other kind of picker.
ShareOverlayModel::ShareOverlayModel(PanelState* panel, ShareCard card, std::optional<std::string> png,
                                     std::optional<std::filesystem::path> file, std::shared_ptr<SharePicker> picker,
                                     bool still)
    : panel_(panel),
      card_(std::move(card)),
      png_(std::move(png)),
      sharer_(panel, std::move(file), picker),
      menuPicker_(dynamic_cast<MenuSharePicker*>(picker.get())),
      still_(still) {
    // Bytes that do not decode leave the preview null while canCopy stays true; copy() then offers
    // the bytes alone.
    if (png_) {
        preview_.loadFromData(reinterpret_cast<const uchar*>(png_->data()), static_cast<int>(png_->size()), "PNG");
    }
}

void ShareOverlayModel::back() {
    if (panel_) {
        panel_->closeOverlay();
    }
}

void ShareOverlayModel::copy() {
    if (!png_) {
        return;
    }
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), QByteArray(png_->data(), static_cast<qsizetype>(png_->size())));
    if (!preview_.isNull()) {
        data->setImageData(preview_);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    // The flag is never reset, so the signal comes once however often the user copies.
    if (!copied_) {
        copied_ = true;
        Q_EMIT copiedChanged();
    }
}

void ShareOverlayModel::share() {
    sharer_.share();
}

QImage cardPreview(const QImage& card, QSize pixels) {
    if (card.isNull() || pixels.isEmpty()) {
        return {};
    }
    // Qt's smooth scaling averages every source pixel a target pixel covers
    // when it shrinks; it works on premultiplied 32-bit pixels.
    return card.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CardPreviewItem::CardPreviewItem(QQuickItem* parent) : QQuickPaintedItem(parent), style_(new PanelStyle(this)) {
    connect(style_, &PanelStyle::deviceScaleChanged, this, &CardPreviewItem::resizeTexture);
    resizeTexture();
}

void CardPreviewItem::geometryChange(const QRectF& now, const QRectF& before) {
    // The base class has to see the new geometry too.
    QQuickPaintedItem::geometryChange(now, before);
    resizeTexture();
}

QSGNode* CardPreviewItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    // A scale change on a parent item does not alter this item's geometry, so it is caught here,
    // before the base class paints.
    resizeTexture();
    return QQuickPaintedItem::updatePaintNode(old, data);
}

void CardPreviewItem::resizeTexture() {
    // The painted item multiplies the size asked for by the window's ratio.
    const double scale = PanelStyle::validScale(mapRectToScene(QRectF(0, 0, 1, 1)).width());
    // An item of 400 x 210 at a scale of 1.5 asks for 600 x 315.
    const QSize pixels(static_cast<int>(std::lround(width() * scale)), static_cast<int>(std::lround(height() * scale)));
    // Acting only on a real change keeps update() from scheduling frames without end, since every
    // frame comes through here.
    if (!pixels.isEmpty() && pixels != textureSize()) {
        setTextureSize(pixels);
        update();
    }
}

void CardPreviewItem::setSource(QObject* source) {
    auto* model = qobject_cast<ShareOverlayModel*>(source);
    if (model == source_) {
        return;
    }
    source_ = model;
    // paint() compares sizes only and would go on showing the old card at an unchanged size.
    shown_ = QImage();
    Q_EMIT sourceChanged();
    update();
}

void CardPreviewItem::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(box, 12, 12);
    painter->save();
    painter->setClipPath(frame);
    if (source_ && !source_->preview().isNull()) {
        // The card texel for device pixel: the painter maps the item's points
        // onto the picture's pixels.
        const QRectF device = painter->transform().mapRect(box);
        const QSize pixels(static_cast<int>(std::lround(device.width())),
                           static_cast<int>(std::lround(device.height())));
        if (shown_.size() != pixels) {
            shown_ = cardPreview(source_->preview(), pixels);
        }
        const QTransform points = painter->transform();
        // Without a transform the picture lands pixel for pixel, at a whole position; the rounded
        // clip set earlier still holds.
        painter->setTransform(QTransform());
        painter->drawImage(QPointF(std::round(device.x()), std::round(device.y())), shown_);
        painter->setTransform(points);
    } else {
        painter->fillRect(box, PanelStyle::bg());
    }
    painter->restore();
    painter->setPen(QPen(PanelStyle::line(), 1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards, the 1-wide line stays inside the item, and the radius shrinks by the
    // same half.
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

}  // namespace kestrovan
