#include "panel/PixelText.h"

#include "panel/PanelStyle.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrovan {

namespace {

constexpr int grid = static_cast<int>(PanelStyle::pixelGrid);

// Device pixels of a length in points, the half-pixel of rounding error
// forgiven.
int devicePixels(double points, double scale) {
    return static_cast<int>(std::floor(points * scale + 1e-6));
}

}  // namespace

// The pixel face as a text draws it at `pixels` device pixels with `spacing`
// device pixels between letters. A whole number of grids comes straight from
// the font; a size between whole grids is the one-grid face with each of its
// dots drawn a whole number of device pixels wide and tall: the n-th dot of a
// letter's row or column covers the pixels from n × size ÷ grid to
// (n + 1) × size ÷ grid, rounded down, so the letters keep sharp edges and
// every letter of a kind the same shape.
class PixelText::Face {
public:
    Face(int pixels, int spacing)
        : pixels_(pixels),
          spacing_(spacing),
          whole_(pixels % grid == 0),
          font_(whole_ ? PixelText::face(pixels, spacing) : PixelText::face(grid, 0)),
          metrics_(font_) {}

    int pixels() const { return pixels_; }
    int height() const { return scaled(metrics_.ascent() + metrics_.descent()); }

    // The letters' advances with the spacing after each.
    int advance(const QString& line) const {
        if (whole_) {
            return metrics_.horizontalAdvance(line);
        }
        int sum = 0;
        for (const QString& letter : letters(line)) {
            sum += scaled(metrics_.horizontalAdvance(letter)) + spacing_;
        }
        return sum;
    }

    // The width of one line: no spacing after the last letter.
    int width(const QString& line) const { return line.isEmpty() ? 0 : advance(line) - spacing_; }

    // `line` ended with "…" so that it fits `room`.
    QString elided(const QString& line, int room) const {
        if (whole_) {
            return metrics_.elidedText(line, Qt::ElideRight, room);
        }
        const QString ellipsis(QChar(0x2026));
        QStringList kept = letters(line);
        while (!kept.isEmpty() && width(kept.join(QString()) + ellipsis) > room) {
            kept.removeLast();
        }
        return kept.isEmpty() ? QString() : kept.join(QString()) + ellipsis;
    }

    // Draws `line` with its top-left corner at `at`.
    void draw(QPainter& painter, QPoint at, const QString& line, const QColor& colour) const {
        if (whole_) {
            painter.setFont(font_);
            painter.setPen(colour);
            painter.drawText(at + QPoint(0, metrics_.ascent()), line);
            return;
        }
        const QStringList each = letters(line);
        const int ascent = metrics_.ascent();
        const int rows = metrics_.ascent() + metrics_.descent();
        QImage drawn(advance(line), height(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QImage glyph(grid * 4, rows, QImage::Format_ARGB32_Premultiplied);
        int left = 0;
        for (const QString& letter : each) {
            glyph.fill(Qt::transparent);
            QPainter onGlyph(&glyph);
            onGlyph.setRenderHint(QPainter::TextAntialiasing, false);
            onGlyph.setFont(font_);
            onGlyph.setPen(colour);
            onGlyph.drawText(QPoint(0, ascent), letter);
            onGlyph.end();
            const int dots = std::min(metrics_.horizontalAdvance(letter), glyph.width());
            for (int row = 0; row < rows; ++row) {
                const auto* from = reinterpret_cast<const QRgb*>(glyph.constScanLine(row));
                for (int y = scaled(row); y < scaled(row + 1); ++y) {
                    auto* to = reinterpret_cast<QRgb*>(drawn.scanLine(y));
                    for (int dot = 0; dot < dots; ++dot) {
                        for (int x = scaled(dot); x < scaled(dot + 1); ++x) {
                            to[left + x] = from[dot];
                        }
                    }
                }
            }
            left += scaled(metrics_.horizontalAdvance(letter)) + spacing_;
        }
        painter.drawImage(at, drawn);
    }

private:
    // Pixels of a length in the one-grid face's pixels, at this size.
    int scaled(int facePixels) const { return whole_ ? facePixels : facePixels * pixels_ / grid; }

    // The letters of `line`, a surrogate pair as one.
    static QStringList letters(const QString& line) {
        QStringList each;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
            each.push_back(line.mid(i, length));
            i += length - 1;
        }
        return each;
    }

    int pixels_;
    int spacing_;
    bool whole_;
    QFont font_;
    QFontMetrics metrics_;
};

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
    return Face(PanelStyle::facePixels(size, scale), 0).width(text) / scale;
}

int PixelText::faceWidth(const QString& text, int pixels, int spacing) {
    return Face(std::max(grid, pixels), std::max(0, spacing)).width(text);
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

void PixelText::setRowPixels(int pixels) {
    change(rowPixels_, std::max(0, pixels));
}

QVariantList PixelText::lineOffsets() const {
    QVariantList offsets;
    for (int offset : offsets_) {
        offsets.push_back(offset);
    }
    return offsets;
}

double PixelText::smallestWidth() const {
    return Face(leastPixels(), spacingPixels_).width(text_) / scale_;
}

int PixelText::captionPixels() const {
    const int own = PanelStyle::facePixels(PanelStyle::captionSize, scale_);
    return rowPixels_ > 0 ? std::min(own, std::max(grid, rowPixels_)) : own;
}

int PixelText::ownPixels() const {
    const int pixels = PanelStyle::facePixels(size_, scale_);
    return size_ < PanelStyle::emphasisSize && rowPixels_ > 0 ? std::min(pixels, captionPixels()) : pixels;
}

int PixelText::leastPixels() const {
    // Emphasised text (a stat value) steps down to its row's captions' size
    // at the least, never below them.
    const int pixels = ownPixels();
    return size_ >= PanelStyle::emphasisSize ? std::min(pixels, captionPixels()) : grid;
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
    const int least = leastPixels();

    // The natural size (one line at the asked size) is what the item asks for.
    // `face` follows the size as `fit` steps it down.
    auto face = std::make_unique<Face>(ownPixels(), spacingPixels_);
    setImplicitWidth(face->width(text_) / scale_);

    // The room: the item's width when it has one.
    const int room = width() > 0 ? devicePixels(width(), scale_) : -1;
    const auto tooWide = [&](const QString& line) { return room >= 0 && face->width(line) > room; };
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
        // Down to the whole grid below, or to the least size when that lies
        // between.
        while (fit_ && face->pixels() > least && tooWide(line)) {
            const int pixels = face->pixels();
            const int down = pixels % grid != 0 ? pixels / grid * grid : pixels - grid;
            face = std::make_unique<Face>(std::max(down, least), spacingPixels_);
        }
        if (elide_ && tooWide(line)) {
            line = face->elided(line, room);
            truncated_ = true;
        }
        lines_.push_back(line);
    }
    pixelSize_ = face->pixels();
    linePixels_ = std::max({pixelSize_, face->height(), static_cast<int>(std::lround(lineHeight_ * scale_))});
    setImplicitHeight(linePixels_ * static_cast<double>(lines_.size()) / scale_);

    // Centred lines sit on whole device pixels of the item's height too.
    top_ = 0;
    if ((vertical_ & Qt::AlignVCenter) != 0) {
        top_ = std::max(0, (devicePixels(height(), scale_) - linePixels_ * static_cast<int>(lines_.size())) / 2);
    }
    offsets_.clear();
    pictureWidth_ = 0;
    for (const QString& line : lines_) {
        const int widthOfLine = face->width(line);
        int offset = 0;
        if (room >= 0 && (horizontal_ & Qt::AlignHCenter) != 0) {
            offset = std::max(0, (room - widthOfLine) / 2);
        } else if (room >= 0 && (horizontal_ & Qt::AlignRight) != 0) {
            offset = std::max(0, room - widthOfLine);
        }
        offsets_.push_back(offset);
        pictureWidth_ = std::max(pictureWidth_, offset + face->advance(line));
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
        const Face face(pixelSize_, spacingPixels_);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            face.draw(painter, QPoint(offsets_[static_cast<std::size_t>(i)], static_cast<int>(i) * linePixels_),
                      lines_[i], color_);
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
