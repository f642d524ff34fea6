/*
 * Checks a freshly built battle stage: the order of its layer tree with and without a sky, where
 * the badges and the hero stand, the fixed tables, and the gate that rations special moves. The
 * scene tests build a stage, mostly through a fixture, and look at its inner parts through a probe
 * wrapped around that same scene. The gate tests need no scene: one sets the time by hand, the
 * other takes the default clock.
 */
#include "BattleArt.h"

#include "hibit/EffectArt.h"
#include "hibit/Ramps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrovan {
namespace {

using layers::LayerRef;
using testing::BattleFixture;
using testing::StageProbe;

std::vector<LayerRef> children(const LayerRef& layer) {
    return layer->sublayers();
}

// The sublayer lists are compared in order, so a layer added, dropped or moved among its siblings
// fails here even when no picture would show it.
TEST(BattleScene, TreeWithoutSky) {
    BattleFixture f(false);
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    EXPECT_FALSE(s.skyEnabled());
    EXPECT_FALSE(probe.hero()->tinted());
    // The statics hold the sky layers weakly. With no sky nothing owns them, so the reference has
    // expired.
    EXPECT_TRUE(probe.statics().sky.expired());
    EXPECT_EQ(children(s.layer()),
              (std::vector<LayerRef>{probe.statics().backdrop, probe.stage(), probe.statics().vignette, probe.hud()}));
    // The ready cue is spread over two parents: haze and body stand on either side of the pools
    // and actors, while glow, rim and eyes lead the hud.
    EXPECT_EQ(children(probe.stage()),
              (std::vector<LayerRef>{probe.statics().far, probe.statics().ground, probe.readyCue().haze(),
                                     probe.pools(), probe.actors(), probe.readyCue().body(), probe.effects()}));
    EXPECT_EQ(children(probe.hud()),
              (std::vector<LayerRef>{probe.readyCue().glow(), probe.readyCue().rim(), probe.readyCue().eyes(),
                                     probe.healthTrack(), probe.healthFill(), probe.waveTrack(), probe.waveFill(),
                                     probe.pendingBadge(), probe.bossBadge(), probe.runeBadge()}));
    EXPECT_EQ(children(probe.pools()), std::vector<LayerRef>{probe.heroPool()});
    EXPECT_EQ(children(probe.actors()), (std::vector<LayerRef>{probe.hero()->root(), probe.unknownHero()}));
    EXPECT_EQ(probe.hero()->root()->zPosition(), 20);
    EXPECT_TRUE(probe.unknownHero()->isHidden());
    EXPECT_EQ(s.layer()->frame(), (layers::Rect{0, 0, 440, 78}));
    EXPECT_TRUE(s.layer()->masksToBounds());
}

TEST(BattleScene, TreeWithSky) {
    BattleFixture f(true);
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    ASSERT_TRUE(s.skyEnabled());
    EXPECT_TRUE(probe.hero()->tinted());
    EXPECT_EQ(probe.statics().sky.lock(), probe.skyLayers());
    EXPECT_EQ(children(s.layer()),
              (std::vector<LayerRef>{probe.statics().backdrop, probe.skyLayers()->skyTop, probe.skyLayers()->sky,
                                     probe.stage(), probe.statics().vignette, probe.hud()}));
    // The sky's objects go in front of the list, before the far land. They make the eighth child
    // beside the seven of the tree without a sky.
    EXPECT_EQ(children(probe.stage()).front(), probe.skyLayers()->objects);
    EXPECT_EQ(children(probe.stage()).size(), 8u);
}

TEST(BattleScene, CueRadiusFollowsTheStageHeight) {
    // The radius is not a constant: a strip 78 points high gets 8, one of 12 points gets 6, which
    // is half its height.
    for (const auto& [height, radius] : {std::pair{78.0, 8.0}, {12.0, 6.0}}) {
        BattleFixture f(false, {0, 0, 440, height});
        EXPECT_EQ(f.scene->stripShape(), (StripShape{StripShape::Corners::bottom, radius})) << height;
    }
}

TEST(BattleScene, BadgesStandOnTheirPoints) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const auto& badges = probe.layout().badges();
    // Taken at scale 1, the image has one pixel for each art pixel, so the factor 2 below turns
    // its size into stage points.
    const auto skull = EffectArt::image(EffectArt::skull(), 1);
    EXPECT_EQ(probe.bossBadge()->frame(),
              (layers::Rect{badges[1].x, badges[1].y, 2.0 * skull->width(), 2.0 * skull->height()}));
    EXPECT_EQ(probe.runeBadge()->frame().x, badges[2].x + 2);
    EXPECT_EQ(probe.runeBadge()->frame().y, badges[2].y + 2);
    for (const auto& badge : {probe.pendingBadge(), probe.bossBadge(), probe.runeBadge()}) {
        EXPECT_TRUE(badge->isHidden());
    }
}

