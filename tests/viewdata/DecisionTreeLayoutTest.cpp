#include "viewdata/DecisionTreeLayout.h"

#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace kestrovan {
namespace decision_tree_test {

using Ref = TreeLayout::NodeRef;
using Link = TreeLayout::Link;

const Locale enUS{"en_US"};

Choice up(UpgradeID id) {
    return choice::Upgrade{id};
}
Choice evo(EvolutionID id) {
    return choice::Evolution{id};
}

Decision decision(std::vector<Choice> offered, std::int64_t picked, std::int64_t level = 1, bool automatic = false) {
    return Decision{std::move(offered), picked, level, 0, automatic};
}

// A three-choice offer that picks `pick` at index `at`.
Decision picks(Choice pick, std::int64_t at = 1) {
    std::vector<Choice> offered{up(UpgradeID::overclock), up(UpgradeID::redundancy), up(UpgradeID::hotfix)};
    offered[static_cast<std::size_t>(at)] = pick;
    return decision(std::move(offered), at);
}

RunRecord runOf(std::vector<Decision> decisions) {
    RunRecord record;
    record.decisions = std::move(decisions);
    return record;
}

TEST(DecisionTreeLayoutTest, OneColumnPerAnswerAndThePathThroughTheValidPicks) {
    EXPECT_EQ(DecisionTreeLayout::layout(RunRecord{}), TreeLayout{});
    EXPECT_EQ(DecisionTreeLayout::canvasSize(TreeLayout{}), (Size{8, 88}));

    const std::vector<Choice> abc{up(UpgradeID::cleave), up(UpgradeID::smite), evo(EvolutionID::rollback)};
    const TreeLayout tree = DecisionTreeLayout::layout(runOf({
        decision(abc, 1, 2),
        decision(abc, -1, 3),
        decision(abc, 3, 4),
        decision(abc, std::numeric_limits<std::int64_t>::max(), 5),
        decision(abc, std::numeric_limits<std::int64_t>::min(), 6),
        decision({}, 0, 7),
        decision(abc, 2, 8),
    }));
    ASSERT_EQ(tree.columns.size(), 7u);
    EXPECT_EQ(tree.columns[0],
              (TreeLayout::Column{{{abc[0], false, false}, {abc[1], true, false}, {abc[2], false, false}}, 2}));
    for (std::size_t c = 1; c < 6; ++c) {
        for (const auto& node : tree.columns[c].nodes) {
            EXPECT_FALSE(node.picked) << c;
        }
        EXPECT_EQ(tree.columns[c].heroLevel, static_cast<std::int64_t>(c) + 2);
    }
    EXPECT_TRUE(tree.columns[5].nodes.empty());
    // The line runs straight from the first pick to the last.
    EXPECT_EQ(tree.path, (std::vector<Ref>{{0, 1}, {6, 2}}));
    EXPECT_TRUE(tree.links.empty());
    EXPECT_EQ(DecisionTreeLayout::canvasSize(tree), (Size{7 * 64 + 8, 88}));
}

TEST(DecisionTreeLayoutTest, EvolutionsLinkToTheLatestEarlierPickOfEachIngredient) {
    // raceCondition is stackOverflow + edgeCase; zeroDay is backstab + edgeCase.
    const TreeLayout tree = DecisionTreeLayout::layout(runOf({
        picks(up(UpgradeID::edgeCase), 0),
        picks(up(UpgradeID::stackOverflow), 2),
        picks(up(UpgradeID::edgeCase), 1),
        picks(evo(EvolutionID::raceCondition), 0),
        decision({up(UpgradeID::edgeCase)}, 5),  // invalid: the edgeCase of column 2 stays the latest
        picks(evo(EvolutionID::zeroDay), 2),
        picks(evo(EvolutionID::forkBomb), 1),  // fireball never picked
        picks(evo(EvolutionID::kernelPanic), 0),
    }));
    EXPECT_EQ(tree.links, (std::vector<Link>{
                              {{3, 0}, {1, 2}, UpgradeID::stackOverflow},
                              {{3, 0}, {2, 1}, UpgradeID::edgeCase},
                              {{5, 2}, {2, 1}, UpgradeID::edgeCase},
                              {{6, 1}, {1, 2}, UpgradeID::stackOverflow},
                          }));
    EXPECT_EQ(tree.path.size(), 7u);
}

TEST(DecisionTreeLayoutTest, AutomaticPicksJoinThePathAndMarkOnlyTheirNode) {
    const std::vector<Choice> two{up(UpgradeID::renew), up(UpgradeID::hotfix)};
    const TreeLayout tree = DecisionTreeLayout::layout(runOf({
        decision(two, 0, 9, true),
        decision(two, 2, 10, true),
        decision({evo(EvolutionID::rollback)}, 0, 11, true),
    }));
    EXPECT_EQ(tree.columns[0].nodes[0], (TreeLayout::Node{two[0], true, true}));
    EXPECT_EQ(tree.columns[0].nodes[1], (TreeLayout::Node{two[1], false, false}));
    EXPECT_EQ(tree.path, (std::vector<Ref>{{0, 0}, {2, 0}}));
    EXPECT_EQ(tree.links, (std::vector<Link>{{{2, 0}, {0, 0}, UpgradeID::renew}}));

    namespace Key = UIText::Key;
    const auto text = [](std::string_view key, std::int64_t level) {
        return UIText::text(key, textArguments(TextArgument::count(level)), enUS);
    };
    EXPECT_EQ(DecisionTreeLayout::heading(tree.columns[0], enUS), text(Key::historyAutoShort, 9));
    // Automatic, but with no valid pick no node carries the mark.
    EXPECT_EQ(DecisionTreeLayout::heading(tree.columns[1], enUS), text(Key::historyLevelShort, 10));
    EXPECT_NE(text(Key::historyAutoShort, 9), text(Key::historyLevelShort, 9));
}

TEST(DecisionTreeLayoutTest, LongOffersFallBelowTheCanvasAndAreNotShown) {
    std::vector<Choice> five;
    for (const UpgradeID id :
         {UpgradeID::overclock, UpgradeID::redundancy, UpgradeID::edgeCase, UpgradeID::cacheHit, UpgradeID::hotfix}) {
        five.push_back(up(id));
    }
    const TreeLayout tree = DecisionTreeLayout::layout(runOf({decision(five, 4)}));
    ASSERT_EQ(tree.columns[0].nodes.size(), 5u);
    EXPECT_EQ(tree.path, (std::vector<Ref>{{0, 4}}));
    for (std::size_t n = 0; n < 5; ++n) {
        // Rows 0 to 2 end at 22n + 32.5, inside the 88-high canvas; row 3 would end at 98.5.
        EXPECT_EQ(DecisionTreeLayout::isShown({0, n}), n < 3) << n;
    }
}

TEST(DecisionTreeLayoutTest, LabelsCountCharactersAsAReaderDoes) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"", ""},
        {"Hotfix", "Hotfix"},
        {"Eleven char", "Eleven char"},
        {"Twelve chars", "Twelve cha\u2026"},
        {"Garbage Collector", "Garbage Co\u2026"},
        // Ten accented letters made of two code points each and one more: whole.
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x"},
        // Twelve flags of two code points: ten flags and the ellipsis, never half a flag.
        {"\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"
         "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"
         "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA",
         "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"
         "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"
         "\u2026"},
        {"\u00FCberl\u00E4nge Wort", "\u00FCberl\u00E4nge \u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecisionTreeLayout::label(c.name), c.label) << c.name;
    }
    EXPECT_EQ(DecisionTreeLayout::label(up(UpgradeID::garbageCollector)),
              DecisionTreeLayout::label(GameText::name(UpgradeID::garbageCollector)));
    EXPECT_EQ(DecisionTreeLayout::label(evo(EvolutionID::raceCondition)),
              DecisionTreeLayout::label(GameText::name(EvolutionID::raceCondition)));
}

// A cut label's node tells its whole name under the pointer: the point maps
// to the node whose painted box holds it, and to none between boxes, below
// the shown rows or past the last column.
TEST(DecisionTreeLayoutTest, APointFindsTheNodeWhoseBoxHoldsIt) {
    std::vector<Choice> four{up(UpgradeID::garbageCollector), up(UpgradeID::redundancy), up(UpgradeID::hotfix),
                             up(UpgradeID::overclock)};
    const TreeLayout tree = DecisionTreeLayout::layout(
        runOf({picks(up(UpgradeID::hotfix)), decision(four, 0), picks(evo(EvolutionID::raceCondition), 2)}));
    const struct {
        Point at;
        std::optional<Ref> node;
    } cases[] = {
        {{32, 24}, Ref{0, 0}},     // the centre of the first node
        {{4.5, 16.5}, Ref{0, 0}},  // its top-left corner
        {{64 + 60.5, 32.5}, Ref{1, 0}}, {{128 + 32, 68}, Ref{2, 2}},
        {{64 + 2, 24}, std::nullopt},    // between two columns
        {{32, 35}, std::nullopt},        // between two rows
        {{32, 10}, std::nullopt},        // the heading
        {{64 + 32, 90}, std::nullopt},   // the fourth row, below the canvas
        {{192 + 32, 24}, std::nullopt},  // past the last column
        {{-1, 24}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecisionTreeLayout::nodeAt(tree, c.at), c.node) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(DecisionTreeLayout::name(four[0]), GameText::name(UpgradeID::garbageCollector));
    EXPECT_EQ(DecisionTreeLayout::name(evo(EvolutionID::raceCondition)), GameText::name(EvolutionID::raceCondition));
}

}  // namespace decision_tree_test
}  // namespace kestrovan
