#include "panel/PixelText.h"

#include "panel/PanelStyle.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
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

double PixelText::naturalWidth(const QString& text, double size, double deviceScale) {
    const double scale = PanelStyle::validScale(deviceScale);
    const QFontMetrics metrics(face(PanelStyle::pixelGrids(size, scale) * static_cast<int>(PanelStyle::pixelGrid), 0));
    return lineWidth(metrics, text, 0) / scale;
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

double PixelText::smallestWidth() const {
    const QFontMetrics metrics(face(leastGrids() * static_cast<int>(PanelStyle::pixelGrid), spacingPixels_));
    return lineWidth(metrics, text_, spacingPixels_) / scale_;
}

int PixelText::leastGrids() const {
    // Emphasised text (a stat value) steps down to the captions' size at the
    // least, never below them.
    const int grids = PanelStyle::pixelGrids(size_, scale_);
    return size_ >= PanelStyle::emphasisSize ? std::min(grids, PanelStyle::pixelGrids(PanelStyle::captionSize, scale_))
                                             : 1;
}

void PixelText::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        relayout();
    }
}

void PixelText::relayout() {
    // Setting the implicit size may resize the item, which asks again.
    if (layingOut_) {
        return;
    }
    layingOut_ = true;
    scale_ = PanelStyle::validScale(PanelStyle::deviceScale());
    spacingPixels_ = letterSpacing_ > 0 ? std::max(1, static_cast<int>(std::lround(letterSpacing_ * scale_))) : 0;
    const int grid = static_cast<int>(PanelStyle::pixelGrid);
    int grids = PanelStyle::pixelGrids(size_, scale_);
    const int least = leastGrids();

    // The natural size (one line at the asked size) is what the item asks for.
    // `metrics` follow the face as `fit` steps it down.
    QFontMetrics metrics(face(grids * grid, spacingPixels_));
    setImplicitWidth(lineWidth(metrics, text_, spacingPixels_) / scale_);

    // The room: the item's width when it has one.
    const int room = width() > 0 ? devicePixels(width(), scale_) : -1;
    const auto tooWide = [&](const QString& line) {
        return room >= 0 && lineWidth(metrics, line, spacingPixels_) > room;
    };
    lines_.clear();
    truncated_ = false;
    if (wrap_ && room >= 0) {
        // Word by word; a word wider than the room has a line of its own.
        const QStringList words = text_.split(QLatin1Char(' '));
        QString line;
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && tooWide(longer)) {
                lines_.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines_.push_back(line);
    } else {
        QString line = text_;
        while (fit_ && grids > least && tooWide(line)) {
            --grids;
            metrics = QFontMetrics(face(grids * grid, spacingPixels_));
        }
        if (elide_ && tooWide(line)) {
            line = metrics.elidedText(line, Qt::ElideRight, room);
            truncated_ = true;
        }
        lines_.push_back(line);
    }
    pixelSize_ = grids * grid;
    linePixels_ = std::max(
        {pixelSize_, metrics.ascent() + metrics.descent(), static_cast<int>(std::lround(lineHeight_ * scale_))});
    setImplicitHeight(linePixels_ * static_cast<double>(lines_.size()) / scale_);

    // Centred lines sit on whole device pixels of the item's height too.
    top_ = 0;
    if ((vertical_ & Qt::AlignVCenter) != 0) {
        top_ = std::max(0, (devicePixels(height(), scale_) - linePixels_ * static_cast<int>(lines_.size())) / 2);
    }
    offsets_.clear();
    pictureWidth_ = 0;
    for (const QString& line : lines_) {
        const int widthOfLine = lineWidth(metrics, line, spacingPixels_);
        int offset = 0;
        if (room >= 0 && (horizontal_ & Qt::AlignHCenter) != 0) {
            offset = std::max(0, (room - widthOfLine) / 2);
        } else if (room >= 0 && (horizontal_ & Qt::AlignRight) != 0) {
            offset = std::max(0, room - widthOfLine);
        }
        offsets_.push_back(offset);
        pictureWidth_ = std::max(pictureWidth_, offset + metrics.horizontalAdvance(line));
    }
    layingOut_ = false;
    pictureChanged_ = true;
    Q_EMIT shownChanged();
    update();
}

QSGNode* PixelText::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    const int heightOfBlock = linePixels_ * static_cast<int>(lines_.size());
    if (pictureWidth_ <= 0 || heightOfBlock <= 0 || window() == nullptr) {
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
        QImage picture(pictureWidth_, heightOfBlock, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const QFont font = face(pixelSize_, spacingPixels_);
        const int ascent = QFontMetrics(font).ascent();
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(color_);
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            painter.drawText(QPoint(offsets_[static_cast<std::size_t>(i)], static_cast<int>(i) * linePixels_ + ascent),
                             lines_[i]);
        }
        painter.end();
        node->setTexture(window()->createTextureFromImage(picture));
        pictureChanged_ = false;
    }
    // Unscaled: one texel to a device pixel.
    node->setRect(QRectF(0, top_ / scale_, pictureWidth_ / scale_, heightOfBlock / scale_));
    node->setSourceRect(QRectF(0, 0, pictureWidth_, heightOfBlock));
    return node;
}

}  // namespace kestrovan
