/*
 * Checks the rules that sort windows near the notch into islands, status items, tall windows and
 * full-screen windows, and that recognise running notch apps. All of them work on plain lists and
 * rectangles, so no real desktop is needed. Rectangles have their origin at the bottom left with y
 * growing upwards; a window touches the top of the laptop screen when y plus height is 982.
 */
#include "placement/NotchApps.h"

#include "placement/Printing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Passed as the program's own process id; its windows must not count as islands, status items or
// tall windows.
constexpr std::int32_t own = 100;
constexpr std::int32_t other = 200;
// The horizontal centre is 756, and a menu bar 37 high has its lower edge at 945.
const Rect laptop{0, 0, 1512, 982};

TEST(NotchApps, IslandIsASmallWindowOverTheTopCentreReachingBelowTheBar) {
    struct Case {
        std::string name;
        WindowInfo window;
        // Height of the menu bar; 0 stands for a hidden one.
        double menuBar;
        bool island;
    };
    // With a bar of 37 the edge is 945: a window reaching down to 944 is refused, one reaching
    // 942.9 is accepted. A hidden bar puts the edge at 982 - 40 = 942, so 941 fails and 939
    // passes. Ending exactly at the centre, 556 + 200 = 756, does not count as lying over it.
    const std::vector<Case> cases = {
        {"island", {other, 0, {600, 922, 312, 60}}, 37, true},
        {"too tall", {other, 0, {600, 921, 312, 61}}, 37, false},
        {"not below the bar", {other, 0, {600, 944, 312, 38}}, 37, false},
        {"just below the bar", {other, 0, {600, 942.9, 312, 39.1}}, 37, true},
        {"off centre", {other, 0, {760, 922, 200, 60}}, 37, false},
        {"ends at the centre", {other, 0, {556, 922, 200, 60}}, 37, false},
        {"too wide", {other, 0, {100, 922, 1210, 60}}, 37, false},
        {"too narrow", {other, 0, {700, 922, 119, 60}}, 37, false},
        {"below the top", {other, 0, {600, 920, 312, 60}}, 37, false},
        {"own window", {own, 0, {600, 922, 312, 60}}, 37, false},
        {"negative layer", {other, -1, {600, 922, 312, 60}}, 37, false},
        {"status layer", {other, 25, {600, 922, 312, 60}}, 37, true},
        {"hidden bar counts as 40, not below", {other, 0, {600, 941, 312, 41}}, 0, false},
        {"hidden bar counts as 40, below", {other, 0, {600, 939, 312, 43}}, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotchApps::isIsland(c.window, laptop, c.menuBar, own), c.island) << c.name;
    }
}

TEST(NotchApps, IslandIsTheUnionOfIslandWindows) {
    const std::vector<WindowInfo> windows = {
        {other, 0, {600, 922, 200, 60}},
        {other, 0, {0, 0, 800, 600}},  // an ordinary window
        {other + 1, 0, {700, 930, 212, 52}},
    };
    // The two island windows span 600 to 800 and 700 to 912, and the lower one starts at 922,
    // which gives 312 by 60. They belong to different processes, so the union is not kept per
    // program.
    EXPECT_EQ(NotchApps::island(windows, laptop, 37, own), (Rect{600, 922, 312, 60}));
    // Without an island window the result is empty, not a rectangle of size zero.
    EXPECT_EQ(NotchApps::island({windows[1]}, laptop, 37, own), std::nullopt);
}

TEST(NotchApps, StatusItemsAreNarrowStatusLevelWindowsOfOthersOnTheScreen) {
    const std::vector<WindowInfo> windows = {
        {other, 25, {1100, 958, 399, 24}},  // kept
        {other, 25, {1000, 958, 400, 24}},  // too wide
        {other, 25, {900, 944, 30, 38}},    // taller than the bar
        {other, 25, {1600, 958, 30, 24}},   // on another screen
        {other, 25, {1512, 958, 30, 24}},   // only touches this one
        {own, 25, {800, 958, 30, 24}},      // the program's own
        {other, 0, {700, 958, 30, 24}},     // not at the status level
        {other, 25, {-10, 958, 30, 24}},    // partly on the screen: kept
    };
    const std::vector<Rect> expected = {{1100, 958, 399, 24}, {-10, 958, 30, 24}};
    // The items come back in the order of the window list.
    EXPECT_EQ(NotchApps::statusItems(windows, laptop, 37, own), expected);
    // A hidden bar yields no status items, whereas isIsland works with 40 in its place.
    EXPECT_TRUE(NotchApps::statusItems(windows, laptop, 0, own).empty());
}

