#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "panel/PixelFaceCheck.h"
#include "placement/DisplaySettings.h"
#include "program/GamesPanel.h"
#include "program/PanelOnScreen.h"
#include "shell/QtPanelWindow.h"
#include "shell/ScreenGeometry.h"
#include "shell/XDesktop.h"
#include "viewdata/PanelPalette.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The panel's views load from its static QML plugin, which
// PanelReleaseTest.cpp imports for the whole program.

namespace kestrovan {
namespace {

// What is wrong with a box of `fill` at `box` on the `shot`: in every row
// clear of its rounded corners, its first columns inside, up to `inside`
// (the padding before its content), are of its colour or its content's
// `ink`, and the column before it, in the gap between boxes, is neither.
// None when it stands where it should.
std::optional<std::string> boxEdgeFault(const QImage& shot, const QRect& box, int cornerRows, int inside,
                                        PanelColor fill, PanelColor ink) {
    for (int y = box.top() + cornerRows; y <= box.bottom() - cornerRows; ++y) {
        for (int x = box.left() + 2; x < inside; ++x) {
            if (!isColour(shot.pixel(x, y), fill) && !isColour(shot.pixel(x, y), ink)) {
                return "row " + std::to_string(y) + " is not the box's colour at column " + std::to_string(x);
            }
        }
        const QRgb before = shot.pixel(box.left() - 2, y);
        if (isColour(before, fill) || isColour(before, ink)) {
            return "row " + std::to_string(y) + " has the box's colours before its edge";
        }
    }
    return std::nullopt;
}

// What is wrong with the panel's frame on `shot`, the window's picture: on
// each of its four sides, the outermost column or row between the rounded
// corners (`corner` pixels from each end) is the frame's line. A side the
// window's manager cut, a device pixel the frame never painted (black, or
// stale from an earlier frame), or a frame laid out smaller than the window
// shows there.
std::vector<std::string> frameFaults(const QImage& shot, int corner) {
    std::vector<std::string> found;
    const auto side = [&](const std::string& name, QPoint from, QPoint step, int count) {
        int wrong = 0;
        std::string first;
        for (int i = 0; i < count; ++i) {
            const QPoint at = from + step * i;
            const QRgb pixel = shot.pixel(at);
            if (!isColour(pixel, PanelColor::line) && wrong++ == 0) {
                first = " from (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + "), rgb " +
                        std::to_string(qRed(pixel)) + " " + std::to_string(qGreen(pixel)) + " " +
                        std::to_string(qBlue(pixel));
            }
        }
        if (wrong > 0) {
            found.push_back("the frame's " + name + " edge is not its line at " + std::to_string(wrong) + " of " +
                            std::to_string(count) + " pixels" + first);
        }
    };
    const int width = shot.width();
    const int height = shot.height();
    side("left", {0, corner}, {0, 1}, height - 2 * corner);
    side("right", {width - 1, corner}, {0, 1}, height - 2 * corner);
    side("top", {corner, 0}, {1, 0}, width - 2 * corner);
    side("bottom", {corner, height - 1}, {1, 0}, width - 2 * corner);

    // The line as thick on every side: the pixels of its colour from the
    // middle of each edge inward, up to the body's, which follows at once.
    std::vector<std::pair<std::string, int>> thickness;
    const auto across = [&](const std::string& name, QPoint from, QPoint inward) {
        int lines = 0;
        while (lines < 8 && isColour(shot.pixel(from + inward * lines), PanelColor::line)) {
            ++lines;
        }
        thickness.emplace_back(name, lines);
        const QRgb next = shot.pixel(from + inward * lines);
        if (!isColour(next, PanelColor::panel)) {
            found.push_back("the frame's " + name + " line is followed by rgb " + std::to_string(qRed(next)) + " " +
                            std::to_string(qGreen(next)) + " " + std::to_string(qBlue(next)) +
                            ", not the body's colour");
        }
    };
    across("left", {0, height / 2}, {1, 0});
    across("right", {width - 1, height / 2}, {-1, 0});
    across("top", {width / 2, 0}, {0, 1});
    across("bottom", {width / 2, height - 1}, {0, -1});
    for (const auto& [name, lines] : thickness) {
        if (lines != thickness.front().second) {
            found.push_back("the frame's line is " + std::to_string(thickness.front().second) +
                            " pixels on the left and " + std::to_string(lines) + " on the " + name);
        }
    }
    return found;
}

// The rows and columns the body's rounded corners of 12 points take at
// `textSize` on a screen of `ratio`, and one for their smoothed edge.
int cornerPixels(double textSize, double ratio) {
    return static_cast<int>(std::ceil(12 * textSize * ratio)) + 1;
}

// What is wrong with a caption of `ink` at `caption` inside a box: its rows
// show its ink within its columns, and none of the box's row outside them.
std::optional<std::string> captionFault(const QImage& shot, const QRect& caption, const QRect& box, PanelColor ink) {
    int inside = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = box.left() + 1; x < box.right(); ++x) {
            if (!isColour(shot.pixel(x, y), ink)) {
                continue;
            }
            if (x < caption.left() - 1 || x > caption.right() + 1) {
                return "its ink at (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside it";
            }
            ++inside;
        }
    }
    if (inside < 12) {
        return "only " + std::to_string(inside) + " pixels of its ink show in it";
    }
    return std::nullopt;
}

