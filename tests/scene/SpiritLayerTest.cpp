/*
 * Drives SpiritLayer through sync, change, setMode and attack, then checks the nodes, lights and
 * shots it puts on the battle stage. The stage tests build a BattleFixture and look at the layer
 * through a StageProbe. The spirit list outlives hidden mode, while nodes exist only once the mode
 * is fight or rest. Times are passed in by hand in seconds, and the expected values count 12
 * animation steps to a second. The leg and path tests call static functions and need no stage.
 */
#include "BattleArt.h"

#include "scene/SpiritLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrovan {
namespace {

using layers::LayerRef;
using layers::Point;
using SpiritMode = SpiritLayer::Mode;
using testing::BattleFixture;
using testing::StageProbe;

constexpr SpiritID ember = SpiritID::emberwisp;
constexpr SpiritID knot = SpiritID::knotling;

TEST(SpiritLayer, OnlyDrawnSpiritsInDrawnOrder) {
    BattleFixture f;
    StageProbe probe = f.probe();
    SpiritLayer& spirits = probe.spirits();
    EXPECT_EQ(&spirits, &probe.spirits());
    // Neither id gets a node and both are dropped from the list too, so spirits() need not echo
    // what was passed in.
    spirits.sync({SpiritID::shardpoint, SpiritID::twinmote}, SpiritMode::fight);
    EXPECT_TRUE(spirits.nodes().empty());
    EXPECT_TRUE(spirits.spirits().empty());

    spirits.sync({}, SpiritMode::fight);
    // Given out of order and with knot twice: the list comes back without the duplicate and in the
    // layer's own order.
    spirits.change({knot, ember, knot}, false, 1);
    EXPECT_EQ(spirits.spirits(), (std::vector<SpiritID>{ember, knot}));
    EXPECT_EQ(spirits.shown(), (std::vector<SpiritID>{ember, knot}));
    EXPECT_EQ(spirits.nodes().at(ember)->root()->zPosition(), 19);
    EXPECT_EQ(spirits.nodes().at(knot)->root()->zPosition(), 9.5);
    EXPECT_EQ(spirits.nodes().at(knot)->root()->position(), (Point{84, 14}));
    EXPECT_EQ(spirits.nodes().at(knot)->shadowElevation(), 4);
    EXPECT_DOUBLE_EQ(spirits.lights().at(ember)->opacity(), 0.14);

    // The result pairs the ids found only in the second list with those found only in the first.
    // The boxwick is in neither half, so undrawn spirits are filtered here as well.
    EXPECT_EQ(SpiritLayer::changes({ember}, {knot, SpiritID::boxwick}), (SpiritLayer::Changes{{knot}, {ember}}));
    EXPECT_TRUE(SpiritLayer::silhouette({}, *f.art.library).empty());
    EXPECT_FALSE(SpiritLayer::silhouette({ember}, *f.art.library).empty());
}

TEST(SpiritLayer, HiddenKeepsTheListAndFightSummons) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    SpiritLayer& spirits = probe.spirits();
    spirits.change({ember}, true, 1);
    EXPECT_EQ(spirits.spirits(), std::vector<SpiritID>{ember});
    EXPECT_TRUE(spirits.nodes().empty());

    spirits.setMode(SpiritMode::fight, true, 2);
    const auto node = spirits.nodes().at(ember);
    const auto* summon = testing::keyframes(node->root(), "summon");
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(std::get<std::vector<double>>(summon->values), (std::vector<double>{0.7, 1}));
    EXPECT_DOUBLE_EQ(node->root()->presented(1.5).opacity, 0.7);  // held before its begin
    EXPECT_NE(node->body()->animation("flash"), nullptr);
    EXPECT_NE(node->body()->animation("loop"), nullptr);
    EXPECT_EQ(probe.burstCount(), 1);
}

