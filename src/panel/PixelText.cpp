#include "panel/PixelText.h"

#include "panel/PanelStyle.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// Device pixels of a length in points, the half-pixel of rounding error
// forgiven.
int devicePixels(double points, double scale) {
    return static_cast<int>(std::floor(points * scale + 1e-6));
}

// The width in device pixels of one line: the letters' advances with the
// spacing between them (none after the last).
int lineWidth(const QFontMetrics& metrics, const QString& line, int spacing) {
    if (line.isEmpty()) {
        return 0;
    }
    return metrics.horizontalAdvance(line) - spacing;
}

}  // namespace

PixelText::PixelText(QQuickItem* parent) : QQuickItem(parent), style_(new PanelStyle(this)) {
    setFlag(ItemHasContents, true);
    connect(style_, &PanelStyle::deviceScaleChanged, this, &PixelText::relayout);
    relayout();
}

PixelText::~PixelText() = default;

template <typename T>
void PixelText::change(T& field, T value) {
    if (field == value) {
        return;
    }
    field = value;
    Q_EMIT layoutChanged();
    relayout();
}

QFont PixelText::face(int pixels, int spacing) {
    QFont font = PanelStyle::pixel(pixels);
    font.setPixelSize(pixels);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return font;
}

double PixelText::naturalWidth(const QString& text, double size, double deviceScale, double letterSpacing) {
    const double scale = PanelStyle::validScale(deviceScale);
    const int spacing = letterSpacing > 0 ? std::max(1, static_cast<int>(std::lround(letterSpacing * scale))) : 0;
    const QFontMetrics metrics(
        face(PanelStyle::pixelGrids(size, scale) * static_cast<int>(PanelStyle::pixelGrid), spacing));
    return lineWidth(metrics, text, spacing) / scale;
}

double PixelText::naturalHeight(double size, double deviceScale) {
    const double scale = PanelStyle::validScale(deviceScale);
    return PanelStyle::pixelGrids(size, scale) * PanelStyle::pixelGrid / scale;
}

void PixelText::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Q_EMIT textChanged();
    relayout();
}

void PixelText::setColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    Q_EMIT colorChanged();
    pictureChanged_ = true;
    update();
}

void PixelText::setSize(double size) {
    change(size_, size);
}

void PixelText::setLetterSpacing(double spacing) {
    change(letterSpacing_, spacing);
}

void PixelText::setHorizontalAlignment(int alignment) {
    change(horizontal_, alignment);
}

void PixelText::setVerticalAlignment(int alignment) {
    change(vertical_, alignment);
}

void PixelText::setFit(bool fit) {
    change(fit_, fit);
}

void PixelText::setElide(bool elide) {
    change(elide_, elide);
}

void PixelText::setWrap(bool wrap) {
    change(wrap_, wrap);
}

void PixelText::setLineHeight(double height) {
    change(lineHeight_, height);
}

QVariantList PixelText::lineOffsets() const {
    QVariantList offsets;
    for (int offset : offsets_) {
        offsets.push_back(offset);
    }
    return offsets;
}

void PixelText::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        relayout();
    }
}

