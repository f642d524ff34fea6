#include "panel/ShareOverlayModel.h"

#include "panel/PanelState.h"
#include "panel/PanelStyle.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace kestrovan {

ShareOverlayModel::ShareOverlayModel(PanelState* panel, ShareCard card, std::optional<std::string> png,
                                     std::optional<std::filesystem::path> file, std::shared_ptr<SharePicker> picker,
                                     bool still)
    : panel_(panel),
      card_(std::move(card)),
      png_(std::move(png)),
      sharer_(panel, std::move(file), picker),
      menuPicker_(dynamic_cast<MenuSharePicker*>(picker.get())),
      still_(still) {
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
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), QByteArray(png_->data(), static_cast<qsizetype>(png_->size())));
    if (!preview_.isNull()) {
        data->setImageData(preview_);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    if (!copied_) {
        copied_ = true;
        Q_EMIT copiedChanged();
    }
}

void ShareOverlayModel::share() {
    sharer_.share();
}

void CardPreviewItem::setSource(QObject* source) {
    auto* model = qobject_cast<ShareOverlayModel*>(source);
    if (model == source_) {
        return;
    }
    source_ = model;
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
        painter->drawImage(box, source_->preview());
    } else {
        painter->fillRect(box, PanelStyle::bg());
    }
    painter->restore();
    painter->setPen(QPen(PanelStyle::line(), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

}  // namespace kestrovan