TEST(SpiritLayer, RestModeSitsAtTheCampWithoutArrival) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    SpiritLayer& spirits = probe.spirits();
    spirits.sync({ember}, SpiritMode::fight);
    // The ember is already on stage, so even an animated change of mode only moves it, with no
    // summon and no burst.
    spirits.setMode(SpiritMode::rest, true, 1);
    const auto node = spirits.nodes().at(ember);
    EXPECT_EQ(node->loopName(), "rest");
    EXPECT_FLOAT_EQ(node->glowStrength(), 0.45f);
    ASSERT_TRUE(node->loopRim());
    EXPECT_EQ(node->loopRim()->color, SpiritLayer::restRim());
    EXPECT_EQ(node->root()->position(), (Point{108, 6}));
    EXPECT_DOUBLE_EQ(spirits.lights().at(ember)->opacity(), 0.08);
    EXPECT_EQ(node->root()->animation("summon"), nullptr);
    EXPECT_EQ(node->body()->animation("loop"), nullptr);
    EXPECT_EQ(probe.burstCount(), 0);

    // An arrival at the camp: summon, flash and a burst at art (61, 10).
    spirits.change({ember, knot}, true, 3);
    const auto arrived = spirits.nodes().at(knot);
    EXPECT_NE(arrived->root()->animation("summon"), nullptr);
    EXPECT_EQ(arrived->body()->animation("loop"), nullptr);
    // The ember leaves first because only a spirit new to the list is summoned. Its return is then
    // the latest arrival, so back() finds a particle of its burst.
    spirits.change({knot}, false, 3);
    spirits.change({ember}, true, 4);
    const LayerRef particle = probe.effects()->sublayers().back();
    EXPECT_EQ(particle->frame().x, 2 * 61);
    EXPECT_EQ(particle->frame().y, 2 * 10);
}

TEST(SpiritLayer, LeavingFadesAndCompletesAfterTheFade) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    SpiritLayer& spirits = probe.spirits();
    spirits.sync({ember, knot}, SpiritMode::fight);
    // Both layers are taken now because setMode empties nodes() at once, while the layers stay on
    // stage for the fade.
    const LayerRef root = spirits.nodes().at(ember)->root();
    const LayerRef light = spirits.lights().at(ember);
    f.runTo(1);
    spirits.setMode(SpiritMode::hidden, true, 2);
    EXPECT_TRUE(spirits.nodes().empty());
    const auto* flicker = testing::keyframes(light, "leave");
    ASSERT_NE(flicker, nullptr);
    const auto& levels = std::get<std::vector<double>>(flicker->values);
    ASSERT_EQ(levels.size(), 6u);
    // Factors on the fight light's 0.14: 0.6 gives 0.084 and 0.2 gives 0.028. Beginning at 1 keeps
    // the light from jumping as the fade starts.
    const double flickers[] = {1, 0.6, 0.2, 0.6, 0.2, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(levels[i], 0.14 * flickers[i], 1e-12);
    }
    EXPECT_TRUE(probe.transientLayers().contains(root.get()));
    f.runTo(2.4);
    EXPECT_EQ(root->superlayer(), probe.actors());
    // The fade began at 2 and lasts 0.5 seconds, or 6 steps. The small margin carries the clock
    // past its end, so the step that detaches both layers has run.
    f.runTo(2.5 + 1e-6);
    EXPECT_EQ(root->superlayer(), nullptr);
    EXPECT_EQ(light->superlayer(), nullptr);
    EXPECT_TRUE(probe.transientLayers().empty());

    // Leaving without animation is immediate; a spirit without a sprite leaves nothing.
    spirits.setMode(SpiritMode::fight, false, 3);
    const LayerRef knotRoot = spirits.nodes().at(knot)->root();
    spirits.change({ember}, false, 3);
    EXPECT_EQ(knotRoot->superlayer(), nullptr);
    EXPECT_EQ(spirits.lights().size(), 1u);
}

// The ember's first leg takes 4 steps and the others share the rest: 8 - 4 = 4 over two legs gives
// 2 and 2. A leg lasts at least one step, so twelve legs overrun a budget of 1. The budget need
// not be used up either: the knotling's single leg takes 5 of 7.
TEST(SpiritLayer, LegSteps) {
    struct Case {
        SpiritID spirit;
        int count;
        int budget;
        std::vector<int> legs;
    };
    for (const Case& c : {Case{knot, 1, 7, {5}}, Case{ember, 3, 8, {4, 2, 2}}, Case{ember, 2, 8, {4, 4}},
                          Case{ember, 0, 8, {}}, Case{ember, 12, 1, std::vector<int>(12, 1)}}) {
        EXPECT_EQ(SpiritLayer::legSteps(SpiritLayer::style(c.spirit), c.count, c.budget), c.legs)
            << c.count << " " << c.budget;
    }
}

