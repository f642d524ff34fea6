#pragma once

// The check of the pixel face as drawn, for the scenes grabbed with
// PanelScenes::grabLabels: every text in the face is the face rendered
// unscaled at a whole number of its 8-pixel grid (each dot a square block
// of one colour) or at a step between one grid and two
// (each dot a block of whole pixels), whole (not cut by its place or
// shortened).

#include "panel/PanelScenes.h"
#include "panel/PanelStyle.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrovan::testing {

using Pixels = std::set<std::pair<int, int>>;

// The pixels set in `image`, moved so their bounding box starts at 0, 0.
inline Pixels normalised(const Pixels& pixels) {
    if (pixels.empty()) {
        return pixels;
    }
    int left = pixels.begin()->first;
    int top = pixels.begin()->second;
    for (const auto& [x, y] : pixels) {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    Pixels moved;
    for (const auto& [x, y] : pixels) {
        moved.insert({x - left, y - top});
    }
    return moved;
}

// The face's dots for `lines` at a size between whole grids: the one-grid
// face's dots, the n-th of each letter's row or column spanning the device
// pixels from n × size / grid to (n + 1) × size / grid (rounded down).
inline Pixels steppedReference(const QStringList& lines, const std::vector<int>& offsets, int pixelSize, int spacing,
                               int linePixels) {
    const int grid = static_cast<int>(PanelStyle::pixelGrid);
    QFont font = PanelStyle::pixel(grid);
    font.setPixelSize(grid);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const auto step = [&](int dot) { return dot * pixelSize / grid; };
    Pixels dots;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int offset = static_cast<std::size_t>(i) < offsets.size() ? offsets[static_cast<std::size_t>(i)] : 0;
        const QString& line = lines[i];
        QImage image(grid * static_cast<int>(line.size()) + grid, metrics.height() + grid, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(0, metrics.ascent()), line);
        painter.end();
        // The face is monospaced: letter k of the line starts k grids in.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                    continue;
                }
                const int letter = x / grid;
                const int left = offset + letter * (pixelSize + spacing);
                for (int dy = step(y); dy < step(y + 1); ++dy) {
                    for (int dx = step(x % grid); dx < step(x % grid + 1); ++dx) {
                        dots.insert({left + dx, static_cast<int>(i) * linePixels + dy});
                    }
                }
            }
        }
    }
    return dots;
}

// The face's dots for `lines` at `pixelSize` device pixels, unscaled and
// unsmoothed, each line at its left edge and `linePixels` below the last,
// from the top-left corner of the first line's box.
inline Pixels reference(const QStringList& lines, const std::vector<int>& offsets, double pixelSize, int spacing,
                        int linePixels) {
    if (std::fmod(pixelSize, PanelStyle::pixelGrid) != 0) {
        return steppedReference(lines, offsets, static_cast<int>(std::lround(pixelSize)), spacing, linePixels);
    }
    QFont font = PanelStyle::pixel(pixelSize);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    int width = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int offset = static_cast<std::size_t>(i) < offsets.size() ? offsets[static_cast<std::size_t>(i)] : 0;
        width = std::max(width, offset + metrics.horizontalAdvance(lines[i]) + 8);
    }
    QImage image(width, static_cast<int>(lines.size()) * std::max(linePixels, metrics.height()) + 8,
                 QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int offset = static_cast<std::size_t>(i) < offsets.size() ? offsets[static_cast<std::size_t>(i)] : 0;
        painter.drawText(QPoint(offset, static_cast<int>(i) * linePixels + metrics.ascent()), lines[i]);
    }
    painter.end();
    Pixels dots;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                dots.insert({x, y});
            }
        }
    }
    return dots;
}

// The captions whose place may shorten them: the kit's caption made too
// long for its space, and the History tab's headline (a caption beside the
// Share button).
inline bool mayShorten(const PixelLabel& label) {
    return label.text == QStringLiteral("A CAPTION FAR TOO LONG FOR ITS SPACE") ||
           label.name == QStringLiteral("historyHeadline");
}

