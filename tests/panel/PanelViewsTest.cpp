#include "panel/HistoryFixtures.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelScenes.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTestSupport.h"
#include "panel/PixelFaceCheck.h"
#include "panel/ShareCardPainter.h"
#include "support/TimersPast.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kestrovan {
namespace {

// The grabs are kept beside the test program for review.
void keep(const std::string& scene, double scale, const QImage& image) {
    const QString folder = QStringLiteral("panel-grabs");
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/%1@%2.png").arg(QString::fromStdString(scene)).arg(scale));
}

QColor blend(const QColor& over, const QColor& under, double opacity) {
    const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

PanelScenes& scenes() {
    static PanelScenes made;
    return made;
}

// At 100, 125 and 150 % every view loads quietly and its pixel-face texts
// are the face's own dots, whole.
TEST(PanelViewsTest, EveryViewLoadsWithoutWarningsAtEveryScale) {
    for (const auto& scene : PanelScenes::names()) {
        for (double scale : {1.0, 1.25, 1.5}) {
            const PanelGrab grab = scenes().grabLabels(scene, scale);
            EXPECT_TRUE(grab.warnings.isEmpty())
                << scene << "@" << scale << ": " << grab.warnings.join("\n").toStdString();
            // (The live scene's sprites move between its two pictures.)
            const auto wrong = scene == "battle-live" ? std::vector<std::string>{} : testing::pixelFaceFaults(grab);
            EXPECT_TRUE(wrong.empty()) << scene << "@" << scale << testing::joined(wrong);
            ASSERT_FALSE(grab.image.isNull()) << scene;
            EXPECT_EQ(grab.image.width(), static_cast<int>(460 * scale)) << scene;
            keep(scene, scale, grab.image);
        }
    }
}

// The panel root shows each tab's and overlay's own view: a control only
// that view has is on screen.
TEST(PanelViewsTest, TheRootShowsEveryTabsAndOverlaysOwnView) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"root-gear", "lookButton"},    {"root-grimoire", "grimoire-0:0"}, {"root-history", "historyShare"},
        {"root-spirits", "privacy"},    {"root-settings", "versionLabel"}, {"root-look", "lookPreview"},
        {"root-share", "sharePreview"},
    };
    for (const auto& [scene, item] : cases) {
        const PanelGrab grab = scenes().grab(scene, 1);
        EXPECT_TRUE(grab.warnings.isEmpty()) << scene << ": " << grab.warnings.join("\n").toStdString();
        EXPECT_TRUE(grab.items.contains(item)) << scene << " has no " << item;
    }
}

