/*
 * Paints one run's card into a QImage from top to bottom and encodes it as a PNG. A running y
 * passes from block to block: each text line is drawn, reports its height and moves y on, and the
 * path of chips is centred in whatever height remains. Lines that may be too wide are measured
 * first and drawn in a smaller font, with clipping as the last resort. The drawing helpers for
 * text lines and the portrait restore the painter, while those for the chips leave pen, brush and
 * font changed, which is harmless only because the strip comes last.
 */
#include "panel/ShareCardPainter.h"

#include "base/Enum.h"
#include "panel/HistoryPainting.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/HistoryColors.h"
#include "viewdata/HistoryTabModel.h"
#include "viewdata/PanelModel.h"

#include <QtCore/QBuffer>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kestrovan {

namespace {

constexpr double cardWidth = ShareCard::size.width;
constexpr double cardHeight = ShareCard::size.height;
constexpr double sideMargin = 44;
// Kept free at the bottom too: image() takes it off the height left for the path.
constexpr double topMargin = 39;

// A whole number with the locale's grouping ("12,345" in English).
QString grouped(std::int64_t value, const Locale& locale) {
    // Without an identifier the grouping is that of US English.
    const QLocale qt = locale.identifier.empty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                 : QLocale(toQString(locale.identifier));
    return qt.toString(static_cast<qlonglong>(value));
}

// One line of differently coloured pieces.
struct Piece {
    QString text;
    QColor color;
};
using Line = std::vector<Piece>;

// Measures are taken on the card's own picture (72 dots per inch), `device`:
// a face's metrics depend on the device it is drawn on.
double lineWidth(const Line& line, const QFont& font, QPaintDevice* device) {
    // Adds up the pieces one by one just as drawLine advances, so the measured width and the drawn
    // width agree.
    const QFontMetricsF metrics(font, device);
    double width = 0;
    for (const auto& piece : line) {
        width += metrics.horizontalAdvance(piece.text);
    }
    return width;
}

// The font size at which `line` fits `width`, between `points` and
// `points` x `least`.
double fittingSize(const Line& line, const QFont& font, double points, double least, double width,
                   QPaintDevice* device) {
    const double full = lineWidth(line, fontAt(font, points), device);
    // The second test keeps an empty line from dividing by zero.
    if (full <= width || full <= 0) {
        return points;
    }
    return std::max(points * width / full, points * least);
}

// Draws `line` from (x, top) in `font`; gives the line's height. Whatever
// still does not fit `width` is cut off.
double drawLine(QPainter& painter, const Line& line, const QFont& font, double x, double top, double width) {
    const QFontMetricsF metrics(font, painter.device());
    painter.save();
    // Intersecting keeps a clip the caller has already set, which the stats row relies on when it
    // passes the whole card width here.
    painter.setClipRect(QRectF(x, top, width, metrics.height()), Qt::IntersectClip);
    painter.setFont(font);
    double at = x;
    for (const auto& piece : line) {
        painter.setPen(piece.color);
        // drawText takes the baseline, not the top, hence the added ascent.
        painter.drawText(QPointF(at, top + metrics.ascent()), piece.text);
        at += metrics.horizontalAdvance(piece.text);
    }
    painter.restore();
    return metrics.height();
}

// The lines of `text` wrapped at `width` in `font`, between words or, with
// `anywhere`, inside a word too long for a line.
std::vector<QString> wrapped(const QString& text, const QFont& font, double width, bool anywhere,
                             QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    // Plain word wrap lets a word longer than the line stick out past `width`; drawChipLabel
    // depends on that to notice that a size is too large.
    option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<QString> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line has no extent until it is given a width, so this must come before its start and
        // length are read.
        line.setLineWidth(width);
        // The space at a break belongs to the line before it; trimming keeps it from counting in
        // the width and pushing a centred line to the left.
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// A chip's name: centred, at most two lines 6 closer than the face's own
// spacing, shrinking to 0.6 of 27 pt to keep words whole; a name that still
// does not fit is broken inside words and cut with an ellipsis.
void drawChipLabel(QPainter& painter, const QString& name, const QRectF& chip) {
    QPaintDevice* device = painter.device();
    const QFont face = PanelStyle::text(34);
    // Leaves 8 free on either side, and stays positive however narrow the chip is.
    const double room = std::max(chip.width() - 16, 1.0);
    // Counting lines is not enough, since a single unbroken word can still be wider than the room.
    const auto fits = [&](const std::vector<QString>& lines, const QFont& font) {
        const QFontMetricsF metrics(font, device);
        return lines.size() <= 2 && std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
                   return metrics.horizontalAdvance(line) <= room;
               });
    };
    constexpr double largest = 27;
    constexpr double smallest = 27 * 0.6;
    std::vector<QString> lines;
    QFont font;
    bool found = false;
    // Tries 27, 26.5 and so on down to 16.5, the next step of 16 being below the limit of 16.2.
    // The first size that fits ends the loop, so it is the largest of them.
    for (double points = largest; points >= smallest - 0.01 && !found; points -= 0.5) {
        font = fontAt(face, points);
        lines = wrapped(name, font, room, false, device);
        found = fits(lines, font);
    }
    // Only here is 16.2 itself used. Breaks still prefer word boundaries and go inside a word only
    // where it is too long for the line.
    if (!found) {
        font = fontAt(face, smallest);
        lines = wrapped(name, font, room, true, device);
    }
    const QFontMetricsF metrics(font, device);
    if (lines.size() > 2) {
        // The rest of the name goes into the second line, cut with an ellipsis
        // at a character boundary.
        QString rest;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            rest += (i > 1 ? QStringLiteral(" ") : QString()) + lines[i];
        }
        lines.resize(2);
        lines[1] = rest;
    }
    // Text that fits comes back unchanged, so only an overlong line gets the ellipsis.
    for (auto& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, room);
    }
    // With a face 30 high, two lines are 24 apart and take 54 in all, so the first starts 27 above
    // the chip's centre. A single line takes just its own height.
    const double step = metrics.height() - 6;
    const double total = metrics.height() + step * static_cast<double>(lines.size() - 1);
    double top = chip.center().y() - total / 2;
    painter.setFont(font);
    painter.setPen(PanelStyle::bg());
    for (const auto& line : lines) {
        const double width = metrics.horizontalAdvance(line);
        painter.drawText(QPointF(chip.center().x() - width / 2, top + metrics.ascent()), line);
        top += step;
    }
}

