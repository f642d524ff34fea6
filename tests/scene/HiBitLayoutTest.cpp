/*
 * Checks how a stage rectangle and a scale turn into places for the battle's figures. Places are
 * counted in art cells, multiplied by the scale and then shifted by the rectangle's origin, so the
 * expected places are stage points while artSize and visibleWidth stay in art cells. The badges
 * hang from the right edge of the visible width, whereas the slots do not move with it. The last
 * test covers ArtCell as a key in a hash set.
 */
#include "scene/HiBitLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace kestrovan {
namespace {

// Takes auto so that the four slots and the three badges, arrays of different sizes, both fit.
std::vector<double> xs(const auto& points) {
    std::vector<double> out;
    for (const StagePoint& p : points) {
        out.push_back(p.x);
    }
    return out;
}

TEST(HiBitLayout, FullStageAtScaleTwo) {
    // 440 points at scale 2 give 220 columns, and 78 give 39 rows. The ground is row 3, hence 6.
    // The leftmost badge stands 33 columns in from the right edge: 220 - 33 = 187, hence 374.
    const HiBitLayout layout({0, 0, 440, 78}, 2);
    EXPECT_EQ(layout.artSize(), (StageSize{220, 39}));
    EXPECT_EQ(layout.visibleWidth(), 220);
    EXPECT_EQ(layout.ground(), 6);
    EXPECT_EQ(layout.hero(), (StagePoint{12, 6}));
    EXPECT_EQ(layout.slots(), (std::array<StagePoint, 4>{{{124, 6}, {204, 6}, {284, 6}, {364, 6}}}));
    EXPECT_EQ(layout.boss(), (StagePoint{240, 6}));
    EXPECT_EQ(layout.brood(), (std::array<StagePoint, 2>{{{124, 6}, {180, 6}}}));
    EXPECT_EQ(layout.spirits(), (std::array<StagePoint, 2>{{{74, 38}, {84, 14}}}));
    EXPECT_EQ(layout.spiritRests(), (std::array<StagePoint, 2>{{{108, 6}, {140, 6}}}));
    EXPECT_EQ(layout.badges(), (std::array<StagePoint, 3>{{{374, 56}, {394, 56}, {414, 56}}}));
    EXPECT_EQ(layout.point(10, 3), (StagePoint{20, 6}));
}

TEST(HiBitLayout, BadgesFollowTheVisibleWidth) {
    struct Row {
        StageRect bounds;
        double scale;
        double visibleWidth;
        double artHeight;
        std::vector<double> badgeArtXs;
    };
    const std::vector<Row> rows{
        {{0, 0, 438, 144}, 2, 219, 72, {186, 196, 206}},
        {{0, 0, 439, 78}, 2, 219, 39, {186, 196, 206}},  // a part column is floored
        {{0, 0, 441, 78}, 2, 220, 39, {187, 197, 207}},  // and never beyond 220
        {{0, 0, 2000, 78}, 3, 220, 26, {187, 197, 207}},
        {{0, 0, 100, 50}, 1, 100, 50, {67, 77, 87}},
        // A stage narrower than 13 columns puts the badges left of the origin.
        {{0, 0, 10, 40}, 1, 10, 40, {-23, -13, -3}},
    };
    for (const Row& row : rows) {
        const HiBitLayout layout(row.bounds, row.scale);
        // Tells a failing row by its width, which differs in each row of the table.
        SCOPED_TRACE(row.bounds.width);
        EXPECT_EQ(layout.visibleWidth(), row.visibleWidth);
        EXPECT_EQ(layout.artSize().height, row.artHeight);
        std::vector<double> expected;
        for (const double x : row.badgeArtXs) {
            expected.push_back(x * row.scale);
        }
        EXPECT_EQ(xs(layout.badges()), expected);
        EXPECT_EQ(layout.badges()[0].y, 28 * row.scale);
        // Fixed places do not move with the width.
        EXPECT_EQ(xs(layout.slots()),
                  (std::vector<double>{62 * row.scale, 102 * row.scale, 142 * row.scale, 182 * row.scale}));
    }
}

TEST(HiBitLayout, OriginShiftsEveryPoint) {
    const HiBitLayout at0({0, 0, 660, 117}, 3);
    const HiBitLayout moved({15, 40, 660, 117}, 3);
    // The origin is added after scaling: row 3 at scale 3 is 9 points, plus 40.
    EXPECT_EQ(moved.ground(), 40 + 9);
    EXPECT_EQ(moved.hero(), (StagePoint{at0.hero().x + 15, at0.hero().y + 40}));
    EXPECT_EQ(moved.boss(), (StagePoint{at0.boss().x + 15, at0.boss().y + 40}));
    EXPECT_EQ(moved.spirits()[0], (StagePoint{at0.spirits()[0].x + 15, at0.spirits()[0].y + 40}));
    EXPECT_EQ(moved.badges()[2], (StagePoint{at0.badges()[2].x + 15, at0.badges()[2].y + 40}));
    EXPECT_EQ(moved.point(0, 0), (StagePoint{15, 40}));
}

TEST(HiBitLayout, EqualityAndScale) {
    EXPECT_EQ(HiBitLayout({0, 0, 440, 78}, 2), HiBitLayout({0, 0, 440, 78}, 2));
    // Two points of height make one art row at this scale, 40 against 39, and that alone must tell
    // two layouts apart.
    EXPECT_NE(HiBitLayout({0, 0, 440, 78}, 2), HiBitLayout({0, 0, 440, 80}, 2));
    EXPECT_NE(HiBitLayout({0, 0, 440, 78}, 2), HiBitLayout({0, 0, 440, 78}, 1));
    EXPECT_THROW(HiBitLayout({0, 0, 440, 78}, 0), std::invalid_argument);
    EXPECT_THROW(HiBitLayout({0, 0, 440, 78}, -1), std::invalid_argument);
}

TEST(ArtCell, ComparesAndHashesByBothFields) {
    // The repeated {3, 1} collapses into one entry, while {1, 3} stays a key of its own.
    const std::unordered_set<ArtCell> cells{{3, 1}, {1, 3}, {3, 1}};
    EXPECT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells.contains({1, 3}));
    EXPECT_FALSE(cells.contains({1, 1}));
}

}  // namespace
}  // namespace kestrovan