// Every tab, both Settings pages and every overlay opened one after another
// in the open panel, as a player's clicks open them, and the first launch's
// class choice, at the three text sizes; run under QT_SCALE_FACTOR on screens
// of 1.25, 1.4, 1.5, 1.75 and 2 device pixels a point too. None prints a
// warning (a layout that cannot settle among them).
TEST(PanelViewsTest, EveryTabPageAndOverlayOpensQuietlyOnThisScreen) {
    testing::guiApplication();
    const double screen = QGuiApplication::primaryScreen()->devicePixelRatio();
    const auto tab = [](PanelTab tab) {
        return [tab](PanelRoot& root, PanelState&) { root.selectTab(static_cast<int>(tab)); };
    };
    const auto closed = [](PanelRoot& root, PanelState&) { root.closeOverlay(); };
    // Each step with an item only the view it opens shows (Upgrades names
    // none of its own).
    struct Step {
        std::string name;
        std::string shows;
        PanelScenes::PanelStep step;
    };
    const std::vector<Step> tour{
        {"Battle", "stats", {}},
        {"Upgrades", "", tab(PanelTab::upgrades)},
        {"Gear", "lookButton", tab(PanelTab::gear)},
        {"the look editor", "lookPreview", [](PanelRoot& root, PanelState&) { root.openLook(); }},
        {"Gear again", "lookButton", closed},
        {"Grimoire", "grimoire-0:0", tab(PanelTab::grimoire)},
        {"Runes", "rebirthButton", tab(PanelTab::runes)},
        {"the rebirth's class choice", "overlay", [](PanelRoot& root, PanelState&) { root.rebirth(); }},
        {"Runes again", "rebirthButton", closed},
        {"History", "historyShare", tab(PanelTab::history)},
        {"the share card", "sharePreview",
         [](PanelRoot& root, PanelState& panel) {
             panel.writeShareCard = [](const RunRecord& record, PanelArt& art, const ArtRemap& remap) {
                 return ShareCardImage{ShareCardPainter(art, remap, Locale{"en"}).png(ShareCard(record, Locale{"en"})),
                                       std::nullopt};
             };
             root.share(fixtures::longRun());
         }},
        {"History again", "historyShare", closed},
        {"Spirits", "privacy", tab(PanelTab::spirits)},
        {"Settings", "gamePage", tab(PanelTab::settings)},
        {"Settings' Display page", "displayPage",
         [](PanelRoot& root, PanelState&) { root.selectSettingsSection(static_cast<int>(SettingsSection::display)); }},
    };
    std::vector<PanelScenes::PanelStep> steps;
    for (const Step& step : tour) {
        steps.push_back(step.step);
    }
    GameState game = fixtures::gearGame();
    game.history = {fixtures::shortRun(), fixtures::longRun()};
    for (double scale : {1.0, 1.25, 1.5}) {
        const std::string where = " at " + std::to_string(scale) + " on a screen of " + std::to_string(screen);
        const std::vector<PanelGrab> grabs = scenes().tourPanel(game, scale, steps);
        ASSERT_EQ(grabs.size(), tour.size());
        for (std::size_t i = 0; i < tour.size(); ++i) {
            EXPECT_TRUE(grabs[i].warnings.isEmpty())
                << tour[i].name << where << ": " << grabs[i].warnings.join("\n").toStdString();
            EXPECT_TRUE(tour[i].shows.empty() || grabs[i].items.contains(tour[i].shows))
                << tour[i].name << where << " shows no " << tour[i].shows;
            EXPECT_EQ(grabs[i].items.contains("overlay"), tour[i].name.starts_with("the ")) << tour[i].name << where;
        }
        const PanelGrab first = scenes().grab("root-first", scale);
        EXPECT_TRUE(first.warnings.isEmpty())
            << "the first class choice" << where << ": " << first.warnings.join("\n").toStdString();
    }
}

// The grimoire's twelve columns stay left of its scroll mark: the right-hand
// tiles keep their right border, drawn like their left one.
TEST(PanelViewsTest, TheGrimoiresLastColumnIsDrawnWhole) {
    for (double scale : {1.0, 1.5}) {
        const PanelGrab grab = scenes().grab("root-grimoire", scale);
        ASSERT_TRUE(grab.items.count("grimoireScrollMark")) << scale;
        const QRectF mark = grab.items.at("grimoireScrollMark");
        std::optional<QRectF> topRight;
        for (const auto& [name, rect] : grab.items) {
            if (!name.starts_with("grimoire-") || name.find(':') == std::string::npos) {
                continue;
            }
            EXPECT_LE(rect.right(), mark.left() + 0.01) << name << "@" << scale;
            if (!topRight || rect.right() > topRight->right() + 0.5 ||
                (rect.right() > topRight->right() - 0.5 && rect.top() < topRight->top())) {
                topRight = rect;
            }
        }
        ASSERT_TRUE(topRight.has_value());
        // The lightest colour within two points of each edge, on the middle row.
        const int y = static_cast<int>(topRight->center().y());
        const auto edge = [&](double from) {
            QColor lightest = grab.image.pixelColor(static_cast<int>(from), y);
            for (int x = static_cast<int>(from); x < static_cast<int>(from + 2 * scale); ++x) {
                const QColor colour = grab.image.pixelColor(x, y);
                lightest = colour.lightness() > lightest.lightness() ? colour : lightest;
            }
            return lightest;
        };
        const QColor left = edge(topRight->left());
        const QColor right = edge(topRight->right() - 2 * scale);
        EXPECT_TRUE(near(left, right)) << scale << ": " << left.name().toStdString() << " against "
                                       << right.name().toStdString();
    }
}

