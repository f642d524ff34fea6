#include "app/ShellFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

// The fake strip reports visibility as the real one does: on screen while
// ordered front, not hidden for full screen and the session unlocked, once per
// change, and nothing after it stops observing.
TEST(ShellFakesTest, stripReportsVisibilityOncePerChange) {
    FakeStripWindow strip;
    std::vector<bool> reported;
    strip.onVisibilityChange = [&](bool visible) { reported.push_back(visible); };
    strip.orderFront();
    strip.orderFront();
    strip.setFullscreenActive(true);
    strip.setHideInFullscreen(false);
    strip.setHideInFullscreen(true);
    strip.setFullscreenActive(false);
    strip.setSessionLocked(true);
    strip.setSessionLocked(false);
    strip.stopObserving();
    strip.orderOut();
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true, false, true, false, true}));
    EXPECT_TRUE(strip.isOnScreen());

    strip.place({100, 945, 190, 30}, 8);
    EXPECT_EQ(strip.placedFrame(), (Rect{100, 945, 190, 30}));
    EXPECT_EQ(strip.cap, 8);
}

TEST(ShellFakesTest, panelKeepsItsTopWhenItsHeightChanges) {
    FakePanelWindow panel;
    panel.open({500, 520, 460, 380}, false);
    EXPECT_FALSE(panel.isKey());
    panel.setHeight(280);
    EXPECT_EQ(panel.frame(), (Rect{500, 620, 460, 280}));
    panel.activate();
    EXPECT_TRUE(panel.isKey());
    panel.close();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.isKey());
}

}  // namespace
}  // namespace kestrovan