TEST(SpiritLayer, ShotPathHopsInArcs) {
    const auto path = SpiritLayer::shotPath({4, 4}, {51, 19.5}, {{100, 10}, {140, 10}});
    EXPECT_EQ(path.hits, (std::vector<int>{4, 8}));
    ASSERT_EQ(path.points.size(), 8u);
    // Points sit in the middle of their steps, g = (j + 0.5) / 4, so none lands exactly on a
    // target.
    const double gs[] = {0.125, 0.375, 0.625, 0.875};
    // These match 9 * sin(pi * g): 3.44 at g = 0.125 and 8.31 at g = 0.375. Only the hop between
    // targets is lifted; the first leg runs straight.
    const double lifts[] = {3.44, 8.31, 8.31, 3.44};
    for (int j = 0; j < 4; ++j) {
        EXPECT_DOUBLE_EQ(path.points[j].y, 19.5 + (10 - 19.5) * gs[j]);
        EXPECT_DOUBLE_EQ(path.points[4 + j].x, 100 + 40 * gs[j]);
        EXPECT_NEAR(path.points[4 + j].y - 10, lifts[j], 0.005);
    }
    EXPECT_TRUE(SpiritLayer::shotPath({4}, {0, 0}, {}).points.empty());
}

TEST(SpiritLayer, AttackTimesTheShot) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    SpiritLayer& spirits = probe.spirits();
    EXPECT_FALSE(spirits.attack(knot, {{100, 5}}, 1));  // not on stage
    spirits.sync({knot, ember}, SpiritMode::rest);
    EXPECT_FALSE(spirits.attack(knot, {{100, 5}}, 1));  // resting
    spirits.setMode(SpiritMode::fight, false, 1);
    // Tried in fight mode with the spirit on stage, so the empty target list is the only reason
    // left to refuse.
    EXPECT_FALSE(spirits.attack(knot, {}, 1));
    EXPECT_TRUE(spirits.shots().empty());

    const auto legs = spirits.attack(knot, {{100, 5}}, 1);
    ASSERT_TRUE(legs);
    ASSERT_EQ(legs->size(), 1u);
    EXPECT_DOUBLE_EQ((*legs)[0].start, 1 + 4.0 / 12);
    EXPECT_DOUBLE_EQ((*legs)[0].end, 1 + 9.0 / 12);
    const auto& shot = spirits.shots().at(knot);
    const auto* fly = testing::keyframes(shot.node->root(), "fly");
    ASSERT_NE(fly, nullptr);
    // Five points from the mouth (56, 6.5) at g = 0.1 ... 0.9, placed by the 3 x 3 projectile.
    const auto& places = std::get<std::vector<Point>>(fly->values);
    ASSERT_EQ(places.size(), 5u);
    // The target lies 44 right of the mouth and 1.5 below it, so g = 0.1 gives (60.4, 6.35). Less
    // 1.5 and rounded, that is (59, 5); raised by 3 and doubled, it becomes (118, 16).
    EXPECT_EQ(places[0], (Point{2 * std::round(56 + 44 * 0.1 - 1.5), 2 * (std::round(6.5 - 0.15 - 1.5) + 3)}));
    EXPECT_DOUBLE_EQ(fly->beginTime, 1 + 4.0 / 12);
    EXPECT_DOUBLE_EQ(shot.node->root()->presented(1.5).opacity, 1);
    EXPECT_DOUBLE_EQ(shot.node->root()->presented(1 + 9.5 / 12).opacity, 0);
    EXPECT_DOUBLE_EQ(shot.light->presented(1.5).opacity, 0.3);

    // The emberwisp has no hit frame: it releases after its first frame.
    const auto three = spirits.attack(ember, {{100, 5}, {120, 5}, {140, 5}}, 2);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->size(), 3u);
    EXPECT_DOUBLE_EQ(three->front().start, 2 + 1.0 / 12);
    EXPECT_DOUBLE_EQ(three->back().end, 2 + 1.0 / 12 + 10.0 / 12);  // legs [4, 3, 3] in a budget of 10

    // Ends the flights but keeps their entries, so the shot reference taken earlier can still be
    // read. At 1.5 the same projectile showed opacity 1 before this call.
    spirits.endShots();
    EXPECT_DOUBLE_EQ(shot.node->root()->presented(1.5).opacity, 0);
    EXPECT_FALSE(shot.light->hasAnimations());
    EXPECT_EQ(spirits.shots().size(), 2u);
}

}  // namespace
}  // namespace kestrovan