// The window's picture, once it shows the panel's frame whole on its four
// sides; the faults of the last one taken when it never does.
std::vector<std::string> frameFaultsOnScreen(QtPanelWindow& panel, double textSize, const std::string& name) {
    std::vector<std::string> found;
    testing::waitFor([&] {
        const QRect window = serverGeometry(panel.winId());
        const QImage shot = testing::screenshot(window, name);
        found = shot.size() == window.size() ? frameFaults(shot, cornerPixels(textSize, panel.devicePixelRatio()))
                                             : std::vector<std::string>{"the screenshot is not the window's size"};
        return found.empty();
    });
    return found;
}

// The game's panel opened on the Battle tab under openbox, at a desktop
// scale given to Qt as a user gives it (QT_SCALE_FACTOR) and at each Text
// size: the window's picture, read back from the X server, shows the tab bar
// and each stat box with its caption where the layout puts them, and the
// panel's frame whole to its last device pixel on each side. Openbox keeps
// to the resize step in Qt's size hints (two device pixels from a scale of
// 1.5 on) and gave the panel a pixel less than it asked for when that was
// odd: at 1.75 with Text size 100 % the frame drawn before was then read at
// the new width, its rows sheared, and the frame's right and bottom line
// fell outside the window. At scales where a whole number of points is not
// a whole number of device pixels (1.25 and 1.9 among them) the window's
// last row or column was left unpainted.
class PanelAtDesktopScale : public ::testing::TestWithParam<double> {};

TEST_P(PanelAtDesktopScale, TheBattleTabIsDrawnWhereItsLayoutPutsIt) {
    const double desktopScale = GetParam();
    KESTROVAN_DESKTOP_SCALE(desktopScale);
    PanelUnderOpenbox under;
    KESTROVAN_WINDOW_MANAGER(under.openbox, true);
    QtPanelWindow& panel = under.made.panel;
    PanelState& state = under.made.state;
    const QPointer<PanelRoot>& root = under.made.root;

    for (const double textSize : DisplaySettings::panelScales) {
        SCOPED_TRACE("desktop scale " + std::to_string(desktopScale) + ", Text size " + std::to_string(textSize));
        openAt(under.made, textSize);
        ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
        ASSERT_TRUE(testing::windowManagerCaughtUp());
        ASSERT_NE(root, nullptr);
        QQuickItem* view = panel.content();
        ASSERT_NE(view, nullptr);

        // What is wrong with the window's picture as the X server has it,
        // read from the layout as it stands: nothing once each tab and stat
        // box is drawn where the layout puts it. The picture is awaited, not
        // taken once it holds still: the window grows to the height its
        // content measured, and on a busy machine the frame drawn at the old
        // size, black beyond it, can stand unchanged across two screenshots
        // before the next one lands. A frame sheared for good still fails,
        // once the hang guard runs out.
        const std::string name = "scales-" + std::to_string(desktopScale) + "-" + std::to_string(textSize) + ".png";
        const double ratio = panel.devicePixelRatio();
        const auto faults = [&] {
            std::vector<std::string> found;
            const QRect window = serverGeometry(panel.winId());
            const QImage shot = testing::screenshot(window, name);
            if (shot.size() != window.size()) {
                found.push_back("the screenshot is not the window's size");
                return found;
            }
            const auto bars = itemsNamed(*view, QStringLiteral("tabBar"));
            if (bars.size() != 1u) {
                found.push_back("the view has " + std::to_string(bars.size()) + " tab bars");
                return found;
            }

            // Each tab's edge: the selected Battle tab cyan, the others the cells' colour.
            const int tabCorner = static_cast<int>(std::ceil(6 * textSize * ratio));
            for (int tab = 0; tab < 8; ++tab) {
                const auto named = itemsNamed(*bars.front(), QStringLiteral("tab%1").arg(tab));
                if (named.size() != 1u) {
                    found.push_back("the tab bar has " + std::to_string(named.size()) + " tabs " + std::to_string(tab));
                    continue;
                }
                const QRect at = devicePixels(*named.front(), ratio);
                const auto fault =
                    tab == 0 ? boxEdgeFault(shot, at, tabCorner, at.left() + 3, PanelColor::cyan, PanelColor::bg)
                             : boxEdgeFault(shot, at, tabCorner, at.left() + 3, PanelColor::cell, PanelColor::ink2);
                if (fault) {
                    found.push_back("tab " + std::to_string(tab) + " at " + std::to_string(at.x()) + ", " +
                                    std::to_string(at.y()) + ": " + *fault);
                }
            }

            // Each stat box's edge beside its caption, and the caption's ink.
            const auto values = itemsNamed(*view, QStringLiteral("statValue"));
            if (values.size() != 4u) {
                found.push_back("the view has " + std::to_string(values.size()) + " stat values");
            }
            for (const QQuickItem* value : values) {
                const QQuickItem* column = value->parentItem();
                const QQuickItem* caption = column->childItems().front();
                const QRect box = devicePixels(*column->parentItem(), ratio);
                const QRect text = devicePixels(*caption, ratio);
                const std::string label = caption->property("text").toString().toStdString();
                const int boxCorner = static_cast<int>(std::ceil(8 * textSize * ratio));
                const QRect beside(box.left(), text.top() - boxCorner, box.width(), text.height() + 2 * boxCorner);
                if (const auto edge =
                        boxEdgeFault(shot, beside, boxCorner, text.left() - 1, PanelColor::cell, PanelColor::cell)) {
                    found.push_back(label + "'s box at " + std::to_string(box.x()) + ", " + std::to_string(box.y()) +
                                    ": " + *edge);
                }
                if (const auto ink = captionFault(shot, text, box, PanelColor::ink2)) {
                    found.push_back(label + " at " + std::to_string(text.x()) + ", " + std::to_string(text.y()) + ": " +
                                    *ink);
                }
            }
            // And the frame whole on its four sides.
            const auto frame = frameFaults(shot, cornerPixels(textSize, ratio));
            found.insert(found.end(), frame.begin(), frame.end());
            return found;
        };
        std::vector<std::string> found;
        testing::waitFor([&] {
            found = faults();
            return found.empty();
        });
        for (const std::string& fault : found) {
            ADD_FAILURE() << fault;
        }

        panel.close();
        state.setIsOpen(false);
        ASSERT_TRUE(testing::waitFor([&] { return !panel.isOpen(); }));
    }
}

