#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "placement/DisplaySettings.h"
#include "program/GamesPanel.h"
#include "shell/QtPanelWindow.h"
#include "shell/ScreenGeometry.h"
#include "shell/XDesktop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickItem>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

// The panel's views load from its static QML plugin, which
// PanelReleaseTest.cpp imports for the whole program.

namespace kestrovan {
namespace {

// The first item of the tree under `root` named `name`; none without one.
QQuickItem* itemNamed(QQuickItem& root, const QString& name) {
    for (QQuickItem* child : root.childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* below = itemNamed(*child, name)) {
            return below;
        }
    }
    return nullptr;
}

// The game's panel at desktop scale 1.5 under openbox, its window taking the
// height its content measures as the program has it take it, and the pointer
// moved and clicked on it by the X server as a user's mouse does.
class PanelTooltip : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt reads the desktop scale once, when the application starts: the
        // test runs in a process of its own.
        if (testing::applicationSlot()) {
            GTEST_SKIP() << "the desktop scale is set before the application starts";
        }
        ::setenv("QT_SCALE_FACTOR", "1.5", 1);
        KESTROVAN_NEEDS_DISPLAY();
        if (!testing::onPath("xdotool")) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        KESTROVAN_WINDOW_MANAGER(openbox, true);
        made.emplace();
        made->state.onHeightChange = [this](double height) {
            made->panel.setHeight(height * made->settings.panelScale());
        };
        // Opened as a hover opens it, hanging 20 points below the screen's top.
        made->panel.prepare();
        const double height = made->state.height();
        made->panel.open(Rect{20, primaryGeometry().height() - 20 - height, PanelRoot::width, height}, false);
        made->state.setIsOpen(true);
        ASSERT_TRUE(testing::waitFor([&] { return made->panel.isExposed(); }));
        ASSERT_TRUE(testing::windowManagerCaughtUp());
        ASSERT_NE(made->panel.content(), nullptr);
        gear = itemNamed(*made->panel.content(), QStringLiteral("tab7"));
        ASSERT_NE(gear, nullptr);
        tip = gear->findChild<QObject*>(QStringLiteral("tabTip7"));
        ASSERT_NE(tip, nullptr);
    }

    bool tipShows() const { return tip->property("visible").toBool(); }

    // The centre of the tab numbered `tab` on the screen, in device pixels,
    // where the layout has it now.
    QPoint centreOf(int tab) const {
        QQuickItem* item = itemNamed(*made->panel.content(), QStringLiteral("tab%1").arg(tab));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return testing::xGeometry(made->panel).rect.topLeft() + (centre * made->panel.devicePixelRatio()).toPoint();
    }

    // The gear tab on the screen, in device pixels, where the layout has it now.
    QRect gearOnScreen() const {
        const double ratio = made->panel.devicePixelRatio();
        const QRectF scene = gear->mapRectToScene(QRectF(0, 0, gear->width(), gear->height()));
        return QRectF(scene.topLeft() * ratio, scene.size() * ratio)
            .toAlignedRect()
            .translated(testing::xGeometry(made->panel).rect.topLeft());
    }

    // Waits until the server has the window at the height the program asked
    // last, which differs from `before`, and Qt has heard all it sent.
    bool resizedFrom(int before) const {
        const bool resized = testing::waitFor([&] {
            const double server = testing::xGeometry(made->panel).rect.height();
            return made->panel.height() != before &&
                   std::abs(server - made->panel.height() * made->panel.devicePixelRatio()) < 1;
        });
        return resized && testing::windowManagerCaughtUp() && testing::xEventsHandled();
    }

    void moveTo(QPoint at) { testing::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}); }

    // Rests the pointer on the gear until its tooltip shows and clicks it:
    // 3 s after the click, and past the tooltip's delay once the window has
    // taken the Settings page's height and Qt has heard all the server sent
    // it, no tooltip shows with the pointer still on the gear. Off the gear
    // and back, it shows again.
    void clickTheGearFrom(PanelTab tab) {
        ASSERT_EQ(made->state.tab(), tab);
        const QPoint onGear = centreOf(7);
        moveTo(onGear);
        ASSERT_TRUE(testing::waitFor([&] { return tipShows(); })) << "the tooltip never showed on the gear";
        const double content = made->state.height();
        const int window = made->panel.height();
        testing::xdotool({"click", "1"});
        QElapsedTimer sinceClick;
        sinceClick.start();
        ASSERT_TRUE(testing::waitFor([&] { return made->state.tab() == PanelTab::settings; }));
        ASSERT_TRUE(testing::waitFor([&] { return made->state.height() != content; }))
            << "the Settings page is as tall as the tab it came from";
        ASSERT_TRUE(resizedFrom(window)) << "the window never took the Settings page's height";
        // Past the tooltip's delay after the last change the window saw, and
        // 3 s after the click.
        ASSERT_TRUE(testing::timersPast(std::max<int>(600, 3000 - static_cast<int>(sinceClick.elapsed()))));
        const QPoint at = testing::pointer();
        EXPECT_TRUE(at == onGear && gearOnScreen().contains(at))
            << "the pointer at " << at.x() << ", " << at.y() << " is not where it was put on the gear";
        EXPECT_FALSE(tipShows()) << "the tooltip came back with the pointer on the gear " << sinceClick.elapsed()
                                 << " ms after the click, the content going from " << content << " to "
                                 << made->state.height() << " points";

        moveTo(centreOf(6));
        ASSERT_TRUE(testing::xEventsHandled());
        ASSERT_TRUE(testing::timersPast(600));
        EXPECT_FALSE(tipShows());
        moveTo(onGear);
        EXPECT_TRUE(testing::waitFor([&] { return tipShows(); }))
            << "the tooltip did not come back once the pointer had left the gear and come back";
    }

    std::optional<testing::Openbox> openbox;
    std::optional<testing::GamesPanel> made;
    QQuickItem* gear = nullptr;
    QObject* tip = nullptr;
};

// A click on the gear puts its "Settings" tooltip away until the pointer
// leaves the gear. Going to Settings changes the window's height under the
// pointer, and the content, centred in the window, stands half the change
// off its place until the window has its new height: the gear moved out
// from under the still pointer and back, and the tooltip came back half a
// second later over the Settings page's buttons.
TEST_F(PanelTooltip, AtDesktopScale15AClickOnTheGearPutsItsTooltipAwayFromBattleAndFromSpirits) {
    clickTheGearFrom(PanelTab::battle);
    if (HasFatalFailure()) {
        return;
    }

    // To Spirits with a click on its tab, and from there to the gear.
    const int window = made->panel.height();
    moveTo(centreOf(6));
    testing::xdotool({"click", "1"});
    ASSERT_TRUE(testing::waitFor([&] { return made->state.tab() == PanelTab::spirits; }));
    ASSERT_TRUE(resizedFrom(window)) << "the window never took the Spirits page's height";
    clickTheGearFrom(PanelTab::spirits);
}

}  // namespace
}  // namespace kestrovan