TEST(PanelViewsTest, SelectedTabIsCyanAndTheOthersCell) {
    for (double scale : {1.0, 1.5}) {
        const PanelGrab grab = scenes().grab("tabbar", scale);
        // The Runes tab (the fifth) is selected; sample each tab's ground just
        // inside its bottom-left corner, below the label.
        const auto ground = [&](int tab) {
            const QRectF rect = grab.items.at("tab" + std::to_string(tab));
            return grab.image.pixelColor(static_cast<int>(rect.left() + 3 * scale),
                                         static_cast<int>(rect.bottom() - 3 * scale));
        };
        EXPECT_TRUE(near(ground(4), PanelStyle::cyan())) << ground(4).name().toStdString();
        EXPECT_TRUE(near(ground(0), PanelStyle::cell())) << ground(0).name().toStdString();
    }
}

// What is wrong with a small rounded shape at `place` in `image`, where
// `inShape` tells its pixels: a row or column of it parted by what lies
// under it, or its pixels off its place, looked for up to `reach` pixels
// around it (the software scene graph draws a rounded rectangle in pieces,
// corners and bands, that part off the pixel grid). None when it is whole.
std::vector<std::string> shapeFaults(const QImage& image, const QRectF& at,
                                     const std::function<bool(int, int)>& inShape, int reach = 3) {
    const QRect place = at.toAlignedRect();
    const QRect around = place.adjusted(-reach, -reach, reach, reach).intersected(image.rect());
    const auto parted = [](const std::vector<bool>& line) {
        const auto first = std::find(line.begin(), line.end(), true);
        const auto last = std::find(line.rbegin(), line.rend(), true).base();
        return first < last && std::find(first, last, false) != last;
    };
    std::vector<std::string> wrong;
    int inside = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        std::vector<bool> row;
        for (int x = around.left(); x <= around.right(); ++x) {
            row.push_back(inShape(x, y));
            if (row.back() && !place.adjusted(-1, -1, 1, 1).contains(x, y)) {
                wrong.push_back("its colour off its place at " + std::to_string(x) + "," + std::to_string(y));
            }
            inside += row.back() ? 1 : 0;
        }
        if (parted(row)) {
            wrong.push_back("row " + std::to_string(y) + " parted");
        }
    }
    for (int x = around.left(); x <= around.right(); ++x) {
        std::vector<bool> column;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            column.push_back(inShape(x, y));
        }
        if (parted(column)) {
            wrong.push_back("column " + std::to_string(x) + " parted");
        }
    }
    // Its smoothed edge is partly of what lies under it.
    if (inside < (at.width() - 2) * (at.height() - 2) * 3 / 4) {
        wrong.push_back("only " + std::to_string(inside) + " of its pixels drawn");
    }
    return wrong;
}

