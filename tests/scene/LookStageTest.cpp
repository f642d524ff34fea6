/*
 * Drives a LookStage with a hand-set clock and a small art folder, and checks when a show rebakes
 * the hero's node, when it replaces the node, and when the loop restarts. The tests set the
 * running flag and the clock, call show, and then read the "loop" animation on the node's body:
 * its beginTime tells whether the loop was kept or begun again. The last two tests turn to
 * geometry, namely the root position worked out from a sprite's box and a still picture made
 * without a stage.
 */
#include "BattleArt.h"

#include "hibit/Ramps.h"
#include "layers/Layer.h"
#include "scene/LookStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovan {
namespace {

using testing::ArtFixture;
using testing::ManualTimeline;

// The battle art's warrior plus a wider mage, anchored off centre.
std::vector<testing::AnimationArt> lookArt() {
    auto art = testing::battleArt();
    const auto mage = testing::block(9, 12, 'O');
    art.push_back({.name = "mage.idle", .anchorX = 2, .anchorY = 12, .durations = {2}, .frames = {{.rows = mage}}});
    art.push_back({.name = "mage.rest", .anchorX = 2, .anchorY = 12, .durations = {2}, .frames = {{.rows = mage}}});
    return art;
}

struct StageFixture {
    // Members are built from top to bottom. The stage is given the library and a closure over this
    // fixture's clock, so both must come before it. The closure holds this, so the fixture must
    // stay where it was built.
    ManualTimeline time;
    ArtFixture art{lookArt()};
    LookStage stage{*art.library, [this] { return time.now; }};
};

// 'O' is the letter the whole mage block is filled with, so this remap reaches every pixel row of
// that sprite.
ArtRemap redCloth() {
    return {{'O', Ramps::named().at("MS")}};
}

// Gives null when the body has no loop, which is how the tests tell a stopped stage from a running
// one.
const layers::Animation* loopOf(const SpriteNode& node) {
    return node.body()->animation("loop");
}

TEST(LookStageTest, AShowWithNothingChangedLeavesTheRunningLoopAlone) {
    StageFixture f;
    f.stage.setRunning(true);
    f.stage.show(HeroClass::warrior, {}, false);
    const auto node = f.stage.hero();
    ASSERT_TRUE(node);
    ASSERT_NE(loopOf(*node), nullptr);
    const std::uint64_t bakes = f.stage.bakes();

    // Moves the clock so that a restart would show: a loop begun by the second show would have a
    // beginTime of 5, not 0.
    f.time.now = 5;
    f.stage.show(HeroClass::warrior, {}, false);
    EXPECT_EQ(f.stage.hero(), node);
    EXPECT_EQ(f.stage.bakes(), bakes);
    // Still the loop that began at 0.
    EXPECT_EQ(std::get<layers::KeyframeAnimation>(*loopOf(*node)).beginTime, 0);
}

TEST(LookStageTest, ColoursAndPoseRebakeTheSameNodeAndRestartTheLoop) {
    StageFixture f;
    f.stage.setRunning(true);
    f.stage.show(HeroClass::warrior, {}, false);
    const auto node = f.stage.hero();

    f.time.now = 2;
    f.stage.show(HeroClass::warrior, redCloth(), false);
    EXPECT_EQ(f.stage.hero(), node);
    EXPECT_EQ(node->remap(), redCloth());
    EXPECT_EQ(std::get<layers::KeyframeAnimation>(*loopOf(*node)).beginTime, 2);

    f.time.now = 3;
    f.stage.show(HeroClass::warrior, redCloth(), true);
    EXPECT_EQ(f.stage.hero(), node);
    EXPECT_EQ(node->loopName(), "rest");
    EXPECT_TRUE(f.stage.resting());
    EXPECT_EQ(std::get<layers::KeyframeAnimation>(*loopOf(*node)).beginTime, 3);
    // One bake for each look shown: plain, red cloth, and red cloth at rest.
    EXPECT_EQ(f.stage.bakes(), 3u);
}

TEST(LookStageTest, AnotherClassReplacesTheNodeAndItsLayersLeave) {
    StageFixture f;
    f.stage.show(HeroClass::warrior, {}, false);
    // Held across the switch so that the old node's root can still be asked whether it left the
    // layer tree.
    const auto warrior = f.stage.hero();
    f.stage.show(HeroClass::mage, {}, false);
    ASSERT_NE(f.stage.hero(), warrior);
    EXPECT_EQ(f.stage.hero()->sprite(), "mage");
    EXPECT_EQ(warrior->root()->superlayer(), nullptr);
    EXPECT_EQ(f.stage.hero()->root()->superlayer(), f.stage.layer());
    EXPECT_EQ(f.stage.layer()->sublayers().size(), 1u);
    // Not running: nothing plays.
    EXPECT_EQ(loopOf(*f.stage.hero()), nullptr);
}

TEST(LookStageTest, StoppingRemovesTheLoopAndStartingPlaysFromTheFirstFrame) {
    StageFixture f;
    f.stage.show(HeroClass::warrior, {}, false);
    f.stage.setRunning(true);
    ASSERT_NE(loopOf(*f.stage.hero()), nullptr);
    f.stage.setRunning(false);
    EXPECT_EQ(loopOf(*f.stage.hero()), nullptr);
    f.time.now = 7;
    f.stage.setRunning(true);
    const auto& loop = std::get<layers::KeyframeAnimation>(*loopOf(*f.stage.hero()));
    // A begin of 7 with no offset puts the first frame exactly at the restart; an offset above 0
    // would enter the cycle partway.
    EXPECT_EQ(loop.beginTime, 7);
    EXPECT_EQ(loop.timeOffset, 0);
}

TEST(LookStageTest, TheSpriteIsCentredOnTheMiddleColumnWithItsFootNinePointsUp) {
    struct Case {
        SpriteNode::Box box;
        double x;
    };
    // The expected x takes the middle of the box's first two numbers, (-7 + 6) / 2 = -0.5, (-2 +
    // 7) / 2 = 2.5 and (-3 + 3) / 2 = 0, and subtracts three times that from 68. A sprite that
    // reaches further right is therefore moved left.
    for (const Case& c : {Case{{-7, 6, 0, 10}, 68 - 3 * -0.5},  // 69.5 rounds away from zero to 70
                          Case{{-2, 7, 0, 12}, 68 - 3 * 2.5},   // 60.5 to 61
                          Case{{-3, 3, 0, 4}, 68}}) {
        const layers::Point at = LookStage::rootPosition(c.box);
        EXPECT_EQ(at.x, std::round(c.x));
        EXPECT_EQ(at.y, 9);
    }
    StageFixture f;
    f.stage.show(HeroClass::mage, {}, false);
    EXPECT_EQ(f.stage.hero()->root()->position(), LookStage::rootPosition(f.stage.hero()->box()));
}

TEST(LookStageTest, AStillIs272By276OnBlackWithTheHeroInIt) {
    testing::ArtFixture art{lookArt()};
    ManualTimeline time;
    for (HeroClass heroClass : {HeroClass::warrior, HeroClass::mage}) {
        const raster::ImageRef still = LookStage::still(*art.library, heroClass, redCloth(), false, 0);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->width(), 272);
        EXPECT_EQ(still->height(), 276);
        // The stage's ground in the corner, the hero in the middle column above its foot.
        const auto corner = still->pixel(0, 0);
        EXPECT_EQ(corner.r, 12);
        EXPECT_EQ(corner.b, 30);
        // Counts the pixels in column 136 that differ from the ground in at least one channel. The
        // loop covers 58 rows, 200 to 257, and more than 40 of them must belong to the hero.
        int hero = 0;
        for (int y = 200; y < 258; ++y) {
            const auto p = still->pixel(136, y);
            hero += p.r != 12 || p.g != 12 || p.b != 30 ? 1 : 0;
        }
        EXPECT_GT(hero, 40) << rawValue(heroClass);
        // Nothing of it below the foot and its outline.
        EXPECT_EQ(still->pixel(136, 272).b, 30);
    }
}

}  // namespace
}  // namespace kestrovan
