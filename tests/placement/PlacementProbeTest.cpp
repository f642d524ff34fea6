#include "placement/PlacementProbe.h"

#include "placement/Printing.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

constexpr std::int32_t ownPID = 4242;
const Rect bareScreen{0, 0, 1920, 1080};
// The pill at the top centre of the bare screen.
const PlacementResult pillAtTop = PlacementResult::frame({850, 1039, 220, 35}, 1);
// A small window of another program over the top centre, kept above others,
// as a notch utility draws it.
const WindowInfo islandWindow{77, NotchApps::statusLevel, {810, 1030, 300, 50}};
// Our strip as the window manager lists it, kept above ordinary windows.
const WindowInfo ownStrip{ownPID, NotchApps::statusLevel, {850, 1039, 220, 35}};
// Another program's window kept above others, dropped down over the top centre.
const WindowInfo dropDown{55, NotchApps::statusLevel, {500, 500, 900, 580}};

struct Report {
    PlacementResult result;
    bool known;
    bool tall;
};

struct ProbeFixture : ::testing::Test {
    ManualMainQueue queue;
    ManualScreenSource screens;
    ManualWindowSource windows;
    ManualDesktopNotices notices;
    PlacementProbe probe{screens, windows, notices, queue, [this] { return queue.now(); }, ownPID};
    std::vector<Report> reports;

    ProbeFixture() {
        screens.screen = ScreenReading{bareScreen, bareScreen, 0, 1, std::nullopt};
        probe.onChange = [this](const PlacementResult& result, bool known, bool tall) {
            reports.push_back({result, known, tall});
        };
    }
};

TEST_F(ProbeFixture, StartReportsOnceAndAnUnchangedDesktopReportsNothing) {
    probe.start();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, pillAtTop);
    EXPECT_FALSE(reports[0].known);
    EXPECT_FALSE(reports[0].tall);

    const int reads = screens.reads;
    probe.start();
    EXPECT_EQ(screens.reads, reads) << "a second start measures nothing";
    EXPECT_EQ(notices.observerCount(), 2u) << "and registers nothing twice";

    notices.windowsChanged();
    probe.probe();
    probe.setSide(StripSide::left);
    queue.advance(60);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_GT(screens.reads, reads) << "the notice was measured, only nothing changed";

    probe.refresh();
    EXPECT_EQ(reports.size(), 2u) << "a refresh reports the same placement again";
}

TEST_F(ProbeFixture, AChangeSeenThroughANoticeOrASideChangeIsReported) {
    probe.start();
    // A top panel of 30 lowers the work area: the pill follows it.
    screens.screen = ScreenReading{bareScreen, {0, 0, 1920, 1050}, 30, 1, std::nullopt};
    notices.windowsChanged();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].result, PlacementResult::frame({850, 1009, 220, 35}, 1));

    // A window kept above others and hanging over the top centre is reported as a tall window.
    windows.listing.windows = {{55, NotchApps::statusLevel, {500, 500, 900, 550}}};
    const int reads = screens.reads;
    probe.setSide(StripSide::right);
    EXPECT_EQ(screens.reads, reads + 1);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[2].tall);
    EXPECT_EQ(reports[2].result, reports[1].result);

    // Our own window in the same place counts for nothing.
    windows.listing.windows[0].pid = ownPID;
    probe.probe();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_FALSE(reports[3].tall);
}

TEST_F(ProbeFixture, AScreenChangeReportsAtOnceAndAgainAfterItSettles) {
    probe.start();
    notices.screensChanged();
    EXPECT_EQ(reports.size(), 2u);
    queue.advance(0.9);
    // A second change restarts the settle time.
    notices.screensChanged();
    EXPECT_EQ(reports.size(), 3u);
    queue.advance(0.95);
    EXPECT_EQ(reports.size(), 3u);
    queue.advance(0.1);
    EXPECT_EQ(reports.size(), 4u) << "one second after the last change";
    queue.advance(10);
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_EQ(queue.activeTimers(), 0u);
}

TEST_F(ProbeFixture, APendingIslandIsLookedAtWhenTheGateFallsDue) {
    probe.start();
    windows.listing.windows = {islandWindow, ownStrip};
    notices.windowsChanged();
    // Until the island is accepted it is just a tall window over the top centre.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].tall);
    EXPECT_FALSE(probe.island().has_value());
    ASSERT_EQ(queue.timerSettings().size(), 1u);
    EXPECT_DOUBLE_EQ(queue.timerSettings()[0].first, 2.05);
    EXPECT_DOUBLE_EQ(queue.timerSettings()[0].second, 0.25);

    queue.advance(2.05);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[2].tall);
    ASSERT_TRUE(probe.island().has_value());
    EXPECT_EQ(*probe.island(), islandWindow.bounds);
    EXPECT_TRUE(probe.islandMovedStrip());
    EXPECT_NE(reports[2].result, pillAtTop) << "the pill steps aside";
    EXPECT_EQ(queue.activeTimers(), 0u) << "nothing pending any more";
}

