/*
 * Checks where the strip goes on a screen and at what scale, or why it stays hidden. The layout
 * cases start from a screen with or without a notch, change a few input fields, run place() and
 * compare the result with a worked one. The y axis points up, so a 37-point bar on the 982-point
 * screen starts at y = 945. A full-size strip is 220 points wide and, away from the menu bar, 35
 * high. The later tests call the smaller rules directly: scale by height, cap at the notch,
 * movement threshold and the island's effect.
 */
#include "placement/Placement.h"

#include "placement/Printing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// A notched laptop screen: the notch is 190 points wide, between x = 661 and 851.
PlacementInput notched(StripSide side, double bar) {
    PlacementInput input;
    input.screenFrame = {0, 0, 1512, 982};
    input.menuBarHeight = bar;
    // The areas stay 37 points high whatever bar is, so the cases with a lower bar show that a
    // strip beside the notch takes its height from the menu bar: bar 20 gives y = 982 - 20 = 962.
    input.notch = NotchAreas{{0, 945, 661, 37}, {851, 945, 661, 37}};
    input.side = side;
    input.backingScale = 2;
    return input;
}

PlacementInput plain(StripSide side = StripSide::left) {
    PlacementInput input;
    input.screenFrame = {0, 0, 1920, 1080};
    input.menuBarHeight = 24;
    input.side = side;
    input.backingScale = 1;
    return input;
}

// Hidden results have no frame to read, so they go through operator== before placed() is
// dereferenced. Frames get a tolerance because some expected values come from divisions such as
// 190 / 220.
bool near(const PlacementResult& a, const PlacementResult& b) {
    if (a.hiddenReason() || b.hiddenReason()) {
        return a == b;
    }
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    const PlacedStrip& p = *a.placed();
    const PlacedStrip& q = *b.placed();
    return close(p.rect.x, q.rect.x) && close(p.rect.y, q.rect.y) && close(p.rect.width, q.rect.width) &&
           close(p.rect.height, q.rect.height) && close(p.scale, q.scale);
}

PlacementResult frame(double x, double y, double w, double h, double scale) {
    return PlacementResult::frame({x, y, w, h}, scale);
}
PlacementResult hidden(HiddenReason reason) {
    return PlacementResult::hidden(reason);
}

TEST(Place, LayoutsBesideBelowAndWithoutANotch) {
    const Rect island{600, 922, 312, 60};
    // The notch is narrower than a full strip, so a strip below it shrinks to fit: the scale is
    // about 0.864 and the height about 30.2.
    const double below = 190.0 / 220;
    struct Case {
        std::string name;
        PlacementInput input;
        PlacementResult expected;
    };
    // Beside the notch the width follows the scale while the height fills the bar. Bar 32 gives
    // scale 0.75, so the width is 165 and x = 661 - 165 = 496.
    std::vector<Case> cases = {
        {"left, full bar", notched(StripSide::left, 37), frame(441, 945, 220, 37, 1)},
        {"left, bar 32", notched(StripSide::left, 32), frame(496, 950, 165, 32, 0.75)},
        {"left, bar 20", notched(StripSide::left, 20), frame(551, 962, 110, 20, 0.5)},
        {"right, full bar", notched(StripSide::right, 37), frame(851, 945, 220, 37, 1)},
        {"right, bar hidden", notched(StripSide::right, 0), hidden(HiddenReason::menuBarHidden)},
        {"below the notch", notched(StripSide::belowNotch, 37), frame(661, 945 - 35 * below, 190, 35 * below, below)},
        {"pill", plain(), frame(850, 1039, 220, 35, 1)},
    };
    // The edit works on this case's own copy of the input before it is stored, so no case inherits
    // another's changes.
    auto add = [&](std::string name, PlacementInput input, auto edit, PlacementResult expected) {
        edit(input);
        cases.push_back({std::move(name), std::move(input), expected});
    };
    // At backing scale 2 a bar of 24 would allow scale 0.5; at 1 only the full size is allowed,
    // and that needs 35 points.
    add(
        "left, bar 24 on a plain-density screen", notched(StripSide::left, 24),
        [](PlacementInput& in) { in.backingScale = 1; }, hidden(HiddenReason::tooShort));
    add(
        "below the notch on a plain-density screen", notched(StripSide::belowNotch, 37),
        [](PlacementInput& in) { in.backingScale = 1; }, hidden(HiddenReason::tooShort));
    add(
        "right, item far from the notch", notched(StripSide::right, 37),
        [](PlacementInput& in) {
            in.statusItems = {{1100, 945, 30, 37}};
        },
        frame(851, 945, 220, 37, 1));
    // The strip would cover 851 to 1071. The first item listed leaves it room, so only looking on
    // to the second, at 900, gives this result.
    add(
        "right, item near the notch", notched(StripSide::right, 37),
        [](PlacementInput& in) {
            in.statusItems = {{1100, 945, 30, 37}, {900, 945, 24, 37}};
        },
        hidden(HiddenReason::noSpace));
    add(
        "right, item straddling the notch's edge", notched(StripSide::right, 37),
        [](PlacementInput& in) {
            in.statusItems = {{840, 945, 30, 37}};
        },
        hidden(HiddenReason::noSpace));
    // The item lies inside the strip's 441 to 661, yet the frame is the same as without it.
    add(
        "left ignores status items", notched(StripSide::left, 37),
        [](PlacementInput& in) {
            in.statusItems = {{500, 945, 30, 37}};
        },
        frame(441, 945, 220, 37, 1));
    // A bar of 0 normally hides the strip; in a full-screen space the last known height takes its
    // place.
    add(
        "right, full screen keeps the last bar", notched(StripSide::right, 0),
        [](PlacementInput& in) {
            in.isFullscreenSpace = true;
            in.lastMenuBarHeight = 37;
        },
        frame(851, 945, 220, 37, 1));
    add(
        "left, no last bar in full screen", notched(StripSide::left, 0),
        [](PlacementInput& in) { in.isFullscreenSpace = true; }, hidden(HiddenReason::menuBarHidden));
    add(
        "below the notch, under a lower island", notched(StripSide::belowNotch, 37),
        [&](PlacementInput& in) { in.island = island; }, frame(661, 922 - 35 * below, 190, 35 * below, below));
    // 100 / 220 is about 0.45, below the smallest scale, so 0.5 is used. The strip is 110 wide,
    // centred on 756, and sticks out 5 points on each side of the notch.
    add(
        "below a narrow notch", notched(StripSide::belowNotch, 37),
        [](PlacementInput& in) {
            in.notch = NotchAreas{{0, 945, 706, 37}, {806, 945, 706, 37}};
        },
        frame(701, 927.5, 110, 17.5, 0.5));
    // The scale stops at 1 however wide the notch is; the strip is centred under it at 756 - 110 =
    // 646.
    add(
        "below a wide notch", notched(StripSide::belowNotch, 37),
        [](PlacementInput& in) {
            in.notch = NotchAreas{{0, 945, 606, 37}, {906, 945, 606, 37}};
        },
        frame(646, 910, 220, 35, 1));
    // A 6-point gap is kept from the island: 600 - 6 - 220 = 374 here, and 912 + 6 = 918 on the
    // right.
    add(
        "left of an island", notched(StripSide::left, 37), [&](PlacementInput& in) { in.island = island; },
        frame(374, 945, 220, 37, 1));
    add(
        "right of an island", notched(StripSide::right, 37), [&](PlacementInput& in) { in.island = island; },
        frame(918, 945, 220, 37, 1));
    // Items are walked left to right whatever their list order: the first
    // pushes the start past the second, which then pushes it further.
    add(
        "right of an island, items past it", notched(StripSide::right, 37),
        [&](PlacementInput& in) {
            in.island = island;
            // The start is 918, then 930 + 6 = 936, then 945 + 6 = 951. The item at 700 is left of
            // the island and has no effect, and the strip ends at 1171, before 1400.
            in.statusItems = {{1400, 945, 30, 37}, {925, 945, 20, 37}, {900, 945, 30, 37}, {700, 945, 30, 37}};
        },
        frame(951, 945, 220, 37, 1));
    // The pill stays centred on 960, so 40 free points on the right allow a width of 80 at most,
    // whatever is free on the left.
    add(
        "pill, item right of centre", plain(),
        [](PlacementInput& in) {
            in.statusItems = {{1000, 1056, 30, 24}};
        },
        hidden(HiddenReason::noSpace));
    add(
        "pill, items on both sides", plain(),
        [](PlacementInput& in) {
            in.statusItems = {{600, 1056, 30, 24}, {1200, 1056, 30, 24}};
        },
        frame(850, 1039, 220, 35, 1));
    // The item ends at 884, so the left edge moves to 890. That is 70 from the centre, and the
    // right edge comes in equally: width 140, still at scale 1.
    add(
        "pill, narrowed symmetrically", plain(),
        [](PlacementInput& in) {
            in.statusItems = {{854, 1056, 30, 24}};
        },
        frame(890, 1039, 140, 35, 1));
    add(
        "pill right of an island", plain(StripSide::right),
        [](PlacementInput& in) {
            in.island = Rect{860, 1040, 200, 40};
        },
        frame(1066, 1039, 220, 35, 1));
    add(
        "pill left of an island", plain(StripSide::left),
        [](PlacementInput& in) {
            in.island = Rect{860, 1040, 200, 40};
        },
        frame(634, 1039, 220, 35, 1));
    // Without a notch, belowNotch takes the left part here. The item begins before the island, so
    // the strip ends at 850 - 6 = 844.
    add(
        "pill left of an island and an item overlapping it", plain(StripSide::belowNotch),
        [](PlacementInput& in) {
            in.island = Rect{860, 1040, 200, 40};
            in.statusItems = {{850, 1056, 20, 24}};
        },
        frame(624, 1039, 220, 35, 1));
    // Only 1066 to 1144 is free on the right, so the strip goes to the left although the right was
    // asked for.
    add(
        "pill beside an island, right part too short", plain(StripSide::right),
        [](PlacementInput& in) {
            in.island = Rect{860, 1040, 200, 40};
            in.statusItems = {{1150, 1056, 30, 24}};
        },
        frame(634, 1039, 220, 35, 1));
    // The left part is now limited too, to 736 to 854, or 118 points, and neither part is wide
    // enough.
    add(
        "pill beside an island, no room", plain(StripSide::right),
        [](PlacementInput& in) {
            in.island = Rect{860, 1040, 200, 40};
            in.statusItems = {{1150, 1056, 30, 24}, {700, 1056, 30, 24}};
        },
        hidden(HiddenReason::noSpace));

    for (const auto& c : cases) {
        const auto actual = place(c.input);
        EXPECT_TRUE(near(actual, c.expected)) << c.name << ": got " << ::testing::PrintToString(actual) << ", want "
                                              << ::testing::PrintToString(c.expected);
    }
}

TEST(Place, ScaleForAHeight) {
    struct Case {
        double height, backingScale;
        std::optional<double> scale;
    };
    // The steps lie at 35, 35 * 0.75 = 26.25 and 35 * 0.5 = 17.5, each inclusive. Below the last
    // one 0.5 still holds, and the reduced scales are refused at backing scales 1 and 1.5.
    const std::vector<Case> cases = {
        {35, 1, 1.0},   {60, 1, 1.0}, {34.9, 2, 0.75},         {26.25, 2, 0.75},        {26.2, 2, 0.5},
        {17.5, 2, 0.5}, {10, 2, 0.5}, {34.9, 1, std::nullopt}, {30, 1.5, std::nullopt}, {30, 3, 0.75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Placement::hiBitScale(c.height, c.backingScale), c.scale) << c.height << " at " << c.backingScale;
    }
}

TEST(Place, NotchCapOnlyForAStripHangingFromTheNotch) {
    // The right area's bottom is the lower one.
    const NotchAreas notch{{0, 945, 661, 37}, {851, 940, 661, 42}};
    struct Case {
        StripSide side;
        double top;
        bool withNotch;
        double cap;
    };
    // The strip's top must meet the lower bottom edge, 940, within a small tolerance: 0.4 points
    // off passes and 0.5 does not.
    const std::vector<Case> cases = {
        {StripSide::belowNotch, 940, true, 8},   {StripSide::belowNotch, 940.4, true, 8},
        {StripSide::belowNotch, 939.5, true, 0}, {StripSide::belowNotch, 945, true, 0},
        {StripSide::left, 940, true, 0},         {StripSide::belowNotch, 940, false, 0},
    };
    for (const auto& c : cases) {
        const Rect frame{661, c.top - 30, 190, 30};
        const auto areas = c.withNotch ? std::optional(notch) : std::nullopt;
        EXPECT_EQ(Placement::notchCap(c.side, frame, areas), c.cap) << "top " << c.top;
    }
}

TEST(Place, ShouldMoveOnlyBeyondFourPoints) {
    // Each edge is compared by itself, so a change of size counts only through the edges it moves.
    const Rect from{0, 0, 100, 20};
    EXPECT_FALSE(shouldMove(from, from));
    EXPECT_FALSE(shouldMove(from, {4, 0, 100, 20}));
    EXPECT_TRUE(shouldMove(from, {4.5, 0, 100, 20}));
    EXPECT_FALSE(shouldMove(from, {0, -4, 100, 24}));
    EXPECT_TRUE(shouldMove(from, {0, 0, 100, 24.5}));  // only the top edge moves
    EXPECT_TRUE(shouldMove(from, {0, 0, 104.5, 20}));  // only the right edge moves
}

TEST(Place, IslandMovesStripOnlyWhenThePlacementDiffers) {
    EXPECT_FALSE(islandMovesStrip(notched(StripSide::belowNotch, 37)));
    EXPECT_FALSE(islandMovesStrip(plain()));
    const Rect insideGap{670, 950, 170, 32};
    const Rect lower{670, 930, 170, 52};
    // The island lies within the notch's 661 to 851. Even with the 6-point gap it reaches only 664
    // and 846, so the strips at either side stay put.
    for (const auto side : {StripSide::left, StripSide::right}) {
        auto input = notched(side, 37);
        input.island = lower;
        EXPECT_FALSE(islandMovesStrip(input)) << rawValue(side);
    }
    auto below = notched(StripSide::belowNotch, 37);
    below.island = insideGap;
    EXPECT_FALSE(islandMovesStrip(below));
    // The bottom at 930 is below the notch's 945, so the strip has to hang lower; insideGap ends
    // at 950 and changes nothing.
    below.island = lower;
    EXPECT_TRUE(islandMovesStrip(below));
    auto pill = plain();
    pill.island = Rect{860, 1040, 200, 40};
    EXPECT_TRUE(islandMovesStrip(pill));
}

}  // namespace
}  // namespace kestrovan
