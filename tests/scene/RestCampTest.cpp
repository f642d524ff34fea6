/*
 * Checks the rest camp and the tomb of a battle scene through a StageProbe, which shows and
 * removes them and hands out their layers. The camp has to be shown before its loops can start,
 * and removing it clears its layers again. The tomb either stands at once or rises from a given
 * time. Movement is tested by asking layers what they present at chosen times, so no clock has to
 * run.
 */
#include "BattleArt.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

using layers::LayerRef;
using layers::Point;
using testing::BattleFixture;
using testing::StageProbe;

TEST(RestCamp, CampLoopsRunSixteenSteps) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.startRestLoops(1);  // no camp yet: nothing
    EXPECT_FALSE(probe.hero()->body()->hasAnimations());

    probe.showRest();
    ASSERT_TRUE(probe.campfire());
    EXPECT_EQ(probe.hero()->loopName(), "rest");
    EXPECT_EQ(probe.campfire()->root()->position(), (Point{88, 6}));
    EXPECT_EQ(probe.campfire()->root()->zPosition(), 15);
    ASSERT_EQ(probe.restLayers().size(), 4u);
    // The last two of the four rest layers are also listed in restZ, in the same order.
    EXPECT_EQ(probe.restZ(), (std::vector<LayerRef>{probe.restLayers()[2], probe.restLayers()[3]}));
    EXPECT_DOUBLE_EQ(probe.restLayers()[0]->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(probe.restLayers()[1]->opacity(), 0.125);
    EXPECT_EQ(probe.restLayers()[3]->opacity(), 0);
    EXPECT_EQ(probe.restLayers()[2]->superlayer(), probe.effects());

    probe.startRestLoops(2);
    const double period = 16.0 / 12;
    // Letter 2 is hidden for the first half of every period and climbs in the second.
    struct Moment {
        double at;
        double opacity;
        Point place;
    };
    // The times are the begin at 2 plus whole steps of a twelfth. At step 5 the letter has drifted
    // 2 to the right but is still hidden, at step 8 it shows, and at step 12 it has climbed 4. The
    // last moment is one step into the second period, so it must look like step 1 and prove that
    // the loop repeats.
    for (const Moment m : {Moment{2, 0, {68, 68}}, Moment{2 + 5.0 / 12, 0, {70, 68}}, Moment{2 + 8.0 / 12, 1, {72, 68}},
                           Moment{2 + 12.0 / 12, 1, {74, 72}}, Moment{2 + period + 1.0 / 12, 0, {68, 68}}}) {
        const auto shown = probe.restLayers()[3]->presented(m.at);
        EXPECT_DOUBLE_EQ(shown.opacity, m.opacity) << m.at;
        EXPECT_EQ(shown.position, m.place) << m.at;
    }
    EXPECT_DOUBLE_EQ(probe.restLayers()[0]->presented(2 + 4.0 / 12).opacity, 0.42);
    EXPECT_DOUBLE_EQ(probe.restLayers()[1]->presented(2 + 8.0 / 12).opacity, 0.14);
    const auto* letters = testing::keyframes(probe.restLayers()[2], "loop.contents");
    ASSERT_NE(letters, nullptr);
    // Four pictures are spread over the same period as the sixteen steps, so this loop stays in
    // time with the others.
    EXPECT_EQ(std::get<std::vector<raster::ImageRef>>(letters->values).size(), 4u);
    EXPECT_DOUBLE_EQ(letters->duration, period);

    // A restart moves every camp animation to the new begin.
    probe.startRestLoops(5);
    EXPECT_DOUBLE_EQ(testing::keyframes(probe.restLayers()[3], "loop.position")->beginTime, 5);

    probe.removeRest();
    EXPECT_FALSE(probe.campfire());
    EXPECT_TRUE(probe.restLayers().empty());
    EXPECT_TRUE(probe.restZ().empty());
    // Taking the camp away must not empty the pools: one sublayer is left.
    EXPECT_TRUE(probe.pools()->sublayers().size() == 1);
}

TEST(RestCamp, TombStandsOrRises) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    // Without a start time the tomb is at full opacity from the outset and sets off no burst.
    probe.showTomb(std::nullopt);
    ASSERT_TRUE(probe.tomb());
    EXPECT_EQ(probe.tomb()->root()->position(), (Point{14, 6}));
    EXPECT_EQ(probe.tomb()->root()->zPosition(), 19);
    EXPECT_DOUBLE_EQ(probe.tomb()->root()->presented(0).opacity, 1);
    EXPECT_EQ(probe.burstCount(), 0);

    // Kept to check that the next showTomb takes the old tomb out of the tree and does not stack a
    // second on it.
    const auto first = probe.tomb();
    probe.showTomb(3);
    EXPECT_EQ(first->root()->superlayer(), nullptr);
    const LayerRef root = probe.tomb()->root();
    // With a start at 3 the tomb is invisible before that, gains 0.4 at each of the first two
    // twelfths, is full at the third and stays so.
    const double steps[] = {0, 0, 0.4, 0.8, 1, 1};
    const double times[] = {1, 2.99, 3 + 1.0 / 12, 3 + 2.0 / 12, 3 + 3.0 / 12, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(root->presented(times[i]).opacity, steps[i]) << times[i];
    }
    EXPECT_EQ(probe.burstCount(), 1);
    EXPECT_EQ(probe.effects()->sublayers().back()->frame().x, probe.center(*probe.tomb()).x);
}

}  // namespace
}  // namespace kestrovan