QString choiceChipLabel(const Choice& choice) {
    if (const auto* evolution = std::get_if<choice::Evolution>(&choice)) {
        return toQString(GameText::name(evolution->id));
    }
    // Whatever is not an evolution must be an upgrade; std::get throws for any other alternative.
    return toQString(GameText::name(std::get<choice::Upgrade>(choice).id));
}

bool isEvolution(const Choice& choice) {
    // Goes by the category, not by the type held, so an upgrade that PanelModel counts as an
    // evolution gets the ring and star as well.
    return std::holds_alternative<upgrade_category::Evolution>(PanelModel::category(choice));
}

// The name of a source that carried the run in its colour: the panel's own
// pink for a class upgrade here, unlike the lighter pink of its chip.
QColor carriedColor(const ImpactSource& source) {
    if (const auto* upgrade = std::get_if<UpgradeID>(&source)) {
        // PanelModel sorts choices, not bare ids, so the id is wrapped in one for the lookup.
        const auto category = PanelModel::category(Choice(choice::Upgrade{*upgrade}));
        if (std::holds_alternative<upgrade_category::ClassUpgrade>(category)) {
            return PanelStyle::pink();
        }
        if (std::holds_alternative<upgrade_category::Evolution>(category)) {
            return PanelStyle::yellow();
        }
        return PanelStyle::cyan();
    }
    if (std::holds_alternative<EvolutionID>(source)) {
        return PanelStyle::yellow();
    }
    return historyColor(HistoryColors::color(source));
}

void drawPortrait(QPainter& painter, const Portrait& portrait) {
    const QImage image = toQImage(portrait.image);
    // Without a hero picture the glow is left out too.
    if (image.isNull()) {
        return;
    }
    constexpr int scale = 4;
    // The right edge stays 50 from the card's edge and the box grows leftwards: a picture 32 wide
    // becomes 128 and spans 1022 to 1150 on a card 1200 wide.
    const QRectF box(cardWidth - 50 - image.width() * scale, 44, image.width() * scale, image.height() * scale);
    painter.save();
    // With smoothing off, each pixel of the art becomes a sharp 4 x 4 block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box, image);
    const QImage glow = toQImage(portrait.glow);
    if (!glow.isNull()) {
        // The padding counts in art pixels, so it is scaled like the picture to keep the two
        // aligned.
        const double pad = portrait.glowPadding * scale;
        // Plus adds the glow's light to what is already there, so it has to follow the portrait.
        // The restore below keeps this mode and the opacity away from the text drawn later.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setOpacity(0.6);
        painter.drawImage(box.adjusted(-pad, -pad, pad, pad), glow);
    }
    painter.restore();
}

void drawStrip(QPainter& painter, const std::vector<Choice>& path, const QImage& star, double top) {
    const auto count = static_cast<std::int64_t>(path.size());
    const double chip = ShareCard::chipWidth(count);
    double y = top;
    for (const auto& row : ShareCard::rows(count, ShareCard::chipsPerRow)) {
        // The connector spans n - 1 steps of chip plus gap: three chips 200 wide and 20 apart
        // would give 440, a single chip gives 0. It is painted before the row's chips, so they lie
        // on top of it.
        const auto n = static_cast<double>(row.end - row.begin);
        const double centre = y + ShareCard::chipHeight / 2;
        // The connector from the first chip's centre to the last's.
        painter.fillRect(
            QRectF(sideMargin + chip / 2, centre - 3, std::max((chip + ShareCard::chipSpacing) * (n - 1), 0.0), 6),
            QColor(255, 255, 255, 89));
        // Rows are half-open ranges into `path`; subtracting row.begin starts each row again at
        // the left margin.
        for (std::size_t i = row.begin; i < row.end; ++i) {
            const Choice& choice = path[i];
            const QRectF box(sideMargin + static_cast<double>(i - row.begin) * (chip + ShareCard::chipSpacing), y, chip,
                             ShareCard::chipHeight);
            // Set anew for each chip, because the label and the ring of the chip before leave
            // their own pen and brush behind.
            painter.setPen(Qt::NoPen);
            painter.setBrush(historyColor(HistoryColors::color(choice)));
            painter.drawRoundedRect(box, 12, 12);
            drawChipLabel(painter, choiceChipLabel(choice), box);
            if (isEvolution(choice)) {
                QColor ring = PanelStyle::yellow();
                ring.setAlphaF(0.45F);
                // Centred on an outline 5 beyond the chip, the line covers 3 to 7 outside it and
                // leaves a gap of 3.
                painter.setPen(QPen(ring, 4));
                painter.setBrush(Qt::NoBrush);
                // The ring's 4-wide line inside a shape 7 beyond the chip.
                painter.drawRoundedRect(box.adjusted(-5, -5, 5, 5), 12, 12);
                if (!star.isNull()) {
                    const double width = star.width() * 5.0;
                    const double height = star.height() * 5.0;
                    painter.save();
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                    // The star hangs over the chip's top-right corner, 18 past the right edge and
                    // 20 above the top. One 8 pixels wide is drawn 40 wide and starts 22 left of
                    // that edge.
                    painter.drawImage(QRectF(box.right() + 18 - width, box.top() - 20, width, height), star);
                    painter.restore();
                }
            }
        }
        y += ShareCard::chipHeight + ShareCard::rowSpacing;
    }
}

}  // namespace

// The art is held by reference and must outlive the painter; the remap and the locale are its own.
ShareCardPainter::ShareCardPainter(PanelArt& art, ArtRemap remap, Locale locale)
    : art_(art), remap_(std::move(remap)), locale_(std::move(locale)) {}

QImage ShareCardPainter::image(const ShareCard& card) const {
    // Must precede any use of a face: Qt quietly substitutes another family for one it does not
    // know, and all widths would change.
    PanelStyle::registerFonts();
    QImage image = paintImage(static_cast<int>(cardWidth), static_cast<int>(cardHeight));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The glow: an ellipse from the top-left corner, 1.2 of the card's size
    // across, violet at its centre and the background from 0.6 out.
    painter.fillRect(QRectF(0, 0, cardWidth, cardHeight), PanelStyle::bg());
    {
        // On a 1200 x 630 card the radius is 1440, so the violet has faded out 864 along the top
        // edge. The scale below squeezes the 1200 square to 630 high, which brings the same point
        // to about 454 down the left edge.
        QRadialGradient glow(QPointF(0, 0), 1.2 * cardWidth);
        glow.setColorAt(0, QColor::fromRgb(glowViolet));
        glow.setColorAt(0.6, PanelStyle::bg());
        glow.setColorAt(1, PanelStyle::bg());
        painter.save();
        painter.scale(1, cardHeight / cardWidth);
        painter.fillRect(QRectF(0, 0, cardWidth, cardWidth), glow);
        painter.restore();
    }

    // Painted before the text, so a long line lies over the hero and not under it.
    drawPortrait(painter, art_.portrait(std::string(rawValue(card.heroClass)), remap_));

    const auto text = [&](std::string_view key, auto... arguments) {
        return toQString(UIText::text(key, textArguments(arguments...), locale_));
    };
    using Key = std::string_view;
    namespace key = UIText::Key;
    double y = topMargin;

    // Brand and run.
    const Line brand{{toQString(UIText::text(key::shareBrand)).toUpper(), PanelStyle::cyan()},
                     {QStringLiteral("  ") + text(key::historyRun, TextArgument::count(card.runNumber)).toUpper() +
                          QStringLiteral(" \u00b7 ") + text(key::shareLevel, TextArgument::count(card.level)).toUpper(),
                      PanelStyle::ink3()}};
    // The brand and the carried-by line may use this full width. The headline and stats stop at
    // textWidth, at x = 930, which a portrait ending at 1150 clears while its art is at most 55
    // pixels wide.
    const double contentWidth = cardWidth - 2 * sideMargin;
    y += drawLine(painter, brand, fontAt(PanelStyle::pixel(25), 25), sideMargin, y, contentWidth);

    // The headline, shrinking to half its size before it is cut.
    y += 33;
    const Line headline{{text(key::shareHeadline, TextArgument::text(GameText::name(card.heroClass)),
                              TextArgument::count(card.maxStage)),
                         PanelStyle::ink()}};
    const QFont pixel = PanelStyle::pixel(42);
    const double headlineSize = fittingSize(headline, pixel, 42, 0.5, textWidth, &image);
    y += drawLine(painter, headline, fontAt(pixel, headlineSize), sideMargin, y, textWidth);
    y += 17;

    // The stats, 39 apart, shrinking to 0.6 of their size together.
    const auto stat = [&](const QString& value, Key label) {
        return Line{{value, PanelStyle::ink()},
                    {QStringLiteral(" ") + toQString(UIText::text(label)), PanelStyle::ink2()}};
    };
    // The label follows the count, with the singular for exactly 1, so 0 takes the plural.
    const std::vector<Line> stats{
        stat(toQString(card.focus), key::shareFocus),
        stat(grouped(card.bosses, locale_), card.bosses == 1 ? key::shareBoss : key::shareBosses),
        stat(grouped(card.kills, locale_), card.kills == 1 ? key::shareBug : key::shareBugs),
        stat(QStringLiteral("+") + grouped(card.runes, locale_), card.runes == 1 ? key::shareRune : key::shareRunes),
    };
    const QFont textFace = PanelStyle::text(50);
    // Used for measuring only; the stats are drawn one at a time to put the gaps between them.
    Line statsRow;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        statsRow.insert(statsRow.end(), stats[i].begin(), stats[i].end());
    }
    // The gaps are part of the row and shrink with it.
    const double gapsAtFull = 39 * static_cast<double>(stats.size() - 1);
    const double fullWidth = lineWidth(statsRow, fontAt(textFace, 40), &image) + gapsAtFull;
    // A row of 1000 at full size gets 40 x 886 / 1000 = 35.4 points and gaps of 34.6, which
    // together fill 886. From about 1477 on, the size stays at 24 and the clip below cuts the
    // rest.
    const double statsSize = fullWidth <= textWidth ? 40 : std::max(40 * textWidth / fullWidth, 40 * 0.6);
    {
        const QFont font = fontAt(textFace, statsSize);
        const double gap = 39 * statsSize / 40;
        double x = sideMargin;
        double height = 0;
        painter.save();
        // One clip for the whole row: the single stats are drawn with the card's width as their
        // limit, so only this one ends them at textWidth.
        painter.setClipRect(QRectF(sideMargin, y, textWidth, cardHeight), Qt::IntersectClip);
        for (const auto& line : stats) {
            height = drawLine(painter, line, font, x, y, cardWidth);
            x += lineWidth(line, font, &image) + gap;
        }
        painter.restore();
        // All stats share one font, so the height of the last one stands for the row.
        y += height;
    }

    // The sources that carried the run.
    if (!card.top.empty()) {
        y += 22;
        Line carried{{toQString(UIText::text(key::shareCarriedBy)) + QStringLiteral(" "), PanelStyle::ink()}};
        for (std::size_t i = 0; i < card.top.size(); ++i) {
            const auto& top = card.top[i];
            if (i > 0) {
                carried.push_back({QStringLiteral(" ") + toQString(UIText::text(key::shareAnd)) + QStringLiteral(" "),
                                   PanelStyle::ink()});
            }
            carried.push_back({toQString(top.name), carriedColor(top.source)});
            carried.push_back({QStringLiteral(" ") + toQString(HistoryTabModel::wholePercent(top.share, locale_)),
                               PanelStyle::ink()});
        }
        // This line is not shrunk; what runs past the content width is clipped.
        y += drawLine(painter, carried, fontAt(textFace, 37.5), sideMargin, y, contentWidth);
    }

    // The path, centred in the height left.
    const auto picks = static_cast<std::int64_t>(card.path.size());
    // Has to agree with the rows and spacing that drawStrip lays out, or the path sits off centre.
    const double strip = ShareCard::stripHeight(picks);
    const double room = cardHeight - topMargin - y;
    // With y at 330 and a strip 100 high, 261 is left on a 630 card and the strip starts 80.5
    // lower. A strip taller than the room starts right at y and runs on downwards.
    const double stripTop = y + std::max((room - strip) / 2, 0.0);
    drawStrip(painter, card.path, toQImage(art_.star()), stripTop);
    // Painting must be finished before the picture is handed out.
    painter.end();
    return image;
}

std::optional<std::string> ShareCardPainter::png(const ShareCard& card) {
    // The background covers the whole card, so dropping the alpha channel loses nothing. A picture
    // that could not be allocated is still null here and gives no PNG.
    const QImage picture = image(card).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    // PNG data contains zero bytes, so the length is passed explicitly.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

PanelState::ShareCardWriter shareCardWriter(std::filesystem::path folder) {
    // The callback owns its folder and can be called repeatedly. Each call builds a new painter,
    // whose default locale is read at that moment, so a changed language shows on the next card.
    return [folder = std::move(folder)](const RunRecord& record, PanelArt& art, const ArtRemap& remap) {
        ShareCardPainter painter(art, remap);
        return ShareCard(record).image(painter, folder);
    };
}

}  // namespace kestrovan
