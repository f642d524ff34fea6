/*
 * Fixes the ten-step path of a dive: one cue, three steps to the strike point at x 64, two dive
 * steps there, three steps back and a landing. The first test compares whole steps, the second the
 * positions and lifts from other starting points. A separate test ties monster and boss kinds to
 * their sprite names.
 */
#include "scene/DivePath.h"
#include "scene/MonsterArt.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

using DivePath::Step;

TEST(DivePath, TenStepsOutAndBackFromTheThirdSlot) {
    // The way from 142 to 64 is 78, so each third is 26: 116, 90, 64. The second argument is the
    // frame of the first dive step and of the landing, the third that of the second dive step.
    EXPECT_EQ(DivePath::steps(142, 2, 3), (std::vector<Step>{
                                              {"cue", 1, 142, 0},
                                              {"fly", 1, 116, 4},
                                              {"fly", 2, 90, 10},
                                              {"fly", 3, 64, 14},
                                              {"dive", 2, 64, 14},
                                              {"dive", 3, 64, 14},
                                              {"flyback", 1, 90, 10},
                                              {"flyback", 2, 116, 4},
                                              {"flyback", 3, 142, 0},
                                              {"land", 2, 142, 0},
                                          }));
}

TEST(DivePath, FarSlotRisesLaterAndNearSlotRoundsItsThirds) {
    struct Row {
        double from;
        std::vector<double> xs;
        std::vector<double> lifts;
    };
    // From 62 the thirds 62.67 and 63.33 both round to 63, and the lift is the same 7 at both.
    const std::vector<Row> rows{
        {182, {182, 143, 103, 64, 64, 64, 103, 143, 182, 182}, {0, 0, 8, 14, 14, 14, 8, 0, 0, 0}},
        {62, {62, 63, 63, 64, 64, 64, 63, 63, 62, 62}, {0, 7, 7, 14, 14, 14, 7, 7, 0, 0}},
        {102, {102, 89, 77, 64, 64, 64, 77, 89, 102, 102}, {0, 4, 10, 14, 14, 14, 10, 4, 0, 0}},
        // At the strike point itself there is no way to go: full height at once.
        {64, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, {0, 14, 14, 14, 14, 14, 14, 14, 14, 0}},
    };
    for (const Row& row : rows) {
        const auto steps = DivePath::steps(row.from, 0, 1);
        ASSERT_EQ(steps.size(), 10u);
        std::vector<double> xs;
        std::vector<double> lifts;
        for (const Step& s : steps) {
            xs.push_back(s.x);
            lifts.push_back(s.lift);
        }
        EXPECT_EQ(xs, row.xs) << row.from;
        EXPECT_EQ(lifts, row.lifts) << row.from;
        EXPECT_EQ(steps[4].frame, 0);
        EXPECT_EQ(steps[5].frame, 1);
        EXPECT_EQ(steps[9].frame, 0);
    }
}

TEST(MonsterArt, SpriteNames) {
    EXPECT_EQ(art(MonsterKind::rat), "rat");
    EXPECT_EQ(art(MonsterKind::broodBeetle), "beetle");
    EXPECT_EQ(art(MonsterKind::beetle), "beetle");
    EXPECT_EQ(art(MonsterKind::jellyfish), "jellyfish");
    EXPECT_EQ(art(MonsterKind::cultist), "cultist");
    // Indexed by the enum's numeric value, so the names must stand in the order of those values
    // and a new boss kind needs its entry here.
    const std::vector<std::string_view> bosses{"tower", "boss", "king", "troll", "octopus", "lich"};
    for (const BossKind kind : allCases<BossKind>()) {
        EXPECT_EQ(art(kind), bosses[static_cast<std::size_t>(kind)]) << rawValue(kind);
    }
}

}  // namespace
}  // namespace kestrovan
