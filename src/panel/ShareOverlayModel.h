#pragma once

// What the share overlay shows and does: the rendered card as its preview,
// Copy (the PNG bytes and the picture on the clipboard), Share (the picker
// for the card file) and Back. Made by PanelState::openShare for one overlay.

#include "panel/Sharer.h"
#include "viewdata/ShareCard.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtQuick/QQuickPaintedItem>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

class PanelState;
class PanelStyle;

class ShareOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool canCopy READ canCopy CONSTANT)
    Q_PROPERTY(bool canShare READ canShare CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(bool still READ still CONSTANT)
    Q_PROPERTY(QObject* picker READ picker CONSTANT)

public:
    ShareOverlayModel(PanelState* panel, ShareCard card, std::optional<std::string> png,
                      std::optional<std::filesystem::path> file, std::shared_ptr<SharePicker> picker, bool still);

    const ShareCard& card() const { return card_; }
    const std::optional<std::string>& png() const { return png_; }
    // The preview decoded from the PNG; null without one.
    const QImage& preview() const { return preview_; }
    const Sharer& sharer() const { return sharer_; }
    bool canCopy() const { return png_.has_value(); }
    bool canShare() const { return sharer_.file().has_value(); }
    bool copied() const { return copied_; }
    bool still() const { return still_; }
    // The menu picker when the desktop's is in use, for the overlay's menu.
    QObject* picker() const { return menuPicker_; }

    // Closes the overlay when the panel state still exists.
    Q_INVOKABLE void back();
    // The PNG bytes (image/png) and the picture on the clipboard.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void share();
    // The Share button is (or no longer is) in a window.
    Q_INVOKABLE void setAnchored(bool anchored) { sharer_.setAnchored(anchored && !still_); }

Q_SIGNALS:
    void copiedChanged();

private:
    QPointer<PanelState> panel_;
    ShareCard card_;
    std::optional<std::string> png_;
    QImage preview_;
    Sharer sharer_;
    QObject* menuPicker_ = nullptr;
    bool still_ = false;
    bool copied_ = false;
};

// `card` shrunk (or grown) to `pixels` by averaging the area each pixel
// covers, so no pixel of the card is dropped.
QImage cardPreview(const QImage& card, QSize pixels);

// The card's preview: the picture stretched over the item, or a plain
// background box without one, in a rounded frame with a 1-wide line. It is
// painted at the device pixels the item covers (the panel's scale times the
// screen's), the card shrunk to them by area averaging, so it is as sharp at
// every text size as at 100 %.
class CardPreviewItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit CardPreviewItem(QQuickItem* parent = nullptr);
    QObject* source() const { return source_; }
    void setSource(QObject* source);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();

protected:
    void geometryChange(const QRectF& now, const QRectF& before) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    // The picture's size follows the device pixels the item covers: its
    // size, the scale it is drawn at in the scene and the window's ratio.
    void resizeTexture();

    QPointer<ShareOverlayModel> source_;
    PanelStyle* style_;
    // The card at the size last painted.
    QImage shown_;
};

}  // namespace kestrovan