TEST(BattleScene, Tables) {
    // Ranks number the members of a set in rising order and close the gaps: of 0, 2 and 3, the 3
    // gets rank 2.
    EXPECT_EQ(StageProbe::ranks(std::set<std::int64_t>{3, 0, 2}),
              (std::map<std::int64_t, std::int64_t>{{0, 0}, {2, 1}, {3, 2}}));
    EXPECT_TRUE(StageProbe::ranks(std::set<std::int64_t>{}).empty());
    EXPECT_EQ(StageProbe::spark("RT"), RGBA::hex("#73a096"));
    // The table sizes are pinned, so a new entry in either table needs a new count here.
    EXPECT_EQ(BattleScene::monsterColor().size(), 26u);
    EXPECT_EQ(BattleScene::monsterColor().at("boss"), RGBA::hex("#ff3b75"));
    EXPECT_EQ(BattleScene::monsterColor().at("roachling"), StageProbe::spark("RC"));
    EXPECT_EQ(StageProbe::heroNumberColor(), RGBA::hex("#ffb6cc"));
    EXPECT_EQ(StageProbe::bandArt().size(), 18u);
    EXPECT_EQ(StageProbe::scurryLoop().at("wolf"), "run");
}

TEST(BattleScene, GeometryOfSprites) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    // The hero's box runs from -7 to 8 at x 12 points: its centre is 13
    // points, 6.5 art pixels, which snaps to 7.
    ASSERT_EQ(probe.hero()->box().minX, -7);
    ASSERT_EQ(probe.hero()->box().maxX, 8);
    EXPECT_EQ(probe.center(*probe.hero()).x, 14);
    // Worked through: the left edge is 12 - 14 = -2, and the width is 2 * (8 + 7) = 30.
    EXPECT_EQ(probe.heroFrame(), (layers::Rect{12 - 14, 6 + 2 * probe.hero()->box().minY, 30,
                                               2 * (probe.hero()->box().maxY - probe.hero()->box().minY)}));
    // Both results in this test fit the box's right edge plus 4: 8 gives 12 here, 14 gives 18 for
    // the wider hero.
    EXPECT_EQ(probe.heroRight(), 12);

    testing::ManualTimeline time;
    // A block 16 wide anchored at 3 reaches 13 art pixels to the right. The box comes out one
    // pixel larger, at 14.
    testing::ArtFixture wide({{.name = "warrior.idle",
                               .anchorX = 3,
                               .anchorY = 4,
                               .durations = {1},
                               .frames = {{.rows = testing::block(16, 4, 'O')}}}});
    BattleScene other(2, {0, 0, 440, 78}, *wide.library, false, [] { return layers::Timeline::current().now(); });
    StageProbe wider(other);
    ASSERT_EQ(wider.hero()->box().maxX, 14);
    EXPECT_EQ(wider.heroRight(), 18);
}

