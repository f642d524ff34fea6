#include "shell/PictureChange.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// A picture in the strip's size whose pixels all differ from each other.
QImage patterned(QImage::Format format) {
    QImage picture(220, 35, format);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[x] = 0xff000000u | static_cast<quint32>(x * 977 + y * 131);
        }
    }
    return picture;
}

// What the server holds after `area` of `after` is put into `held` as the
// request carries it.
QImage putInto(QImage held, const QImage& after, const QRect& area) {
    std::vector<uchar> scratch;
    const std::span<const uchar> pixels = areaPixels(after, area, scratch);
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(area.width()) * area.height() * 4);
    const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(held.scanLine(area.y() + y) + static_cast<std::size_t>(area.x()) * 4,
                    pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    return held;
}

// Each change, put as its rectangle, leaves the server with the new picture
// pixel for pixel; the rectangle is the smallest that holds the change.
TEST(PictureChangeTest, theChangedAreaPutOverTheOldPictureGivesTheNewOne) {
    struct Case {
        std::string name;
        std::vector<QPoint> changed;
        QRect area;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, QRect()},
        {"the top-left pixel", {{0, 0}}, QRect(0, 0, 1, 1)},
        {"the bottom-right pixel", {{219, 34}}, QRect(219, 34, 1, 1)},
        {"two far corners", {{219, 0}, {0, 34}}, QRect(0, 0, 220, 35)},
        {"a sprite", {{40, 10}, {47, 22}, {44, 16}}, QRect(40, 10, 8, 13)},
        // The rows between hold no change; the columns of a later row widen the area.
        {"rows apart, the later one wider", {{100, 3}, {60, 30}, {150, 30}}, QRect(60, 3, 91, 28)},
        {"a whole row", {{0, 17}, {219, 17}}, QRect(0, 17, 220, 1)},
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage before = patterned(format);
        for (const Case& c : cases) {
            QImage after = before.copy();
            for (const QPoint& at : c.changed) {
                // Only the alpha byte of one, only the low byte of another.
                const quint32 flip = c.changed.size() == 1 ? 0xff000000u : 0x00000001u;
                reinterpret_cast<quint32*>(after.scanLine(at.y()))[at.x()] ^= flip;
            }
            const QRect area = changedArea(before, after);
            EXPECT_EQ(area, c.area) << c.name;
            EXPECT_EQ(putInto(before, after, area), after) << c.name << ": the picture put is incomplete";
        }
    }
}

// Rows padded past the picture's width are put without their padding; a
// picture of another size goes whole.
TEST(PictureChangeTest, paddedRowsAreCarriedWithoutTheirPaddingAndAnotherSizeGoesWhole) {
    const QImage before = patterned(QImage::Format_RGB32);
    std::vector<uchar> padded(static_cast<std::size_t>(224 * 4 * 35), 0xee);
    QImage after(padded.data(), 220, 35, 224 * 4, QImage::Format_RGB32);
    for (int y = 0; y < 35; ++y) {
        std::memcpy(after.scanLine(y), before.constScanLine(y), 220 * 4);
    }
    reinterpret_cast<quint32*>(after.scanLine(5))[0] ^= 0x00ff00u;
    reinterpret_cast<quint32*>(after.scanLine(9))[219] ^= 0x00ff00u;
    const QRect area = changedArea(before, after);
    EXPECT_EQ(area, QRect(0, 5, 220, 5));
    EXPECT_EQ(putInto(before, after, area), after);

    EXPECT_EQ(changedArea(before.copy(0, 0, 219, 35), before), before.rect());
    EXPECT_EQ(changedArea(before.convertToFormat(QImage::Format_ARGB32_Premultiplied), before), before.rect());
}

}  // namespace
}  // namespace kestrovan