TEST(NotchApps, TallWindowHangsFromTheTopOverTheCentre) {
    struct Case {
        std::string name;
        WindowInfo window;
        bool tall;
    };
    // The height must exceed 40, so 40.5 is enough. The layer does not matter here, but a window
    // as wide as the screen is left out, as is one whose top ends at 980.
    const std::vector<Case> cases = {
        {"40 high", {other, 0, {600, 942, 312, 40}}, false},
        {"40.5 high", {other, 0, {600, 941.5, 312, 40.5}}, true},
        {"any layer", {other, 3, {600, 800, 312, 182}}, true},
        {"screen-wide", {other, 0, {0, 0, 1512, 982}}, false},
        {"below the top", {other, 0, {600, 800, 312, 180}}, false},
        {"off centre", {other, 0, {800, 800, 312, 182}}, false},
        {"own window", {own, 0, {600, 800, 312, 182}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotchApps::tallWindowAtTopCenter({c.window}, laptop, own), c.tall) << c.name;
    }
}

// An island 60 high over the centre meets the tall-window rule as well, so its windows have to be
// taken out before that rule is applied.
TEST(NotchApps, WithoutIslandDropsTheWindowsInsideIt) {
    const std::vector<WindowInfo> windows = {
        {other, 0, {600, 922, 200, 60}},
        {other, 0, {600, 800, 312, 182}},
        {other, 0, {700, 930, 212, 52}},
    };
    EXPECT_EQ(NotchApps::withoutIsland(windows, std::nullopt), windows);
    // The middle window overlaps the island but reaches down to 800, so it is not inside and
    // stays.
    EXPECT_EQ(NotchApps::withoutIsland(windows, Rect{600, 922, 312, 60}), (std::vector<WindowInfo>{windows[1]}));
}

TEST(NotchApps, FullscreenNeedsAnOrdinaryWindowOfTheFrontAppCoveringTheScreen) {
    // The second window is one point short of the screen's height.
    const std::vector<WindowInfo> windows = {{other, 0, laptop}, {other + 1, 0, {0, 0, 1512, 981}}};
    EXPECT_TRUE(NotchApps::isFullscreen(windows, other, laptop));
    EXPECT_FALSE(NotchApps::isFullscreen(windows, other + 1, laptop));
    EXPECT_FALSE(NotchApps::isFullscreen(windows, std::nullopt, laptop));
    // It covers the screen, but a window at layer 25 is not an ordinary one.
    EXPECT_FALSE(NotchApps::isFullscreen({{other, 25, laptop}}, other, laptop));
}

TEST(NotchApps, KnownNotchAppsAndTheOrganisersSwitch) {
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, DefaultsValue, std::less<>> preferences;
    // Reads the map by reference, so each assignment below is seen by the next call. It also fails
    // the test if a preference of any other app is asked for.
    const NotchApps::PreferenceReader read = [&](std::string_view key, std::string_view app) {
        EXPECT_EQ(app, NotchApps::bartender);
        const auto found = preferences.find(key);
        return found == preferences.end() ? std::nullopt : std::optional(found->second);
    };
    const auto featureOff = [&](std::string_view id) { return NotchApps::featureOff(id, read); };
    const std::string bartender(NotchApps::bartender);

    // The entry without an identifier is passed over and does not stop the search.
    EXPECT_TRUE(NotchApps::anyRunning({std::nullopt, "wiki.qaq.NotchDrop"}, featureOff));
    EXPECT_FALSE(NotchApps::anyRunning({std::nullopt, "org.example.editor"}, featureOff));
    EXPECT_TRUE(NotchApps::anyRunning({bartender}, featureOff));  // preference absent
    preferences["topShelfEnabled"] = true;
    EXPECT_TRUE(NotchApps::anyRunning({bartender}, featureOff));
    preferences["topShelfEnabled"] = std::string("NO");
    EXPECT_TRUE(NotchApps::anyRunning({bartender}, featureOff));
    preferences["topShelfEnabled"] = false;
    // Only a stored boolean false switches the feature off; a missing value, true and the text
    // "NO" all left the app counting as running.
    EXPECT_FALSE(NotchApps::anyRunning({bartender}, featureOff));
    EXPECT_TRUE(NotchApps::anyRunning({bartender, "theboringteam.boringnotch"}, featureOff));
    EXPECT_FALSE(NotchApps::featureOff("wiki.qaq.NotchDrop", read));
}

TEST(NotchApps, CoordinateConversions) {
    // Turns a distance from the top into one from the bottom: 982 - 0 - 37 = 945, and below 1080 -
    // 50 - 40 = 990.
    EXPECT_EQ(NotchApps::appKitRect({100, 0, 300, 37}, 982), (Rect{100, 945, 300, 37}));
    EXPECT_EQ(NotchApps::appKitRect({100, 50, 300, 40}, 1080), (Rect{100, 990, 300, 40}));

    const Rect left{0, 945, 661, 37};
    const Rect right{851, 945, 661, 37};
    const NotchAreas same{left, right};
    EXPECT_EQ(NotchApps::notchAreas(left, right, laptop), same);
    // A screen to the right of the primary one, areas reported relative to it.
    const Rect second{1920, 100, 1512, 982};
    const NotchAreas moved{{1920, 1045, 661, 37}, {2771, 1045, 661, 37}};
    EXPECT_EQ(NotchApps::notchAreas(left, right, second), moved);
    // Areas that already lie on the screen are not shifted again; relative ones were moved by the
    // screen's origin, as in 851 + 1920 = 2771.
    EXPECT_EQ(NotchApps::notchAreas(moved.left, moved.right, second), moved);
}

}  // namespace
}  // namespace kestrovan