// The small rounded shapes are each one whole shape at every scale the
// panel is drawn at (its Text size times the screen's pixel ratio, up to
// 1.75 x 125 %): the Upgrades count badge, the attention dots and the lit
// level pips, none of them parted by the ground under it.
TEST(PanelViewsTest, TheSmallRoundedShapesAreWholeAtEveryScale) {
    for (double scale : {1.0, 1.2, 1.25, 1.4, 1.5, 1.75, 2.0, 2.125, 2.1875}) {
        const PanelGrab bar = scenes().grab("tabbar", scale);
        ASSERT_TRUE(bar.items.contains("badge1")) << scale;
        // The count's own dots are part of the badge.
        const QRect count = bar.items.at("badgeCount1").toAlignedRect();
        const auto amber = [&](int x, int y) {
            return count.contains(x, y) || near(bar.image.pixelColor(x, y), PanelStyle::amber());
        };
        const auto pink = [&](int x, int y) { return near(bar.image.pixelColor(x, y), PanelStyle::pink()); };
        std::vector<std::pair<std::string, std::vector<std::string>>> shapes{
            {"the badge", shapeFaults(bar.image, bar.items.at("badge1"), amber)}};
        // The scene gives the Battle and Runes tabs a dot.
        for (const std::string dot : {"dot0", "dot4"}) {
            ASSERT_TRUE(bar.items.contains(dot)) << scale;
            shapes.emplace_back(dot, shapeFaults(bar.image, bar.items.at(dot), pink));
        }
        const PanelGrab upgrades = scenes().grab("upgrades", scale);
        int lit = 0;
        const auto [from, to] = upgrades.places.equal_range("pipLit");
        for (auto pip = from; pip != to; ++pip) {
            // Its colour inside its corners.
            const QRectF at = pip->second;
            const QColor colour = upgrades.image.pixelColor(
                QPointF(at.left() + 0.3 * at.width(), at.top() + 0.3 * at.height()).toPoint());
            const auto own = [&](int x, int y) { return near(upgrades.image.pixelColor(x, y), colour, 12); };
            // The next pip of the row stands two points away.
            shapes.emplace_back("lit pip " + std::to_string(lit++), shapeFaults(upgrades.image, at, own, 1));
        }
        EXPECT_GT(lit, 3) << scale;
        for (const auto& [shape, wrong] : shapes) {
            EXPECT_TRUE(wrong.empty()) << shape << " at " << scale << testing::joined(wrong);
        }
        keep("tabbar", scale, bar.image);
        keep("upgrades", scale, upgrades.image);
    }
}

// The gear's tooltip shows once the pointer rests on the gear; the click that
// opens Settings puts it away until the pointer leaves and comes back, so it
// never covers the page the click opened.
TEST(PanelViewsTest, TheGearsTooltipWaitsForThePointerToComeBackAfterAClick) {
    testing::guiApplication();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Kestrovan.Panel\nTabBar { width: 440 }",
                      QUrl(QStringLiteral("qrc:/tabbar-live/host.qml")));
    std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(bar, nullptr);
    QQuickWindow window;
    bar->setParentItem(window.contentItem());
    window.resize(440, 120);
    window.show();
    QCoreApplication::processEvents();
    QQuickItem* gear = nullptr;
    for (QQuickItem* child : bar->childItems()) {
        gear = child->objectName() == QStringLiteral("tab7") ? child : gear;
    }
    ASSERT_NE(gear, nullptr);
    QObject* tip = gear->findChild<QObject*>(QStringLiteral("tabTip7"));
    ASSERT_NE(tip, nullptr);
    const QPoint onGear = gear->mapToScene(QPointF(gear->width() / 2, gear->height() / 2)).toPoint();
    const QPoint away(20, static_cast<int>(bar->height()) + 20);
    // Whether the tooltip shows once the pointer has rested at `at` past its 500 ms delay.
    const auto restAt = [&](QPoint at) {
        QTest::mouseMove(&window, at);
        EXPECT_TRUE(testing::timersPast(600));
        return tip->property("visible").toBool();
    };

    EXPECT_FALSE(restAt(away));
    EXPECT_TRUE(restAt(onGear));
    QTest::mouseClick(&window, Qt::LeftButton, {}, onGear);
    EXPECT_TRUE(testing::timersPast(600));
    EXPECT_FALSE(tip->property("visible").toBool());
    EXPECT_FALSE(restAt(onGear + QPoint(1, 0)));
    EXPECT_FALSE(restAt(away));
    EXPECT_TRUE(restAt(onGear));
}

TEST(PanelViewsTest, ADisabledButtonDrawsAtFourTenths) {
    for (double scale : {1.0, 1.5}) {
        const PanelGrab locked = scenes().grab("runes-locked", scale);
        ASSERT_TRUE(locked.items.count("rebirthButton"));
        const QRectF button = locked.items.at("rebirthButton");
        const QPoint inside(static_cast<int>(button.left() + 4 * scale), static_cast<int>(button.center().y()));
        const QColor disabled = locked.image.pixelColor(inside);
        // Over the box's cell ground.
        EXPECT_TRUE(near(disabled, blend(PanelStyle::yellow(), PanelStyle::cell(), 0.4)))
            << disabled.name().toStdString();

        // Open, whether the rebirth pays runes or none.
        for (const char* scene : {"runes", "runes-unpaid"}) {
            const PanelGrab open = scenes().grab(scene, scale);
            const QRectF enabled = open.items.at("rebirthButton");
            const QColor colour = open.image.pixelColor(static_cast<int>(enabled.left() + 4 * scale),
                                                        static_cast<int>(enabled.center().y()));
            EXPECT_TRUE(near(colour, PanelStyle::yellow())) << scene << " " << colour.name().toStdString();
        }
    }
}