void PixelText::relayout() {
    static thread_local bool busy = false;
    if (busy) {
        return;
    }
    busy = true;
    scale_ = PanelStyle::validScale(PanelStyle::deviceScale());
    spacingPixels_ = letterSpacing_ > 0 ? std::max(1, static_cast<int>(std::lround(letterSpacing_ * scale_))) : 0;
    const int grid = static_cast<int>(PanelStyle::pixelGrid);
    int grids = PanelStyle::pixelGrids(size_, scale_);
    // Emphasised text (a stat value) steps down to the captions' size at the
    // least, never below them.
    const int least = size_ >= PanelStyle::emphasisSize
                          ? std::min(grids, PanelStyle::pixelGrids(PanelStyle::captionSize, scale_))
                          : 1;

    // The natural size (one line at the asked size) is what the item asks for.
    const QFontMetrics natural(face(grids * grid, spacingPixels_));
    setImplicitWidth(lineWidth(natural, text_, spacingPixels_) / scale_);
    smallestWidth_ = lineWidth(QFontMetrics(face(least * grid, spacingPixels_)), text_, spacingPixels_) / scale_;

    // The room: the item's width when it has one.
    const int room = width() > 0 ? devicePixels(width(), scale_) : -1;
    const auto tooWide = [&](int pixels, const QString& line) {
        return room >= 0 && lineWidth(QFontMetrics(face(pixels, spacingPixels_)), line, spacingPixels_) > room;
    };
    lines_.clear();
    truncated_ = false;
    if (wrap_ && room >= 0) {
        // Word by word; a word wider than the room has a line of its own.
        const QStringList words = text_.split(QLatin1Char(' '));
        QString line;
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && tooWide(grids * grid, longer)) {
                lines_.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines_.push_back(line);
    } else {
        QString line = text_;
        while (fit_ && grids > least && tooWide(grids * grid, line)) {
            --grids;
        }
        if (elide_ && tooWide(grids * grid, line)) {
            line = QFontMetrics(face(grids * grid, spacingPixels_)).elidedText(line, Qt::ElideRight, room);
            truncated_ = true;
        }
        lines_.push_back(line);
    }
    pixelSize_ = grids * grid;
    const QFont font = face(pixelSize_, spacingPixels_);
    const QFontMetrics metrics(font);
    linePixels_ = std::max(
        {pixelSize_, metrics.ascent() + metrics.descent(), static_cast<int>(std::lround(lineHeight_ * scale_))});
    setImplicitHeight(linePixels_ * static_cast<double>(lines_.size()) / scale_);

    // Centred lines sit on whole device pixels of the item's height too.
    top_ = 0;
    if ((vertical_ & Qt::AlignVCenter) != 0) {
        top_ = std::max(0, (devicePixels(height(), scale_) - linePixels_ * static_cast<int>(lines_.size())) / 2);
    }
    offsets_.clear();
    for (const QString& line : lines_) {
        const int widthOfLine = lineWidth(metrics, line, spacingPixels_);
        int offset = 0;
        if (room >= 0 && (horizontal_ & Qt::AlignHCenter) != 0) {
            offset = std::max(0, (room - widthOfLine) / 2);
        } else if (room >= 0 && (horizontal_ & Qt::AlignRight) != 0) {
            offset = std::max(0, room - widthOfLine);
        }
        offsets_.push_back(offset);
    }
    busy = false;
    pictureChanged_ = true;
    Q_EMIT shownChanged();
    update();
}

QSGNode* PixelText::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    const int heightOfBlock = linePixels_ * static_cast<int>(lines_.size());
    int right = 0;
    const QFont font = face(pixelSize_, spacingPixels_);
    const QFontMetrics metrics(font);
    const qsizetype count = std::min(lines_.size(), static_cast<qsizetype>(offsets_.size()));
    for (qsizetype i = 0; i < count; ++i) {
        right = std::max(right, offsets_[static_cast<std::size_t>(i)] + metrics.horizontalAdvance(lines_[i]));
    }
    if (right <= 0 || heightOfBlock <= 0 || window() == nullptr) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setFiltering(QSGTexture::Nearest);
        node->setOwnsTexture(true);
        pictureChanged_ = true;
    }
    if (pictureChanged_) {
        picture_ = QImage(right, heightOfBlock, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(color_);
        for (qsizetype i = 0; i < count; ++i) {
            painter.drawText(
                QPoint(offsets_[static_cast<std::size_t>(i)], static_cast<int>(i) * linePixels_ + metrics.ascent()),
                lines_[i]);
        }
        painter.end();
        node->setTexture(window()->createTextureFromImage(picture_));
        pictureChanged_ = false;
    }
    // Unscaled: one texel to a device pixel.
    node->setRect(QRectF(0, top_ / scale_, right / scale_, heightOfBlock / scale_));
    node->setSourceRect(QRectF(0, 0, right, heightOfBlock));
    return node;
}

}  // namespace kestrovan
