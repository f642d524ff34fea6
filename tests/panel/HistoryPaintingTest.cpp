/*
 * Checks the painted decision tree and share card by reading pixels back and comparing them with
 * the panel's colours. The tree tests turn a run into a layout, paint it whole or through a
 * window, and probe points computed from the grid of nodes, 64 apart across and 22 down. The card
 * tests go from run to card to picture, then look at corners or count coloured stretches along a
 * line. The fixtures start the application and register the fonts before each test body, as
 * measuring and painting text need both.
 */
#include "panel/HistoryPainting.h"

#include "base/Resources.h"
#include "panel/HistoryFixtures.h"
#include "panel/PanelArt.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTestSupport.h"
#include "panel/ShareCardPainter.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Compares red, green and blue separately and leaves alpha out, so transparency needs a check of
// its own. With the default tolerance 100 matches 102 but not 103.
bool sameColour(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string hex(const QColor& color) {
    return color.name().toStdString();
}

QColor classPink() {
    return historyColor(history_color::ClassPink{});
}

struct Painting : ::testing::Test {
    Painting() {
        testing::guiApplication();
        PanelStyle::registerFonts();
    }
};

TEST_F(Painting, TreeNodesAreFilledOnlyForValidPicksInTheirChoiceColour) {
    // Short run: fireball (a mage upgrade) picked, then cacheHit (shared), then
    // a pick of 5 among two offers (no node filled).
    const TreeLayout layout = DecisionTreeLayout::layout(fixtures::shortRun());
    const QImage image = decisionTreeImage(layout);
    // Three decisions give three columns of 64 and 8 more, 200 in all.
    ASSERT_EQ(image.size(), QSize(3 * 64 + 8, 88));
    // Just inside each node's left edge, beside its centred label.
    const auto node = [&](int column, int row) { return image.pixelColor(64 * column + 7, 22 * row + 24); };
    struct Case {
        int column;
        int row;
        QColor expected;
    };
    // Row 0 holds the pick in the first two columns, so those nodes are filled and the offers
    // passed over stay plain. Column 2 has just two offers, and its out-of-range pick fills
    // neither.
    for (const Case& c :
         {Case{0, 0, classPink()}, Case{0, 1, PanelStyle::cell()}, Case{1, 0, PanelStyle::cyan()},
          Case{1, 2, PanelStyle::cell()}, Case{2, 0, PanelStyle::cell()}, Case{2, 1, PanelStyle::cell()}}) {
        EXPECT_TRUE(sameColour(node(c.column, c.row), c.expected))
            << c.column << "," << c.row << ": " << hex(node(c.column, c.row)) << " not " << hex(c.expected);
    }
    // Below the third row nothing is drawn but the links' sag.
    EXPECT_EQ(image.pixelColor(3, 87).alpha(), 0);
}

TEST_F(Painting, NodeLabelsShowNamesOfElevenCharactersWholeInsideTheNode) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Eleven characters is the longest name shown whole. A longer one keeps its first ten and
    // gains an ellipsis, eleven again; Kernel Panic, at twelve, is the shortest name here that is
    // cut.
    for (const Case& c :
         {Case{"Backstab", "Backstab"}, Case{"Cache Hit", "Cache Hit"}, Case{"Edge Case", "Edge Case"},
          Case{"Overclock", "Overclock"}, Case{"Redundancy", "Redundancy"}, Case{"Breakpoint", "Breakpoint"},
          Case{"Memory Leak", "Memory Leak"}, Case{"Battle Hymn", "Battle Hymn"}, Case{"Billable Hours", "Billable H…"},
          Case{"Critical Path", "Critical P…"}, Case{"Garbage Collector", "Garbage Co…"},
          Case{"Song of Fortune", "Song of Fo…"}, Case{"Kernel Panic", "Kernel Pan…"}}) {
        const NodeLabel label = nodeLabel(c.name);
        EXPECT_EQ(label.text, QString::fromUtf8(c.shown)) << c.name;
        // On the 72-dpi pictures the tree is painted on, within the node.
        EXPECT_LE(pointWidth(label.font, label.text), nodeLabelRoom) << c.name;
        // The size is the same for whole and cut names: a long name is shortened, not set smaller.
        EXPECT_DOUBLE_EQ(label.font.pointSizeF(), 10.5) << c.name;
    }
}

TEST_F(Painting, ALongTreePaintsOnlyTheWindowAskedFor) {
    RunRecord run;
    for (int i = 0; i < 5000; ++i) {
        run.decisions.push_back(fixtures::decision(fixtures::up(UpgradeID::cleave), i + 1));
    }
    // An edited save: five offers in the last decision, the fifth picked.
    run.decisions.back().offered.resize(5, fixtures::up(UpgradeID::hotfix));
    // Index 4 would be drawn at y = 22 * 4 + 24 = 112, past the canvas height of 88.
    run.decisions.back().picked = 4;
    const TreeLayout layout = DecisionTreeLayout::layout(run);
    const double width = DecisionTreeLayout::canvasSize(layout).width;
    ASSERT_EQ(width, 5000 * 64 + 8);

    QImage window = paintImage(200, 88);
    {
        // The painter ends with this block, so painting on the image is finished before its pixels
        // are read.
        QPainter painter(&window);
        paintDecisionTree(painter, layout, width - 200, 200);
    }
    // The second-to-last column's pick sits where the whole canvas has it.
    const int x = static_cast<int>(64 * 4998 + 7 - (width - 200));
    EXPECT_TRUE(sameColour(window.pixelColor(x, 24), classPink())) << hex(window.pixelColor(x, 24));
    // The last column's pick lies below the canvas: its first row stays unpicked.
    EXPECT_TRUE(sameColour(window.pixelColor(x + 64, 24), PanelStyle::cell())) << hex(window.pixelColor(x + 64, 24));
}

