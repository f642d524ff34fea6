// The pixel face on the panel's screens as drawn: every text in it is the
// face rendered unscaled at a whole number of its 8-pixel grid (each dot a
// square block of one colour), whole (not cut by its place or shortened),
// at the text sizes and screen scales players use.

#include "panel/PanelScenes.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTestSupport.h"
#include "panel/PixelFaceCheck.h"

#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
// Named: the test programs build their files together.
namespace pixel_face_test {

PanelScenes& scenes() {
    static PanelScenes made;
    return made;
}

// Text size 100, 125 and 150 % on screens of 1, 1.25, 1.4, 1.5 and 2 device
// pixels per point: the panel draws at their product.
const std::vector<double>& combinedScales() {
    static const std::vector<double> all = [] {
        std::vector<double> scales;
        for (double text : {1.0, 1.25, 1.5}) {
            for (double screen : {1.0, 1.25, 1.4, 1.5, 2.0}) {
                scales.push_back(text * screen);
            }
        }
        std::sort(scales.begin(), scales.end());
        scales.erase(
            std::unique(scales.begin(), scales.end(), [](double a, double b) { return std::abs(a - b) < 1e-9; }),
            scales.end());
        return scales;
    }();
    return all;
}

// The tab bar at every combination; run on a screen of a pixel ratio of its
// own (QT_SCALE_FACTOR, a test of its own), at the three text sizes on it.
TEST(PixelFaceTest, TheTabBarReadsAtEveryScale) {
    testing::guiApplication();
    const bool scaledScreen = QGuiApplication::primaryScreen()->devicePixelRatio() != 1;
    for (double scale : scaledScreen ? std::vector<double>{1.0, 1.25, 1.5} : combinedScales()) {
        const PanelGrab grab = scenes().grabLabels("tabbar", scale);
        ASSERT_GE(grab.labels.size(), 7u) << scale;
        const auto wrong = testing::pixelFaceFaults(grab);
        EXPECT_TRUE(wrong.empty()) << "tabbar@" << scale << testing::joined(wrong);
    }
}

// Every screen on a screen of 1.4 (PanelViewsTest checks them at 100 and
// 150 %; the tab bar above takes every combination).
TEST(PixelFaceTest, EveryScreenReadsOnAScreenOfOnePointFour) {
    for (const auto& scene : PanelScenes::names()) {
        if (scene == "battle-live") {
            continue;  // the live scene's sprites move between the two pictures
        }
        const PanelGrab grab = scenes().grabLabels(scene, 1.4);
        const auto wrong = testing::pixelFaceFaults(grab);
        EXPECT_TRUE(wrong.empty()) << scene << "@1.4" << testing::joined(wrong);
    }
}

// The stat values stand out over their captions at every screen scale, and
// at the largest text size on the smallest and largest.
TEST(PixelFaceTest, TheBattleTabsValuesAreLargerThanTheirCaptions) {
    for (double scale : {1.0, 1.25, 1.4, 1.5, 2.0, 3.0}) {
        const PanelGrab grab = scenes().grabLabels("battle-fresh", scale);
        double caption = 0;
        double value = 0;
        for (const auto& label : grab.labels) {
            caption = label.text == QStringLiteral("LEVEL") ? label.pixelSize : caption;
            value = label.text == QStringLiteral("1") && value == 0 ? label.pixelSize : value;
        }
        ASSERT_GT(caption, 0) << scale;
        EXPECT_GT(value, caption) << scale;
    }
}

// A short value beside three others ("1 min" of rest) is drawn at their size
// at every text size (and, run under QT_SCALE_FACTOR, on scaled screens).
TEST(PixelFaceTest, TheBattleStatValuesShareOneSize) {
    for (double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grabLabels("battle-minute", scale);
        std::map<QString, double> sizes;
        for (const auto& label : grab.labels) {
            if (label.name == QStringLiteral("statValue")) {
                sizes[label.text] = label.pixelSize;
                EXPECT_FALSE(label.truncated) << label.text.toStdString() << "@" << scale;
            }
        }
        ASSERT_EQ(sizes.size(), 4u) << scale;
        ASSERT_TRUE(sizes.contains(QStringLiteral("1 min"))) << scale;
        for (const auto& [text, size] : sizes) {
            EXPECT_EQ(size, sizes.at(QStringLiteral("1 min"))) << text.toStdString() << "@" << scale;
        }
    }
}

// The rows of ink of the text `text` in the picture drawn: the rows where
// its item's area differs from the picture without the texts (0 when the
// text is not there).
int inkRows(const PanelGrab& grab, const QString& text) {
    const auto at =
        std::find_if(grab.labels.begin(), grab.labels.end(), [&](const auto& label) { return label.text == text; });
    if (at == grab.labels.end()) {
        return 0;
    }
    const QRect area = at->rect.toAlignedRect() & grab.image.rect();
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (grab.image.pixel(x, y) != grab.withoutLabels.pixel(x, y)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// At text sizes 125 and 150 % the small captions are drawn taller than at
// 100 %, about as much as the panel's scale, and every text still shows whole
// in its place (the tab names in their tabs); the values stay larger.
TEST(PixelFaceTest, TheCaptionsGrowWithThePanelsScale) {
    const std::vector<std::pair<std::string, QString>> captions{
        {"battle-fresh", QStringLiteral("LEVEL")},
        {"tabbar", QStringLiteral("Upgrades")},
        {"runes", QStringLiteral("RUNE SHOP")},
        {"runes", QStringLiteral("LV 0")},
    };
    for (const auto& [scene, text] : captions) {
        const int atFull = inkRows(scenes().grabLabels(scene, 1.0), text);
        ASSERT_GT(atFull, 0) << scene << ": " << text.toStdString();
        for (double scale : {1.25, 1.5}) {
            const PanelGrab grab = scenes().grabLabels(scene, scale);
            EXPECT_GE(inkRows(grab, text), static_cast<int>(atFull * scale))
                << scene << "@" << scale << ": " << text.toStdString() << " at 100 %: " << atFull << " rows";
            const auto wrong = testing::pixelFaceFaults(grab);
            EXPECT_TRUE(wrong.empty()) << scene << "@" << scale << testing::joined(wrong);
        }
    }
    for (double scale : {1.0, 1.25, 1.5}) {
        const PanelGrab grab = scenes().grabLabels("battle-fresh", scale);
        EXPECT_GT(inkRows(grab, QStringLiteral("1")), inkRows(grab, QStringLiteral("LEVEL"))) << scale;
    }
}

// The face at 100 % on a screen of 1 for a text of `size` points: the whole
// grids nearest, a stat value or title (10 points or more) two.
double faceAtFull(double size) {
    const double grids = std::max(1.0, std::round(size / 8));
    return 8 * (size >= 10 ? std::max(grids, 2.0) : grids);
}

// Text size and the screen's scale are one to the panel: at Text size 100,
// 125 and 150 % on this screen (run again on screens of 1.25, 1.4, 1.5 and 2,
// QT_SCALE_FACTOR) every text of the screens below is drawn about as large,
// against the panel, as at 100 % on a screen of 1, larger at each larger text
// size, whole and sharp, and the stat values at least 1.7 times as tall as
// their captions.
TEST(PixelFaceTest, EveryTextIsSizedOnTheCombinedScale) {
    testing::guiApplication();
    const double screen = QGuiApplication::primaryScreen()->devicePixelRatio();
    for (const char* scene : {"battle-fresh", "class-first", "runes", "tabbar", "settings-game", "gear"}) {
        std::map<std::string, double> before;
        for (const double text : {1.0, 1.25, 1.5}) {
            const double scale = text * screen;
            const std::string where =
                std::string(scene) + " at " + std::to_string(text) + " on " + std::to_string(screen);
            const PanelGrab grab = scenes().grabLabels(scene, text);
            ASSERT_FALSE(grab.labels.empty()) << where;
            const auto wrong = testing::pixelFaceFaults(grab);
            EXPECT_TRUE(wrong.empty()) << where << testing::joined(wrong);
            for (const auto& label : grab.labels) {
                if (label.size <= 0) {
                    continue;
                }
                const std::string name = label.text.toStdString();
                const double wanted = faceAtFull(label.size) * scale;
                // A text stepped down to fit its place keeps to the sizes
                // below (its caption's for a value).
                EXPECT_GE(label.pixelSize, (label.fitted ? 0.6 : 0.8) * wanted) << where << ": " << name;
                EXPECT_LE(label.pixelSize, 1.25 * wanted) << where << ": " << name;
                const std::string key = label.name.toStdString() + "/" + name;
                EXPECT_GE(label.pixelSize, before[key]) << where << ": " << name;
                before[key] = label.pixelSize;
            }
            if (std::string(scene) == "battle-fresh") {
                for (const auto& [caption, value] : {std::pair{"LEVEL", "1"}, {"GOLD", "0"}, {"REST", "0 min"}}) {
                    const int captionRows = inkRows(grab, QString::fromLatin1(caption));
                    ASSERT_GT(captionRows, 0) << where << ": " << caption;
                    EXPECT_GE(inkRows(grab, QString::fromLatin1(value)), 1.7 * captionRows) << where << ": " << value;
                }
            }
        }
    }
}

// A text resized while another lays itself out (anchored to its edge) lays
// itself out again for its new width: its line stays against its right edge.
TEST(PixelFaceTest, ATextResizedByAnotherTextsLayoutFollowsItsNewWidth) {
    testing::guiApplication();
    PanelStyle::setDeviceScale(1);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Kestrovan.Panel\nItem {\n  width: 200\n"
        "  PixelText { objectName: \"first\"; id: first; text: \"A\" }\n"
        "  PixelText { objectName: \"second\"; anchors.left: first.right; anchors.right: parent.right;"
        " horizontalAlignment: Qt.AlignRight; text: \"B\" }\n}",
        QUrl(QStringLiteral("qrc:/pixel-text-anchored/host.qml")));
    std::unique_ptr<QObject> host(component.create());
    ASSERT_NE(host, nullptr) << component.errorString().toStdString();
    auto* first = host->findChild<QQuickItem*>(QStringLiteral("first"));
    auto* second = host->findChild<QQuickItem*>(QStringLiteral("second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (const char* text : {"A", "A LONGER TEXT", "AB"}) {
        first->setProperty("text", QString::fromLatin1(text));
        const int right = second->property("lineOffsets").toList().value(0).toInt() +
                          static_cast<int>(std::lround(second->implicitWidth()));
        EXPECT_EQ(right, static_cast<int>(second->width())) << text;
    }
}

// A value too long for its box at its own size ("2 hr, 25 min" of rest) steps
// down no smaller than its caption and shows whole, at every screen scale.
TEST(PixelFaceTest, ALongBattleValueKeepsItsCaptionsSize) {
    for (double scale : {1.0, 1.25, 1.4, 1.5, 2.0, 3.0}) {
        const PanelGrab grab = scenes().grabLabels("battle-resting", scale);
        const auto find = [&](const QString& text) {
            const auto at = std::find_if(grab.labels.begin(), grab.labels.end(),
                                         [&](const auto& label) { return label.text == text; });
            return at == grab.labels.end() ? nullptr : &*at;
        };
        const auto* caption = find(QStringLiteral("REST"));
        const auto* value = find(QStringLiteral("2 hr, 25 min"));
        ASSERT_TRUE(caption && value) << scale;
        EXPECT_GE(value->pixelSize, caption->pixelSize) << scale;
        EXPECT_FALSE(value->truncated) << scale;
    }
}

// The captions are drawn at the face size nearest their size at the scale
// where they fit (PanelStyleTest has the sizes): on a screen of 1.4 the 12
// pixels of 11.2, not the 10 below.
TEST(PixelFaceTest, CaptionsTakeTheNearestFaceSize) {
    const PanelGrab grab = scenes().grabLabels("battle-fresh", 1.4);
    const auto level = std::find_if(grab.labels.begin(), grab.labels.end(),
                                    [](const auto& label) { return label.text == QStringLiteral("LEVEL"); });
    ASSERT_NE(level, grab.labels.end());
    EXPECT_EQ(level->pixelSize, 12);
}

// The texts of a row share one face size: the tab names, stepped down
// together when one would not fit its tab at the captions' size (on a screen
// of 1.4 the row of eight needs 487 pt at 12 pixels and has 440), and the
// stat boxes' captions, stepped down together when a value does not fit its
// box even at their size; each whole, the value as large as its caption;
// and a segmented picker's titles, stepped down together where the setting's
// name beside it would be cut. On screens of 1.25 to 2 at Text size 100, 125
// and 150 %.
TEST(PixelFaceTest, ARowsTextsShareOneFaceSize) {
    for (double screen : {1.25, 1.4, 1.5, 1.75, 2.0}) {
        for (double text : {1.0, 1.25, 1.5}) {
            const double scale = screen * text;
            const std::string where = std::to_string(screen) + " x " + std::to_string(text);
            const PanelGrab tabs = scenes().grabLabels("tabbar", scale);
            std::set<double> names;
            for (const auto& label : tabs.labels) {
                if (label.name.startsWith(QStringLiteral("tabName"))) {
                    names.insert(label.pixelSize);
                    EXPECT_FALSE(label.truncated) << where << ": " << label.text.toStdString();
                }
            }
            ASSERT_EQ(names.size(), 1u) << "tab names at " << where;
            EXPECT_GE(*names.begin(),
                      PanelStyle::smallerFacePixels(PanelStyle::facePixels(PanelStyle::captionSize, scale)))
                << where;

            const PanelGrab battle = scenes().grabLabels("battle-resting", scale);
            std::set<double> captions;
            double rest = 0;
            double restValue = 0;
            for (const auto& label : battle.labels) {
                for (const char* caption : {"LEVEL", "STAGE", "GOLD", "REST"}) {
                    if (label.text == QString::fromLatin1(caption)) {
                        captions.insert(label.pixelSize);
                        rest = label.text == QStringLiteral("REST") ? label.pixelSize : rest;
                    }
                }
                if (label.text == QStringLiteral("2 hr, 25 min")) {
                    restValue = label.pixelSize;
                    EXPECT_FALSE(label.truncated) << where;
                }
            }
            EXPECT_EQ(captions.size(), 1u) << "stat captions at " << where;
            EXPECT_GE(restValue, rest) << where;

            const PanelGrab settings = scenes().grabLabels("settings-game", scale);
            std::set<double> titles;
            for (const auto& label : settings.labels) {
                for (const char* title : {"Class", "Attack", "Defense", "Gold"}) {
                    if (label.text == QString::fromLatin1(title)) {
                        titles.insert(label.pixelSize);
                    }
                }
            }
            EXPECT_EQ(titles.size(), 1u) << "picker titles at " << where;
            const auto [first, end] = settings.texts.equal_range("settingName");
            ASSERT_NE(first, end) << where;
            for (auto at = first; at != end; ++at) {
                EXPECT_FALSE(at->second.cut) << where << ": " << at->second.text.toStdString();
            }
        }
    }
}

}  // namespace pixel_face_test
}  // namespace kestrovan
