#pragma once

// Text in the pixel face, drawn at its device size: the face is set at the
// device pixels PanelStyle::facePixels gives for the scale it is drawn at (a
// whole number of its 8-pixel design grid, or a step between one grid and two),
// rasterised unscaled without smoothing into a picture that the scene shows
// texel for device pixel, so every dot of the face is a block of one colour
// whatever the panel's scale. Laid out in points from that size.
//
// One line unless `wrap`; when the line is wider than the item, `fit` first
// steps the face down to the whole grid below, a grid at a time (text of
// `emphasisSize` or more no further than the captions' size), then `elide`
// ends it with "…".

#include <QtQml/qqmlregistration.h>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQuick/QQuickItem>

namespace kestrovan {

class PanelStyle;

class PixelText : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The size in points the design asks for (PanelStyle::pixel).
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY layoutChanged)
    // Points between letters, drawn as whole device pixels (at least one).
    Q_PROPERTY(double letterSpacing READ letterSpacing WRITE setLetterSpacing NOTIFY layoutChanged)
    // Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight; Qt.AlignTop or Qt.AlignVCenter.
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY layoutChanged)
    Q_PROPERTY(int verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY layoutChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY layoutChanged)
    Q_PROPERTY(bool elide READ elide WRITE setElide NOTIFY layoutChanged)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY layoutChanged)
    // The distance of wrapped lines in points, when more than the face's
    // height (rounded to whole device pixels).
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY layoutChanged)
    // The face size in device pixels of the captions of this text's row when
    // the row has stepped them down together because one of its texts did
    // not fit at their own size (0: the captions' size at the scale). A
    // caption is drawn no larger; an emphasised text steps down to it.
    Q_PROPERTY(int rowPixels READ rowPixels WRITE setRowPixels NOTIFY layoutChanged)
    // What is drawn: the face's size in device pixels, the lines shown, each
    // line's left edge in device pixels from the item's, the line height in
    // device pixels, the letter spacing in device pixels, and whether the
    // text was cut short.
    Q_PROPERTY(int pixelSize READ pixelSize NOTIFY shownChanged)
    Q_PROPERTY(QStringList lines READ lines NOTIFY shownChanged)
    Q_PROPERTY(QVariantList lineOffsets READ lineOffsets NOTIFY shownChanged)
    Q_PROPERTY(int linePixels READ linePixels NOTIFY shownChanged)
    Q_PROPERTY(int topPixels READ topPixels NOTIFY shownChanged)
    Q_PROPERTY(int spacingPixels READ spacingPixels NOTIFY shownChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY shownChanged)
    // The width in points of the text on one line at the least size `fit`
    // steps down to: the least room it needs to be shown whole.
    Q_PROPERTY(double smallestWidth READ smallestWidth NOTIFY shownChanged)

public:
    explicit PixelText(QQuickItem* parent = nullptr);
    ~PixelText() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double size() const { return size_; }
    void setSize(double size);
    double letterSpacing() const { return letterSpacing_; }
    void setLetterSpacing(double spacing);
    int horizontalAlignment() const { return horizontal_; }
    void setHorizontalAlignment(int alignment);
    int verticalAlignment() const { return vertical_; }
    void setVerticalAlignment(int alignment);
    bool fit() const { return fit_; }
    void setFit(bool fit);
    bool elide() const { return elide_; }
    void setElide(bool elide);
    bool wrap() const { return wrap_; }
    void setWrap(bool wrap);
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double height);
    int rowPixels() const { return rowPixels_; }
    void setRowPixels(int pixels);

    int pixelSize() const { return pixelSize_; }
    QStringList lines() const { return lines_; }
    QVariantList lineOffsets() const;
    int linePixels() const { return linePixels_; }
    // The first line's top in device pixels below the item's.
    int topPixels() const { return top_; }
    int spacingPixels() const { return spacingPixels_; }
    bool truncated() const { return truncated_; }
    double smallestWidth() const;

    // The face at `pixels` device pixels with `spacing` device pixels between
    // letters, unsmoothed: what this draws with.
    static QFont face(int pixels, int spacing);
    // The width in points of `text` on one line at `size` points and
    // `deviceScale`, no spacing between letters.
    static double naturalWidth(const QString& text, double size, double deviceScale);
    // Device pixels of `text` on one line with the face at `pixels` and
    // `spacing` device pixels between letters.
    static int faceWidth(const QString& text, int pixels, int spacing);

Q_SIGNALS:
    void textChanged();
    void colorChanged();
    void layoutChanged();
    void shownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    class Face;

    void relayout();
    // The device pixels the face is drawn at before `fit` steps it down.
    int ownPixels() const;
    // The captions' face size for this text's row.
    int captionPixels() const;
    // The fewest device pixels `fit` steps the face down to.
    int leastPixels() const;
    // Sets a field of the layout and lays the text out again when it changed.
    template <typename T>
    void change(T& field, T value);

    PanelStyle* style_;
    QString text_;
    QColor color_{Qt::white};
    double size_ = 7;
    double letterSpacing_ = 0;
    int horizontal_ = Qt::AlignLeft;
    int vertical_ = Qt::AlignTop;
    bool fit_ = false;
    bool elide_ = false;
    bool wrap_ = false;
    double lineHeight_ = 0;
    int rowPixels_ = 0;

    bool layingOut_ = false;
    double scale_ = 1;
    int pixelSize_ = 8;
    int spacingPixels_ = 0;
    int linePixels_ = 8;
    int top_ = 0;
    QStringList lines_;
    std::vector<int> offsets_;
    bool truncated_ = false;
    // The picture's width in device pixels: to the last letter's advance.
    int pictureWidth_ = 0;
    bool pictureChanged_ = true;
};

}  // namespace kestrovan