// The colour at `dx` points in from an item's left edge, on its middle row.
QColor insideLeft(const PanelGrab& grab, const std::string& item, double dx, double scale) {
    const QRectF rect = grab.items.at(item);
    return grab.image.pixelColor(static_cast<int>(rect.left() + dx * scale), static_cast<int>(rect.center().y()));
}

TEST(PanelViewsTest, WhileAConnectionRunsEveryConnectButtonFades) {
    for (double scale : {1.0, 1.5}) {
        // Codex's connect button, idle and while Claude Code connects.
        const QColor idle = insideLeft(scenes().grab("spirits-connected", scale), "connect-1", 4, scale);
        const QColor busy = insideLeft(scenes().grab("spirits-connecting", scale), "connect-1", 4, scale);
        EXPECT_TRUE(near(idle, PanelStyle::cyan())) << idle.name().toStdString();
        EXPECT_TRUE(near(busy, blend(PanelStyle::cyan(), PanelStyle::panel(), 0.4))) << busy.name().toStdString();
    }
}

TEST(PanelViewsTest, ShutSwitchesAndDimmedPickersKeepTheirStateInPaleColours) {
    for (double scale : {1.0, 1.5}) {
        // The strip is off: the icon switch shows on, at half strength.
        const QColor shut = insideLeft(scenes().grab("settings-display", scale), "statusIconSwitch", 4, scale);
        EXPECT_TRUE(near(shut, blend(PanelStyle::cyan(), PanelStyle::panel(), 0.5))) << shut.name().toStdString();
        // Choosing is off: the selected profile (the first) is drawn on the line colour.
        const QColor dimmed = insideLeft(scenes().grab("settings-game", scale), "profilePicker", 2, scale);
        EXPECT_TRUE(near(dimmed, PanelStyle::line())) << dimmed.name().toStdString();
    }
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

TEST(PanelViewsTest, TheBattleTabShowsTheCardOfTheGame) {
    struct Case {
        const char* scene;
        std::set<std::string> shown;
    };
    const std::vector<Case> cases{
        {"battle-fresh", {}},
        {"battle-boss", {"bossCard", "fightButton"}},
        {"battle-stalled", {"stallCard", "runesButton"}},
        {"battle-resting", {}},
        {"battle-live", {"liveScene"}},
    };
    const std::vector<std::string> parts{"bossCard", "fightButton", "stallCard", "runesButton", "liveScene"};
    for (const auto& c : cases) {
        const PanelGrab grab = scenes().grab(c.scene, 1);
        for (const auto& part : parts) {
            EXPECT_EQ(grab.items.count(part) == 1, c.shown.count(part) == 1) << c.scene << " " << part;
        }
        // The still scene is drawn in the box: not all of it is black.
        ASSERT_TRUE(grab.items.count("sceneBox")) << c.scene;
        const QRect box = grab.items.at("sceneBox").toRect().adjusted(12, 40, -12, -12);
        int lit = 0;
        for (int y = box.top(); y < box.bottom(); y += 4) {
            for (int x = box.left(); x < box.right(); x += 4) {
                lit += grab.image.pixelColor(x, y).value() > 40 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 20) << c.scene;
    }
}

// Beside a status line long enough to wrap, the sky's button keeps room for
// its label and stays in view at every scale the pixel face rounds
// differently at: the status wraps at the width it is given, not at a narrow
// one met while the row was laid out, which left it one word a line and the
// button below the page's fold.
TEST(PanelViewsTest, TheSkyButtonKeepsItsLabelBesideAWrappingStatus) {
    for (const double scale : {1.0, 1.25, 1.4, 1.5}) {
        const PanelGrab grab = scenes().grab("settings-display", scale);
        ASSERT_TRUE(grab.items.count("skyUseLocation")) << scale;
        ASSERT_TRUE(grab.items.count("skyStatus")) << scale;
        const QRectF button = grab.items.at("skyUseLocation");
        const QRectF status = grab.items.at("skyStatus");
        const QRectF page = grab.items.at("pageArea");
        // More than the 20 x 18 points around the label.
        EXPECT_GT(button.width(), 40 * scale) << scale;
        EXPECT_GT(button.height(), 18 * scale) << scale;
        EXPECT_TRUE(page.contains(button)) << scale;
        EXPECT_LE(status.right(), button.left()) << scale;
        // The status's two lines.
        EXPECT_GT(status.width(), 100 * scale) << scale;
        EXPECT_LT(status.height(), 40 * scale) << scale;
    }
}

// With the sky's block on, the Display page runs on below the tab and shows
// its scroll mark; its rows keep clear of the mark: no control (the switches'
// round ends, the last status icon, "Off", "150%", the sky's button) and no
// separator is drawn under it or up against it, only the page's ground.
TEST(PanelViewsTest, TheDisplayPageKeepsClearOfItsScrollMark) {
    for (const double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grab("settings-display", scale);
        ASSERT_TRUE(grab.items.count("pageScrollMark")) << scale;
        // The items' places in the window's points, the picture in its pixels.
        const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        const auto pixels = [ratio](const QRectF& rect) { return QRectF(rect.topLeft() * ratio, rect.size() * ratio); };
        const QRectF mark = pixels(grab.items.at("pageScrollMark"));
        const QRectF page = pixels(grab.items.at("pageArea"));
        ASSERT_LT(mark.height(), page.height()) << scale;
        ASSERT_TRUE(grab.items.count("displayPage")) << scale;
        EXPECT_LE(pixels(grab.items.at("displayPage")).right(), mark.left()) << scale;
        // Two device pixels left of the mark (the one beside it may take
        // the mark's smoothed edge), above the fade at the page's foot, show
        // the page's ground only.
        const QRgb ground = PanelStyle::panel().rgb();
        int drawn = 0;
        for (int y = static_cast<int>(std::ceil(page.top())); y < static_cast<int>(page.bottom() - 16 * scale * ratio);
             ++y) {
            for (int x = static_cast<int>(mark.left()) - 3; x < static_cast<int>(mark.left()) - 1; ++x) {
                drawn += grab.image.pixel(x, y) != ground ? 1 : 0;
            }
        }
        EXPECT_EQ(drawn, 0) << scale;
    }
}

// Opened from the Battle tab as a player opens it, each Settings page
// settles at every text size (and, run under QT_SCALE_FACTOR, on screens of
// 1.4 to 2 device pixels a point): no layout loop nor any other warning; its
// picker within the page; on the Display page no band under the Strip row's
// note (its height is its lines'), and the page whole in its area, the sky's
// switch in view and no scroll mark. While the tab was first laid out
// narrower than the panel, the pickers sized themselves to their row's
// width, which their own size set: the layout gave up, and kept the note's
// height from that narrow width.
TEST(PanelViewsTest, TheSettingsPagesSettleWhenOpenedFromAnotherTab) {
    const struct {
        const char* scene;
        const char* page;
        const char* picker;
    } cases[] = {{"root-settings", "gamePage", "profilePicker"},
                 {"root-settings-display", "displayPage", "stripPicker"}};
    for (const auto& c : cases) {
        for (const double scale : {1.0, 1.25, 1.5}) {
            const std::string where = std::string(c.scene) + "@" + std::to_string(scale);
            const PanelGrab grab = scenes().grab(c.scene, scale);
            EXPECT_TRUE(grab.warnings.isEmpty()) << where << ": " << grab.warnings.join("\n").toStdString();
            ASSERT_TRUE(grab.items.count("pageArea") && grab.items.count(c.page) && grab.items.count(c.picker))
                << where;
            const QRectF area = grab.items.at("pageArea");
            EXPECT_LE(grab.items.at(c.picker).right(), area.right() + 0.01) << where;
            if (std::string(c.page) != "displayPage") {
                continue;
            }
            const auto note = grab.texts.find("settingNote");
            ASSERT_NE(note, grab.texts.end()) << where;
            EXPECT_LT(note->second.spare, 1) << where;
            EXPECT_LE(grab.items.at(c.page).bottom(), area.bottom() + 0.01) << where;
            EXPECT_FALSE(grab.items.count("pageScrollMark")) << where;
            ASSERT_TRUE(grab.items.count("skyToggle")) << where;
            EXPECT_TRUE(area.contains(grab.items.at("skyToggle"))) << where;
        }
    }
}

// Every picture is drawn at a whole number of points per pixel of its own,
// each point the panel's scale in device pixels, Text size and the screen's
// alike (run again on a screen of 2, QT_SCALE_FACTOR): the class cards'
// heroes at two points a pixel, the History tab's run icons at one.
TEST(PanelViewsTest, EveryPictureFollowsThePanelsScale) {
    testing::guiApplication();
    const double screen = QGuiApplication::primaryScreen()->devicePixelRatio();
    const struct {
        const char* scene;
        const char* kind;  // the pictures of a known scale, by their address
        double points;
    } cases[] = {
        {"class-first", "/portrait/", 2},
        {"history", "/bust/", 1},
        {"gear", "/item/", 0},
        {"grimoire-classes", "/", 0},
        {"settings-display", "/status/", 1},
    };
    for (const double text : {1.0, 1.5}) {
        const double scale = text * screen;
        for (const auto& c : cases) {
            const PanelGrab grab = scenes().grab(c.scene, text);
            int known = 0;
            for (const auto& sprite : grab.sprites) {
                ASSERT_FALSE(sprite.pixels.isEmpty()) << c.scene << ": " << sprite.source.toStdString();
                const double across = sprite.rect.width() / (sprite.pixels.width() * scale);
                const double down = sprite.rect.height() / (sprite.pixels.height() * scale);
                const std::string where =
                    std::string(c.scene) + " at " + std::to_string(text) + ": " + sprite.source.toStdString();
                EXPECT_NEAR(across, down, 1e-6) << where;
                EXPECT_GE(across, 1 - 1e-6) << where;
                EXPECT_NEAR(across, std::round(across), 1e-6) << where;
                if (c.points > 0 && sprite.source.contains(QLatin1String(c.kind))) {
                    EXPECT_NEAR(across, c.points, 1e-6) << where;
                    ++known;
                }
            }
            EXPECT_TRUE(c.points == 0 || known > 0) << c.scene;
        }
    }
}

TEST(PanelViewsTest, ThePanelIsDrawnAtItsScaleAndReportedHeight) {
    for (double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grab("root-runes", scale);
        EXPECT_EQ(grab.image.width(), static_cast<int>(460 * scale));
        ASSERT_TRUE(grab.items.count("panelFrame"));
        // The frame's scene rectangle is the panel's height at the scale.
        const QRectF frame = grab.items.at("panelFrame");
        EXPECT_NEAR(frame.width(), 460 * scale, 0.01);
        EXPECT_NEAR(grab.image.height(), std::ceil(frame.height()), 1);
        EXPECT_LT(frame.height(), 380 * scale);
    }
    const PanelGrab first = scenes().grab("root-first", 1.5);
    EXPECT_EQ(first.image.height(), 570);
}

// Every run line of the History list shows its stage and its level whole, at
// every text size (and, run under QT_SCALE_FACTOR, on scaled screens).
TEST(PanelViewsTest, HistoryRunLinesShowTheStageAndTheLevel) {
    for (double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grab("history-long", scale);
        const auto [first, end] = grab.texts.equal_range("runStageLine");
        ASSERT_EQ(std::distance(first, end), 3) << scale;
        for (auto line = first; line != end; ++line) {
            EXPECT_FALSE(line->second.cut) << scale << ": " << line->second.text.toStdString();
        }
    }
}

// The share preview is the card shrunk by area averaging to the device pixels
// it covers: not a smaller picture enlarged (blocks of doubled pixels), nor a
// bilinear shrink that drops pixels.
TEST(PanelViewsTest, TheSharePreviewIsTheCardAveragedToItsDevicePixels) {
    const QImage card = scenes().card("card-long");
    for (double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grab("share", scale);
        ASSERT_TRUE(grab.items.contains("sharePreview"));
        // The window's pixels per point: the picture is as wide as the panel.
        const double ratio = grab.image.width() / (460 * scale);
        const QRectF place = grab.items.at("sharePreview");
        const QRect pixels(
            QPoint(static_cast<int>(std::lround(place.x() * ratio)), static_cast<int>(std::lround(place.y() * ratio))),
            QSize(static_cast<int>(std::lround(place.width() * ratio)),
                  static_cast<int>(std::lround(place.height() * ratio))));
        const QImage expected = card.convertToFormat(QImage::Format_RGB32)
                                    .scaled(pixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Inside the rounded frame and its line; the preview may lie a pixel
        // off where its points round to.
        double least = 255;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QImage shown = grab.image.copy(pixels.translated(dx, dy)).convertToFormat(QImage::Format_RGB32);
                double difference = 0;
                int counted = 0;
                for (int y = 16; y < shown.height() - 16; ++y) {
                    for (int x = 16; x < shown.width() - 16; ++x) {
                        const QColor a = shown.pixelColor(x, y);
                        const QColor b = expected.pixelColor(x, y);
                        difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                      std::abs(a.blue() - b.blue());
                        ++counted;
                    }
                }
                ASSERT_GT(counted, 0);
                least = std::min(least, difference / counted / 3);
            }
        }
        // A picture enlarged from a smaller one, or shrunk by sampling,
        // strays by tens of levels along every edge of the card's texts.
        EXPECT_LT(least, 2.0) << scale;
    }
}

// Every switch of the settings pages is drawn whole where its place falls
// between device pixels (run under QT_SCALE_FACTOR 1.4 and 1.75 too): its
// round ends round, no seam across its track.
TEST(PanelViewsTest, TheSwitchesAreRoundAndWholeOnEveryScreen) {
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (const std::string scene : {"settings-game", "settings-display"}) {
        for (double scale : {1.0, 1.25, 1.5}) {
            const PanelGrab grab = scenes().grab(scene, scale);
            const double ratio = grab.image.width() / (460 * scale);
            const auto [first, end] = grab.places.equal_range("toggleTrack");
            ASSERT_GE(std::distance(first, end), 3) << scene << "@" << scale;
            for (auto place = first; place != end; ++place) {
                const QRectF pixels(place->second.topLeft() * ratio, place->second.size() * ratio);
                const int left = static_cast<int>(std::ceil(pixels.left()));
                const int right = static_cast<int>(std::floor(pixels.right())) - 1;
                const int top = static_cast<int>(std::ceil(pixels.top()));
                const int bottom = static_cast<int>(std::floor(pixels.bottom())) - 1;
                const int middle = static_cast<int>(pixels.center().y());
                // Between the knob's two places the track shows either way.
                const QColor track = grab.image.pixelColor(static_cast<int>(pixels.center().x()), middle);
                const std::string where =
                    scene + "@" + std::to_string(scale) + " at " + std::to_string(left) + "," + std::to_string(top);
                for (const QPoint corner : {QPoint(left + 1, top + 1), QPoint(right - 1, top + 1),
                                            QPoint(left + 1, bottom - 1), QPoint(right - 1, bottom - 1)}) {
                    EXPECT_GT(distance(grab.image.pixelColor(corner), track), 60)
                        << where << ": a corner filled at " << corner.x() << "," << corner.y();
                }
                for (int x = left + 2; x <= right - 2; ++x) {
                    EXPECT_GT(distance(grab.image.pixelColor(x, middle), PanelStyle::panel()), 60)
                        << where << ": a seam at " << x;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrovan
