/*
 * Checks the panel's geometry and its rune figures as plain calculations: numbers go in, the
 * result is compared, and the tests make no window. The tab bar cases follow one rule, that gaps
 * and fixed tabs are paid for first and the flexible tabs share what is left. The rune cases start
 * from a new game and standard rules, then overwrite just the fields under test, including extreme
 * ones.
 */
#include "panel/PanelLayout.h"

#include "core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace kestrovan {
namespace {

// The ideals sum to 398: 374 for the seven flexible tabs and 24 for the fixed last one. The widths
// expected below depend on both sums.
const std::vector<double> tabIdeals{50, 66, 34, 66, 42, 58, 58, 24};
const std::vector<bool> tabFlexible{true, true, true, true, true, true, true, false};

TEST(TabBarLayoutTest, SurplusIsSharedEquallyAndFillsTheRowExactly) {
    // Seven gaps of 3 leave 419 of the 440. That is 21 more than the ideals, so each flexible tab
    // gains 3 and the fixed one stays at 24.
    const auto widths = TabBarLayout::widths(tabIdeals, tabFlexible, 440, 3);
    EXPECT_EQ(widths, (std::vector<double>{53, 69, 37, 69, 45, 61, 61, 24}));
    EXPECT_DOUBLE_EQ(std::accumulate(widths.begin(), widths.end(), 0.0) + 7 * 3, 440);
}

TEST(TabBarLayoutTest, ShortfallIsTakenInProportionAndNeverDividesByZero) {
    const auto narrow = TabBarLayout::widths(tabIdeals, tabFlexible, 300, 3);
    EXPECT_DOUBLE_EQ(narrow[1], 45);  // 255 x 66 / 374
    EXPECT_DOUBLE_EQ(narrow[7], 24);
    // Most shrunken widths are fractions, such as 255 x 50 / 374, so their sum is compared with a
    // tolerance.
    EXPECT_NEAR(std::accumulate(narrow.begin(), narrow.end(), 0.0) + 21, 300, 1e-9);

    struct Case {
        std::vector<double> ideal;
        std::vector<bool> flexible;
        double available;
        std::vector<double> expected;
    };
    // In the first row gaps take 6 and the fixed tab 24, so 70 is split 40 to 60 into 28 and 42.
    // In the second the rest is -10 and the widths stop at zero. The last row has no ideals to be
    // in proportion to, so its 10 is shared equally.
    const std::vector<Case> cases{
        {{40, 60, 24}, {true, true, false}, 100, {28, 42, 24}},
        {{40, 60, 24}, {true, true, false}, 20, {0, 0, 24}},  // not even the fixed tab fits
        {{}, {}, 100, {}},
        {{10, 20}, {false, false}, 5, {10, 20}},  // all fixed: the ideals whatever the room
        {{0, 0, 24}, {true, true, false}, 10, {0, 0, 24}},
        {{0, 0}, {true, true}, 13, {5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TabBarLayout::widths(c.ideal, c.flexible, c.available, 3), c.expected) << c.available;
    }
}

TEST(TabBarLayoutTest, MeasuresItsIdealsUnlessGivenAWidth) {
    EXPECT_EQ(TabBarLayout::measuredWidth({10, 20, 30}, 3, std::nullopt), 66);
    EXPECT_EQ(TabBarLayout::measuredWidth({10, 20, 30}, 3, 440), 440);
    // No tabs means no gaps either, so the width is 0 and not -3.
    EXPECT_EQ(TabBarLayout::measuredWidth({}, 3, std::nullopt), 0);
}

TEST(FitHeightTest, TakesTheChildsHeightUpToTheProposal) {
    // The arguments are the child's size, then the proposed width and height; a missing child
    // takes no room.
    EXPECT_EQ(fitHeight(std::nullopt, 440, 380), (PanelSize{0, 0}));
    EXPECT_EQ(fitHeight(PanelSize{440, 500}, 440, 380), (PanelSize{440, 380}));
    EXPECT_EQ(fitHeight(PanelSize{440, 500}, 440, std::nullopt), (PanelSize{440, 500}));
    EXPECT_EQ(fitHeight(PanelSize{300, 120}, std::nullopt, 380), (PanelSize{300, 120}));
}

TEST(CardCenterTest, AboveWhenItFitsElseBelowElseTheRoomierSideInsideTheContainer) {
    const PanelRect container{0, 0, 440, 300};
    const PanelSize card{120, 60};
    struct Case {
        PanelRect cell;
        PanelPoint expected;
    };
    // A card needs 66 beside its cell: 60 of height and a gap of 6. Half its width is 60, which
    // keeps its centre between 60 and 380.
    const std::vector<Case> cases{
        {{100, 200, 80, 20}, {140, 200 - 6 - 30}},  // room above
        {{100, 40, 80, 20}, {140, 60 + 6 + 30}},    // no room above: below
        {{0, 200, 40, 20}, {60, 164}},              // kept inside on the left
        {{400, 200, 40, 20}, {380, 164}},           // and on the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cardCenter(c.cell, card, container), c.expected) << c.cell.x << "," << c.cell.y;
    }
    // Room on neither side: the roomier one (here above), clamped into the container.
    const PanelRect tight{0, 0, 440, 100};
    // The first cell has 50 above and 30 below, and its centre of 14 is pushed down to 30. The
    // second has 20 above and 60 below, and 76 is pulled back to 70.
    EXPECT_EQ(cardCenter({100, 50, 80, 20}, card, tight), (PanelPoint{140, 30}));
    EXPECT_EQ(cardCenter({100, 20, 80, 20}, card, tight), (PanelPoint{140, 70}));
    // A container narrower than the card: the card's left edge on the container's.
    EXPECT_EQ(cardCenter({10, 200, 20, 20}, card, {5, 0, 100, 300}).x, 65);
    // A container that does not start at the origin.
    EXPECT_EQ(cardCenter({100, 120, 80, 20}, card, {0, 100, 440, 200}).y, 140 + 6 + 30);
}

TEST(RunesModelTest, StartStageIsTheSmallerOfReachAndBossAtLeastOne) {
    Rules rules = Rules::standard();
    rules.rebirthStartFraction = 0.5;
    rules.bossEvery = 20;
    struct Case {
        std::int64_t best, runMax, boss, expected;
    };
    // The second row takes half of 95, the run's stage, not of 90, and drops the fraction of 47.5.
    // The last row's half stage is raised to 1.
    const std::vector<Case> cases{{40, 35, 20, 20}, {90, 95, 40, 47}, {1, 1, 0, 1}};
    for (const auto& c : cases) {
        GameState state = Engine::newGame(HeroClass::mage, 1).state;
        state.bestStage = c.best;
        state.run.maxStage = c.runMax;
        state.highestBossDefeated = c.boss;
        EXPECT_EQ(RunesModel::rebirthStartStage(state, rules), c.expected) << c.best;
    }
    // A damaged save's figures stay whole numbers instead of overflowing.
    GameState huge = Engine::newGame(HeroClass::mage, 1).state;
    huge.bestStage = std::numeric_limits<std::int64_t>::max();
    huge.highestBossDefeated = std::numeric_limits<std::int64_t>::max();
    rules.rebirthStartFraction = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RunesModel::rebirthStartStage(huge, rules), 1);
    rules.rebirthStartFraction = 4;
    EXPECT_EQ(RunesModel::rebirthStartStage(huge, rules), std::numeric_limits<std::int64_t>::max());
}

TEST(RunesModelTest, RunePowerIsAWholePercentage) {
    Rules rules = Rules::standard();
    // Halves round away from zero, NaN becomes 0 and a figure too large for the integer stops at
    // its maximum.
    const std::vector<std::pair<double, std::int64_t>> cases{
        {0.25, 25}, {0.005, 1}, {-0.005, -1}, {std::nan(""), 0}, {1e300, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& [power, percent] : cases) {
        rules.runePower = power;
        EXPECT_EQ(RunesModel::runePowerPercent(rules), percent) << power;
    }
}

}  // namespace
}  // namespace kestrovan
