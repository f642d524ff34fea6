#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "placement/DisplaySettings.h"
#include "program/GamesPanel.h"
#include "shell/QtPanelWindow.h"
#include "shell/XDesktop.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include <chrono>
#include <memory>
#include <set>

Q_IMPORT_QML_PLUGIN(Kestrovan_PanelPlugin)

namespace kestrovan {
namespace {

// The game's panel as the program makes it: its root and art provider made
// with the views in the window's engine. Closed for its delay, it gives back
// the views, the live battle scene, the root and the engine, and stops
// observing the game; the next open makes them again from the panel's state,
// on the tab that was chosen, drawn as before.
TEST(PanelRelease, TheGamesPanelGivesBackItsViewsAndRootAndOpensAgainOnTheSameTab) {
    KESTROVAN_NEEDS_DISPLAY();
    testing::GamesPanel made;
    QtPanelWindow& panel = made.panel;
    PanelState& state = made.state;
    const QPointer<PanelRoot>& root = made.root;
    panel.setReleaseDelay(std::chrono::milliseconds(300));
    const Rect frame{730, 1080 - 41 - PanelRoot::fullPanelHeight, PanelRoot::width, PanelRoot::fullPanelHeight};
    // The tab bar, which shows the chosen tab.
    const QRect tabBar(730, 41, 460, 40);
    // The tab bar once drawn: its tabs in more than a handful of colours, the
    // same in two screenshots in a row.
    const auto drawnTabBar = [&](const std::string& name) {
        QImage last;
        return testing::screenshotShowing(tabBar, name, [&](const QImage& shot) {
            std::set<QRgb> colours;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    colours.insert(shot.pixel(x, y));
                }
            }
            const bool same = shot == last;
            last = shot;
            return same && colours.size() > 8;
        });
    };
    const auto open = [&] {
        panel.open(frame, false);
        state.setIsOpen(true);
        EXPECT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    };

    open();
    const QImage battle = drawnTabBar("release-battle.png");
    ASSERT_NE(root, nullptr);
    state.setTab(PanelTab::gear);
    EXPECT_TRUE(testing::waitFor([&] { return testing::screenshot(tabBar, "release-gear.png") != battle; }))
        << "the tab bar shows the chosen tab";
    const QImage gear = drawnTabBar("release-gear.png");
    EXPECT_NE(gear, battle) << "the tab bar shows the chosen tab";
    const QPointer<QQuickItem> views = panel.content();

    panel.close();
    state.setIsOpen(false);
    ASSERT_TRUE(testing::waitFor([&] { return panel.content() == nullptr; }));
    EXPECT_TRUE(views.isNull());
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(state.tab(), PanelTab::gear);

    // Awaited as the picture it should be: what lies there before the first
    // frame lands can hold still across two screenshots.
    open();
    EXPECT_EQ(
        testing::screenshotShowing(tabBar, "release-gear-again.png", [&](const QImage& shot) { return shot == gear; }),
        gear);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(panel.contentsMade(), 2);
    EXPECT_EQ(root->tab(), static_cast<int>(PanelTab::gear));
    state.setTab(PanelTab::battle);
    EXPECT_EQ(testing::screenshotShowing(tabBar, "release-battle-again.png",
                                         [&](const QImage& shot) { return shot == battle; }),
              battle);
    panel.close();
    state.setIsOpen(false);
    EXPECT_TRUE(testing::waitFor([&] { return panel.content() == nullptr; }));
}

}  // namespace
}  // namespace kestrovan