// What is wrong with the pixel-face texts of one grab (empty when nothing):
// the pixels each text changes (the grab against the one without texts)
// must be one colour and exactly the face's dots for its whole text, where
// the item puts them. Pixels where another text lies (the tab bar's count
// badge over its tab's name) count for neither.
inline std::vector<std::string> pixelFaceFaults(const PanelGrab& grab) {
    std::vector<std::string> found;
    const QRect bounds = grab.image.rect();
    for (std::size_t i = 0; i < grab.labels.size(); ++i) {
        const PixelLabel& label = grab.labels[i];
        const std::string name = label.text.toStdString();
        const QRect area = label.rect.toAlignedRect().adjusted(-1, -1, 1, 1) & bounds;
        std::vector<QRect> others;
        bool shadowed = false;
        for (std::size_t j = 0; j < grab.labels.size(); ++j) {
            const QRect other = grab.labels[j].rect.toAlignedRect();
            if (j != i && other.intersects(area)) {
                // A text with a shadow text under it is one picture of two colours.
                shadowed = shadowed || grab.labels[j].text == label.text;
                others.push_back(other);
            }
        }
        // Scrolled partly out of its view, or under a hover card.
        const auto covered = [&](const char* card) {
            return grab.items.contains(card) && grab.items.at(card).intersects(label.rect);
        };
        if (shadowed || label.scrolledAway || covered("gearHoverCard") || covered("grimoireHoverCard")) {
            continue;
        }
        const auto counted = [&](int x, int y) {
            return area.contains(x, y) &&
                   std::none_of(others.begin(), others.end(), [&](const QRect& r) { return r.contains(x, y); });
        };
        // Whole grids, or the steps between one grid and two.
        const bool stepped = std::fmod(label.pixelSize, PanelStyle::pixelStep) == 0 &&
                             label.pixelSize > PanelStyle::pixelGrid && label.pixelSize < 2 * PanelStyle::pixelGrid;
        if (std::fmod(label.pixelSize, PanelStyle::pixelGrid) != 0 && !stepped) {
            found.push_back(name + ": drawn at " + std::to_string(label.pixelSize) + " device pixels");
        }
        // One colour along each row: a fade over a scrolling view's edge
        // may shade the rows differently, smoothing never leaves a row alone.
        Pixels drawn;
        std::map<int, std::set<QRgb>> colours;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (counted(x, y) && grab.image.pixel(x, y) != grab.withoutLabels.pixel(x, y)) {
                    drawn.insert({x, y});
                    colours[y].insert(grab.image.pixel(x, y));
                }
            }
        }
        if (drawn.empty()) {
            continue;  // under an overlay
        }
        if (std::any_of(colours.begin(), colours.end(), [](const auto& row) { return row.second.size() != 1; })) {
            found.push_back(name + ": more than one colour in a row (smoothed or scaled)");
            continue;
        }
        if (label.truncated && !mayShorten(label)) {
            found.push_back(name + ": shortened to " + label.lines.join(QLatin1Char('|')).toStdString());
            continue;
        }
        const QStringList lines = label.lines.size() == 1 && !label.truncated ? QStringList{label.text} : label.lines;
        const Pixels dots = reference(lines, label.offsets, label.pixelSize, label.spacing, label.linePixels);
        bool same = false;
        if (label.top) {
            // Where the item puts its picture, give or take the rounding of
            // its position to device pixels.
            const int left = static_cast<int>(std::floor(label.rect.left()));
            const int top = static_cast<int>(std::floor(label.rect.top())) + *label.top;
            for (int dy = -1; dy <= 1 && !same; ++dy) {
                for (int dx = -1; dx <= 1 && !same; ++dx) {
                    Pixels placed;
                    for (const auto& [x, y] : dots) {
                        if (counted(left + dx + x, top + dy + y)) {
                            placed.insert({left + dx + x, top + dy + y});
                        }
                    }
                    same = placed == drawn;
                }
            }
        } else {
            same = normalised(drawn) == normalised(dots);
        }
        if (!same) {
            found.push_back(name + ": not the face's glyphs at " + std::to_string(label.pixelSize) +
                            " pixels, or cut by its place");
        }
    }
    return found;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

}  // namespace kestrovan::testing