// Members are built in the order they are declared, so the library must stay above the art that is
// built from it.
struct Card : Painting {
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art{library};
};

TEST_F(Card, CardsAre1200By630WithTheVioletGlowOnlyInTheTopLeftCorner) {
    RunRecord edited = fixtures::longRun();
    // The edited run joins the largest 64-bit counts to an empty list of decisions, so the card
    // has to cope with very long numbers and with no path at all.
    edited.kills = std::numeric_limits<std::int64_t>::max();
    edited.maxStage = std::numeric_limits<std::int64_t>::max();
    edited.decisions.clear();
    struct Case {
        const char* name;
        RunRecord run;
    };
    const QDir folder(QStringLiteral("panel-grabs"));
    QDir().mkpath(folder.path());
    for (const Case& c : {Case{"card-short", fixtures::shortRun()}, Case{"card-long", fixtures::longRun()},
                          Case{"card-edited", edited}}) {
        ShareCardPainter painter(art, {}, Locale{"en"});
        const ShareCard card(c.run, Locale{"en"});
        const auto png = painter.png(card);
        ASSERT_TRUE(png) << c.name;
        QImage image;
        // Decoding the PNG bytes makes the checks below cover the encoded file and not just the
        // painting.
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png->data()), static_cast<int>(png->size())));
        // Saved ahead of the size and colour checks, so that a card failing them can still be
        // looked at.
        image.save(folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png")));
        ASSERT_EQ(image.size(), QSize(1200, 630)) << c.name;
        EXPECT_TRUE(sameColour(image.pixelColor(0, 0), QColor::fromRgb(ShareCardPainter::glowViolet)))
            << c.name << " " << hex(image.pixelColor(0, 0));
        for (const QPoint corner : {QPoint(1199, 0), QPoint(0, 629), QPoint(1199, 629)}) {
            EXPECT_TRUE(sameColour(image.pixelColor(corner), PanelStyle::bg()))
                << c.name << " " << corner.x() << "," << corner.y() << " " << hex(image.pixelColor(corner));
        }
        // The same card paints the same pixels.
        EXPECT_EQ(painter.png(card), png) << c.name;
    }
}

TEST_F(Card, PathsFillBalancedRowsOfChips) {
    const auto isChip = [](const QColor& colour) {
        return sameColour(colour, PanelStyle::cyan(), 6) || sameColour(colour, classPink(), 6) ||
               sameColour(colour, PanelStyle::yellow(), 6);
    };
    // Chips along a line through the rows' lower parts, below the labels and
    // clear of the stars and the connector.
    const auto rowsOf = [&](const QImage& image) {
        int top = 270;  // below the text block, whose brand line is cyan too
        // Walks down column 54 to the first chip-coloured pixel. Without one, top reaches the
        // image height, the loop below never starts and the result is empty.
        while (top < image.height() && !isChip(image.pixelColor(54, top))) {
            ++top;
        }
        std::vector<int> rows;
        // Rows lie 102 pixels apart and are read 79 below their top: with top at 300 the lines are
        // 379, 481 and 583.
        for (int y = top + 79; y < image.height(); y += 102) {
            int chips = 0;
            bool inside = false;
            for (int x = 0; x < image.width(); ++x) {
                const bool chip = isChip(image.pixelColor(x, y));
                // Counts a chip only where its colour begins, so a wide chip counts once; the gap
                // after it resets the flag.
                chips += chip && !inside ? 1 : 0;
                inside = chip;
            }
            if (chips == 0) {
                break;
            }
            rows.push_back(chips);
        }
        return rows;
    };
    ShareCardPainter painter(art, {}, Locale{"en"});
    RunRecord nine = fixtures::longRun();
    nine.decisions.resize(9);
    struct Case {
        const char* name;
        RunRecord run;
        std::vector<int> rows;
    };
    // The short run has three decisions but two chips, as the pick outside its offers gets none.
    // Nine picks split as 5 and 4, not 8 and 1, and the long run's latest 24 fill three rows of 8.
    for (const Case& c : {Case{"short", fixtures::shortRun(), {2}}, Case{"nine picks", nine, {5, 4}},
                          Case{"long", fixtures::longRun(), {8, 8, 8}}}) {
        EXPECT_EQ(rowsOf(painter.image(ShareCard(c.run, Locale{"en"}))), c.rows) << c.name;
    }
}

}  // namespace
}  // namespace kestrovan