// At 1.95 the panel's 460 points are 897 device pixels, an odd number that
// openbox, keeping to Qt's resize step of two pixels, cut to 896. The
// window read that back as 459 whole points, and each height its content
// asked at a tab change kept that width: one step narrower each time, the
// gear tab, the stat boxes' right edges and the frame cut after ten. The
// width stays as it was on opening through every change, and comes back to
// it after the window was given less.
TEST(PanelAtDesktopScale195, KeepsItsWidthThroughTabChanges) {
    KESTROVAN_DESKTOP_SCALE(1.95);
    PanelUnderOpenbox under;
    KESTROVAN_WINDOW_MANAGER(under.openbox, true);
    QtPanelWindow& panel = under.made.panel;
    PanelState& state = under.made.state;
    openAt(under.made, 1.0);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    const QRect opened = serverGeometry(panel.winId());
    EXPECT_GE(opened.width(), 896) << "the panel opened narrower than its 460 points";
    // A manager that gives less than asked, as openbox did when the size
    // hints' base size was left out: it keeps to the resize step counted
    // from nothing. The base size is the least size too, so it goes first;
    // then the window narrowed past the panel's request. The next height
    // asked keeps the width the panel asked, not the one it was given.
    panel.setBaseSize(QSize());
    panel.QWindow::resize(440, panel.height());
    ASSERT_TRUE(testing::waitFor([&] { return serverGeometry(panel.winId()).width() < opened.width(); }))
        << "the window was not narrowed";

    // Each change away from Battle and back changes the content's height.
    const PanelTab tabs[] = {PanelTab::settings, PanelTab::battle, PanelTab::gear, PanelTab::battle};
    for (int change = 0; change < 24; ++change) {
        const double before = state.height();
        state.setTab(tabs[change % 4]);
        ASSERT_TRUE(testing::waitFor([&] { return state.height() != before; }))
            << "change " << change << " left the height at " << before;
        ASSERT_TRUE(testing::windowManagerCaughtUp());
    }
    EXPECT_EQ(serverGeometry(panel.winId()).width(), opened.width());
    const auto frame = frameFaultsOnScreen(panel, 1.0, "tab-changes-1.95.png");
    EXPECT_TRUE(frame.empty()) << testing::joined(frame);
}