TEST_F(ProbeFixture, TheIslandTimerWaitsTillJustAfterTheDeadlineButAtLeastATenth) {
    struct Case {
        double probeAt;
        double delay;
    };
    // The island is first seen at 0, so the gate's deadline is 2.
    for (const Case c : {Case{1.0, 1.05}, Case{1.93, 0.12}, Case{1.99, 0.1}}) {
        SCOPED_TRACE(c.probeAt);
        ManualMainQueue clock;
        PlacementProbe island{screens, windows, notices, clock, [&] { return clock.now(); }, ownPID};
        windows.listing.windows = {islandWindow};
        island.probe();
        island.poll(true);  // while polling no island timer runs
        EXPECT_EQ(clock.timerSettings().size(), 1u);
        clock.advance(c.probeAt);
        island.poll(false);
        ASSERT_EQ(clock.timerSettings().size(), 1u);
        EXPECT_NEAR(clock.timerSettings()[0].first, c.delay, 1e-9);
    }
}

TEST_F(ProbeFixture, PollingMeasuresEveryTwoSecondsUntilSwitchedOff) {
    probe.start();
    probe.poll(true);
    probe.poll(true);
    ASSERT_EQ(queue.timerSettings().size(), 1u);
    EXPECT_EQ(queue.timerSettings()[0], std::pair(2.0, 0.5));

    windows.listing.windows = {dropDown};
    queue.advance(1.9);
    EXPECT_EQ(reports.size(), 1u);
    queue.advance(0.1);
    EXPECT_EQ(reports.size(), 2u) << "the poll saw the tall window";

    probe.poll(false);
    windows.listing.windows.clear();
    queue.advance(10);
    EXPECT_EQ(reports.size(), 2u);
}

// A tall window counts only when it lies over the strip: before it in the
// list and kept at least as high (a window manager may list windows in the
// order they were made), or kept above others when the strip is not listed,
// and covering it. New and maximised windows at the top edge lie under it.
TEST_F(ProbeFixture, OnlyAWindowStackedOverTheStripIsATallWindow) {
    const WindowInfo ordinary{55, 0, {0, 330, 1210, 750}};
    const WindowInfo maximised{55, 0, {0, 0, 1920, 1080}};
    const WindowInfo ownPanel{ownPID, 0, {730, 659, 460, 380}};
    const WindowInfo ownOrdinaryStrip{ownPID, 0, ownStrip.bounds};
    struct Case {
        const char* name;
        std::vector<WindowInfo> frontToBack;
        bool tall;
    };
    const std::vector<Case> cases{
        {"an ordinary window at the top edge, under the strip", {ownStrip, ordinary}, false},
        {"the same window listed first, as fluxbox lists a newer window", {ordinary, ownStrip}, false},
        {"the same window raised over a strip not kept above", {ordinary, ownOrdinaryStrip}, true},
        {"a maximised window", {ownStrip, maximised}, false},
        {"a drop-down window over the strip", {dropDown, ownPanel, ownStrip, ordinary}, true},
        {"the strip not listed: an ordinary window", {ordinary}, false},
        {"the strip not listed: a window kept above", {dropDown}, true},
    };
    probe.start();
    for (const Case& c : cases) {
        windows.listing.windows = c.frontToBack;
        probe.probe();
        EXPECT_EQ(probe.tallWindowOverTop(), c.tall) << c.name;
    }
}

TEST_F(ProbeFixture, OnlyTheFullScreenStateCountsAsFullScreen) {
    // Without a top panel a maximised window of the active program fills the
    // whole monitor; it is no full screen for the strip.
    probe.start();
    windows.listing.windows = {{55, 0, bareScreen}};
    windows.listing.frontPID = 55;
    notices.windowsChanged();
    EXPECT_FALSE(probe.fullScreen()) << "a maximised window";

    windows.listing.fullScreen = true;
    notices.windowsChanged();
    EXPECT_TRUE(probe.fullScreen()) << "the active window in the full-screen state";

    windows.listing.fullScreen = false;
    notices.windowsChanged();
    EXPECT_FALSE(probe.fullScreen()) << "and its end";
}

TEST_F(ProbeFixture, NoScreenMeansNoReportAndStopLeavesNothingRunning) {
    screens.screen.reset();
    probe.start();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(probe.result().has_value());

    screens.screen = ScreenReading{bareScreen, bareScreen, 0, 1, std::nullopt};
    windows.listing.windows = {islandWindow};
    probe.poll(true);
    notices.screensChanged();
    probe.stop();
    EXPECT_EQ(queue.activeTimers(), 0u);
    EXPECT_EQ(notices.observerCount(), 0u);
    const auto before = reports.size();
    notices.screensChanged();
    notices.windowsChanged();
    queue.advance(30);
    EXPECT_EQ(reports.size(), before);

    probe.start();
    EXPECT_EQ(reports.size(), before + 1) << "a start after a stop reports again";
}

}  // namespace
}  // namespace kestrovan
