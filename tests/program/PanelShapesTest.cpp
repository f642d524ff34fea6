#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "program/GamesPanel.h"
#include "program/PanelOnScreen.h"
#include "shell/QtPanelWindow.h"
#include "shell/XDesktop.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQuickItem>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// The panel's views load from its static QML plugin, which
// PanelReleaseTest.cpp imports for the whole program.

namespace kestrovan {
namespace {

// Whether `pixel` is `colour`, give or take the screen's rounding.
bool near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 2 && std::abs(qGreen(pixel) - colour.green()) <= 2 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 2;
}

std::string at(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// What is wrong with a small rounded square of `fill`, `side` device pixels
// wide, laid out at `place` on `shot`, read from the pixels of its colour
// within a pixel of its place (its smoothed corners mix with what lies
// under them, which differs around the attention dot: it stands in the
// rounded corner of its tab). They fill a square `side` pixels wide, each
// row and column of it one run, rounded at each corner, and the same
// mirrored left to right and top to bottom. None when that is what shows.
std::vector<std::string> squareFaults(const QImage& shot, const QRect& place, const QColor& fill, int side) {
    const QRect around = place.adjusted(-1, -1, 1, 1).intersected(shot.rect());
    QRect box;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            box |= near(shot.pixel(x, y), fill) ? QRect(x, y, 1, 1) : QRect();
        }
    }
    if (box.isEmpty()) {
        return {"none of its colour shows"};
    }
    std::vector<std::string> found;
    if (box.width() != side || box.height() != side) {
        found.push_back("its colour fills " + std::to_string(box.width()) + " x " + std::to_string(box.height()) +
                        " pixels from " + at(box.x(), box.y()) + ", not " + std::to_string(side) + " x " +
                        std::to_string(side));
    }
    const auto in = [&](int x, int y) { return near(shot.pixel(box.left() + x, box.top() + y), fill); };
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            if (in(x, y) != in(box.width() - 1 - x, y)) {
                found.push_back("unlike its mirror image left to right at " + at(box.left() + x, box.top() + y));
                x = box.width();
                y = box.height();
            }
        }
    }
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            if (in(x, y) != in(x, box.height() - 1 - y)) {
                found.push_back("unlike its mirror image top to bottom at " + at(box.left() + x, box.top() + y));
                x = box.width();
                y = box.height();
            }
        }
    }
    // One run in each row and column: a dark line through it parts one.
    const auto runs = [&](int count, auto inLine) {
        int parts = 0;
        for (int i = 0; i < count; ++i) {
            parts += inLine(i) && (i == 0 || !inLine(i - 1)) ? 1 : 0;
        }
        return parts;
    };
    for (int y = 0; y < box.height(); ++y) {
        if (runs(box.width(), [&](int x) { return in(x, y); }) != 1) {
            found.push_back("row " + std::to_string(box.top() + y) + " parted");
        }
    }
    for (int x = 0; x < box.width(); ++x) {
        if (runs(box.height(), [&](int y) { return in(x, y); }) != 1) {
            found.push_back("column " + std::to_string(box.left() + x) + " parted");
        }
    }
    if (in(0, 0) || in(box.width() - 1, 0) || in(0, box.height() - 1) || in(box.width() - 1, box.height() - 1)) {
        found.push_back("a corner is square");
    }
    return found;
}

struct Scales {
    double desktop;
    double textSize;
};

void PrintTo(const Scales& scales, std::ostream* out) {
    *out << "desktop scale " << scales.desktop << ", Text size " << scales.textSize;
}

// The attention dot (6 points, on the Battle tab of a game at a boss gate)
// and a lit and an unlit level pip (7 points, on the Upgrades tab) on the
// game's panel under openbox, at a desktop scale given to Qt as a user gives
// it (QT_SCALE_FACTOR), read back from the X server: each one whole rounded
// square of its size in device pixels at the panel's pixels a point (the
// Text size times the desktop scale), its own mirror image left to right
// and top to bottom. The software scene graph draws a rounded rectangle
// from the corners of a circle it paints at the window's pixel ratio and
// bands between them, each piece on its own: drawn in units of a device
// pixel off the window's pixel grid, the dot at 1.5 was 9 pixels wide with
// its top corners unlike each other and its last row a stub, and at 2 its
// top-left and bottom-right corners were rounder than the others. At 1.7
// and 1.75 with Text size 125 % (2.125 and 2.1875 pixels a point) drawn in
// points, its pieces parted.
class PanelShapesAtDesktopScale : public ::testing::TestWithParam<Scales> {};

TEST_P(PanelShapesAtDesktopScale, TheDotAndThePipsAreWholeSymmetricSquaresOfTheirSize) {
    const auto [desktopScale, textSize] = GetParam();
    KESTROVAN_DESKTOP_SCALE(desktopScale);
    PanelUnderOpenbox under;
    KESTROVAN_WINDOW_MANAGER(under.openbox, true);
    under.made.controller = fixtures::controllerOf(fixtures::bossGateGame());
    under.made.state.setTab(PanelTab::upgrades);
    QtPanelWindow& panel = under.made.panel;
    openAt(under.made, textSize);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    QQuickItem* view = panel.content();
    ASSERT_NE(view, nullptr);

    const double ratio = panel.devicePixelRatio();
    const double scale = textSize * ratio;
    // The shapes: the dot and the first pip of each kind, with their colour
    // and size in points.
    struct Shape {
        std::string name;
        const QQuickItem* item;
        double points;
    };
    std::vector<Shape> shapes;
    for (const auto& [name, points] : {std::pair{"dot0", 6.0}, {"pipLit", 7.0}, {"pipOff", 7.0}}) {
        const auto named = itemsNamed(*view, QString::fromLatin1(name));
        ASSERT_FALSE(named.empty()) << "the panel shows no " << name;
        ASSERT_TRUE(named.front()->isVisible()) << name;
        shapes.push_back({name, named.front(), points});
    }

    const std::string file = "shapes-" + std::to_string(desktopScale) + "-" + std::to_string(textSize) + ".png";
    std::vector<std::string> found;
    // Awaited: the window grows to the height its content measured after
    // its first frame.
    testing::waitFor([&] {
        found.clear();
        const QRect window = serverGeometry(panel.winId());
        const QImage shot = testing::screenshot(window, file);
        if (shot.size() != window.size()) {
            found.push_back("the screenshot is not the window's size");
            return false;
        }
        for (const Shape& shape : shapes) {
            const QRect place = devicePixels(*shape.item, ratio);
            const auto fill = shape.item->property("color").value<QColor>();
            const int side = static_cast<int>(std::floor(shape.points * scale + 0.5 + 1e-9));
            for (const std::string& fault : squareFaults(shot, place, fill, side)) {
                found.push_back(shape.name + " laid out at " + at(place.x(), place.y()) + ": " + fault);
            }
        }
        return found.empty();
    });
    for (const std::string& fault : found) {
        ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopScales, PanelShapesAtDesktopScale,
                         ::testing::Values(Scales{1, 1}, Scales{1.25, 1}, Scales{1.5, 1}, Scales{1.75, 1}, Scales{2, 1},
                                           Scales{1.7, 1.25}, Scales{1.75, 1.25}),
                         [](const auto& info) {
                             const auto percent = [](double value) {
                                 return std::to_string(static_cast<int>(std::lround(value * 100)));
                             };
                             return "x" + percent(info.param.desktop) + "_text" + percent(info.param.textSize);
                         });

}  // namespace
}  // namespace kestrovan