// At 1.95 (and 1.8) with Text size 150 % the History tab is taller than the
// room under the panel's place, and icewm moves the window up so that it
// fits above its task bar. Back on Battle the window kept the height
// change's width but asked its first top edge again: it dropped by up to 82
// pixels from under the pointer resting on the tab bar, and the panel
// closed. While it is open, a height change keeps the place the window
// manager gave it, to the pixel: at 1.8 icewm put it at 28 pixels, which no
// whole number of points makes.
class PanelUnderIcewm : public ::testing::TestWithParam<double> {};

TEST_P(PanelUnderIcewm, StaysUnderThePointerThroughTallTabs) {
    KESTROVAN_DESKTOP_SCALE(GetParam());
    if (!testing::onPath("icewm")) {
        GTEST_SKIP() << "icewm is not installed";
    }
    testing::GamesPanel made;
    made.state.onHeightChange = [&](double height) { made.panel.setHeight(height * made.settings.panelScale()); };
    testing::DesktopProgram icewm("icewm", testing::windowManagerAnnounced);
    ASSERT_TRUE(icewm.running());
    QtPanelWindow& panel = made.panel;
    int leaves = 0;
    panel.hoverChanged = [&](bool inside) { leaves += inside ? 0 : 1; };
    // Under a strip of the desktop's height at this scale.
    openAt(made, 1.5, 40);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    ASSERT_TRUE(testing::windowManagerCaughtUp());

    // Clicks a tab as a player does, and waits for the window to take the
    // height of the tab's content and the manager to have placed it.
    const auto click = [&](int tab, PanelTab shows) {
        const auto bars = itemsNamed(*panel.content(), QStringLiteral("tabBar"));
        ASSERT_EQ(bars.size(), 1u);
        const auto named = itemsNamed(*bars.front(), QStringLiteral("tab%1").arg(tab));
        ASSERT_EQ(named.size(), 1u);
        const QPoint at =
            serverGeometry(panel.winId()).topLeft() + devicePixels(*named.front(), panel.devicePixelRatio()).center();
        const double before = made.state.height();
        testing::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        ASSERT_TRUE(testing::waitFor([&] { return made.state.tab() == shows && made.state.height() != before; }));
        ASSERT_TRUE(testing::windowManagerCaughtUp());
        ASSERT_TRUE(testing::xEventsHandled());
    };
    const int top = serverGeometry(panel.winId()).top();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        click(5, PanelTab::history);
        const QRect tall = serverGeometry(panel.winId());
        EXPECT_LT(tall.top(), top) << "icewm was to move the tall window up";
        EXPECT_TRUE(tall.contains(testing::pointer())) << "on History the window stands at " << tall.y();
        click(0, PanelTab::battle);
        const QRect shortOne = serverGeometry(panel.winId());
        EXPECT_TRUE(shortOne.contains(testing::pointer())) << "on Battle the window stands at " << shortOne.y();
        EXPECT_EQ(shortOne.top(), tall.top()) << "the window moved under the pointer";
        EXPECT_EQ(leaves, 0) << "the pointer left the panel";
    }
}

// At 1.75 with Text size 150 % and then 100 % chosen while the panel is
// open, the window, sized again, shows its frame whole: its last column kept
// rows of the larger frame before.
TEST(PanelAtDesktopScale175, ShowsItsFrameWholeAfterTheTextSizeChangesWhileOpen) {
    KESTROVAN_DESKTOP_SCALE(1.75);
    PanelUnderOpenbox under;
    KESTROVAN_WINDOW_MANAGER(under.openbox, true);
    QtPanelWindow& panel = under.made.panel;
    openAt(under.made, 1.5);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    auto frame = frameFaultsOnScreen(panel, 1.5, "text-size-150-1.75.png");
    EXPECT_TRUE(frame.empty()) << "at 150 %" << testing::joined(frame);
    openAt(under.made, 1.0);
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    frame = frameFaultsOnScreen(panel, 1.0, "text-size-100-1.75.png");
    EXPECT_TRUE(frame.empty()) << "at 100 % after 150 %" << testing::joined(frame);
}

// Each desktop scale's name, as "x175" for 1.75.
std::string scaleName(const ::testing::TestParamInfo<double>& info) {
    return "x" + std::to_string(static_cast<int>(std::lround(info.param * 100)));
}

INSTANTIATE_TEST_SUITE_P(DesktopScales, PanelAtDesktopScale, ::testing::Values(1.05, 1.25, 1.4, 1.6, 1.75, 1.9, 2.0),
                         scaleName);
INSTANTIATE_TEST_SUITE_P(DesktopScales, PanelUnderIcewm, ::testing::Values(1.8, 1.95), scaleName);

}  // namespace
}  // namespace kestrovan