TEST(BattleScene, CharactersFollowTheSky) {
    BattleFixture plain(false);
    EXPECT_FALSE(plain.probe().character("rat", {}, "idle", 0.81f, true, 0)->tinted());

    BattleFixture lit(true);
    // The light is set before the character is made, so the node must pick up the stage's present
    // light as it is built.
    lit.probe().light({0.5, 0.6, 0.7}, 0.3f);
    const auto node = lit.probe().character("rat", {}, "idle", 0.81f, true, 0);
    EXPECT_TRUE(node->tinted());
    ASSERT_TRUE(node->shadow());
    EXPECT_FLOAT_EQ(static_cast<float>(node->shadow()->opacity()), 0.3f);
    ASSERT_FALSE(node->body()->filters().empty());
    // A red row of 1, 0, 0, 0 would leave red as it is, so any other row shows that the filter
    // really tints.
    EXPECT_NE(node->body()->filters().front().rVector, (layers::Vector4{1, 0, 0, 0}));
    EXPECT_FALSE(lit.probe().character("tomb", {}, "idle", 0, false, 0)->shadow());
}

TEST(BattleScene, StripShapeRebakesTheRimOnlyWhenItChanges) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.readyCue().setShown(true);
    ASSERT_TRUE(probe.readyCue().rimBaked());
    // Setting the shape it already has must not throw the baked rim away.
    s.setStripShape(s.stripShape());
    EXPECT_TRUE(probe.readyCue().rimBaked());
    probe.readyCue().setShown(false);
    s.setStripShape({StripShape::Corners::all, 4});
    EXPECT_EQ(s.stripShape().radius, 4);
    // After a real change the bake has to agree with visibility, whichever way hiding the cue has
    // left the rim: baked if it shows, not baked if it is hidden.
    EXPECT_EQ(probe.readyCue().rimBaked(), !probe.readyCue().rim()->isHidden());
}

TEST(SpecialGate, BardEverySixthAndCooldown) {
    double now = 100;
    SpecialGate gate([&] { return now; });
    // Five bard candidates are refused without the clock; the sixth goes through.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(gate.admit(HeroClass::bard));
    }
    EXPECT_FALSE(gate.lastSpecial.has_value());
    EXPECT_TRUE(gate.admit(HeroClass::bard));
    EXPECT_EQ(gate.lastSpecial, 100);

    struct Case {
        double at;
        HeroClass kind;
        bool admitted;
    };
    // The cooldown is 3 seconds and its end counts as over: 2.9 after the special at 100 is
    // refused, 3.0 passes. A refusal does not restart it, and 106.0 is measured from 103.0.
    for (const Case c : {Case{102.9, HeroClass::mage, false}, Case{103.0, HeroClass::mage, true},
                         Case{103.5, HeroClass::warrior, false}, Case{106.0, HeroClass::rogue, true}}) {
        now = c.at;
        EXPECT_EQ(gate.admit(c.kind), c.admitted) << c.at;
    }
    // A sixth bard candidate inside the cooldown is lost: the count moved on.
    for (int i = 0; i < 5; ++i) {
        gate.admit(HeroClass::bard);
    }
    now = 107;
    EXPECT_FALSE(gate.admit(HeroClass::bard));
    // The cooldown is long over, but this is the thirteenth candidate (6, then 5, then 2), and the
    // next multiple of six is 18.
    now = 200;
    EXPECT_FALSE(gate.admit(HeroClass::bard));
    EXPECT_EQ(gate.bardAttacks, 13);
}

TEST(SpecialGate, DefaultClockIsTheUptime) {
    SpecialGate gate;
    EXPECT_GT(gate.now(), 0);
    EXPECT_TRUE(gate.admit(HeroClass::mage));
    // The second call comes at once, well inside the cooldown. The mage has no count to wait for,
    // so time alone decides.
    EXPECT_FALSE(gate.admit(HeroClass::mage));
}

}  // namespace
}  // namespace kestrovan
