/*
 * Drives a battle stage through its two inputs, a full sync from a game state and batches of
 * commands applied at a given time, and checks the layers, animations and times they leave behind.
 * A typical test builds a Stage with small block sprites and a hand-moved clock, syncs a state,
 * starts the loops and then applies batches; the order matters, because effects are skipped while
 * the stage does not run. Animations end when a test runs the timeline past them, and layers on
 * their way out stay in the tree until then. The later tests feed in land stills and sky renders
 * and check which layers fade.
 */
#include "BattleArt.h"

#include "backdrop/LandPalettes.h"
#include "backdrop/SkyBakes.h"
#include "core/Rules.h"
#include "hibit/LookModel.h"
#include "layers/Render.h"
#include "scene/MonsterArt.h"
#include "scene/SpiritLayer.h"
#include "sky/SkyPalette.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {
// A namespace of its own: the command names opened below stay in this file.
namespace battle_stage {

using layers::LayerRef;
using testing::AnimationArt;
using testing::block;
using testing::keyframes;
using testing::StageProbe;
using namespace command;

// Adds to the shared battle art the animations whose lengths the tests below count on. Durations
// are in steps of a twelfth of a second, so changing one shifts the expected times.
std::vector<AnimationArt> stageArt() {
    auto art = testing::battleArt();
    const auto hero = block(13, 10, 'O');
    const auto rat = block(10, 8, 'R');
    // The blow lasts 2 + 3 + 2 = 7 steps. Frames count from 0, so hitAt 2 lands when the third
    // frame begins, after 2 + 3 = 5 steps.
    art.push_back({.name = "warrior.attack",
                   .anchorX = 6,
                   .anchorY = 10,
                   .durations = {2, 3, 2},
                   .frames = {{.rows = hero}, {.rows = hero, .dx = 1}, {.rows = hero}},
                   .header = "hitAt 2\n"});
    // The death lasts 2 + 2 = 4 steps, which is how long survivors wait before they walk up.
    art.push_back({.name = "rat.death",
                   .anchorX = 5,
                   .anchorY = 8,
                   .durations = {2, 2},
                   .frames = {{.rows = rat}, {.rows = rat, .dy = -1}}});
    art.push_back({.name = "rat.attack",
                   .anchorX = 5,
                   .anchorY = 8,
                   .durations = {2, 2, 2, 2},
                   .frames = {{.rows = rat}, {.rows = rat}, {.rows = rat}, {.rows = rat}},
                   .header = "hitAt 3\n"});
    return art;
}

// Members are built in this order and destroyed in reverse, so the timeline and the art are there
// before the scene and outlast it.
struct Stage {
    testing::ManualTimeline time;
    testing::ArtFixture art{stageArt()};
    // The clock for special moves, apart from the timeline's: running the timeline does not
    // advance it.
    double uptime = 100;
    std::unique_ptr<BattleScene> scene;

    explicit Stage(bool sky = false) {
        time.now = 10;
        scene = std::make_unique<BattleScene>(2, layers::Rect{0, 0, 440, 78}, *art.library, sky,
                                              [] { return layers::Timeline::current().now(); });
        // The clock captures this Stage, so the Stage must stay where it was built.
        scene->setSpecialClock([this] { return uptime; });
    }
    BattleScene& operator*() { return *scene; }
    void runTo(double t) {
        // The time is set before the tick, so that a completion asking for the time during the
        // tick reads t and not the earlier value.
        time.now = t;
        time.timeline.tick(t);
    }
};

// Builds the state that a sync reads. A monster's index in the list is the number that commands
// and the probe's map know it by, so dead entries in front of a living one shift its number but
// not its place on the stage.
GameState wave(std::vector<Monster> monsters, std::int64_t stage = 3) {
    GameState s(HeroClass::warrior, 1);
    s.run.stage = stage;
    s.run.maxStage = stage;
    s.run.wave = 9;
    s.run.heroHealth = 1e9;  // the engine clamps it to the maximum
    s.run.monsters = std::move(monsters);
    return s;
}

// Pass nullopt for a monster without a kind, whose art the stage has to choose.
Monster alive(std::optional<MonsterKind> kind = MonsterKind::rat) {
    return Monster(10, kind, std::nullopt);
}
Monster dead() {
    Monster m(10, MonsterKind::rat, std::nullopt);
    m.health = 0;
    return m;
}

// A missing animation gives an empty list, so a comparison fails instead of following a null
// pointer. Values of another type make std::get throw.
std::vector<double> numbers(const layers::KeyframeAnimation* a) {
    return a ? std::get<std::vector<double>>(a->values) : std::vector<double>{};
}

TEST(BattleStageSync, FreshWavePacksTheLivingMonsters) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    Monster raised = alive();
    raised.axeRaised = true;
    // The living monsters have indices 1 and 3. They keep these as keys but stand on slots 0 and
    // 1, and z falls from 10 to 9 with the slot.
    s.sync(wave({dead(), alive(), dead(), raised}), false);
    ASSERT_EQ(probe.monsters().size(), 2u);
    const auto& slots = probe.layout().slots();
    EXPECT_EQ(probe.monsters().at(1)->root()->position(), (layers::Point{slots[0].x, slots[0].y}));
    EXPECT_EQ(probe.monsters().at(3)->root()->position(), (layers::Point{slots[1].x, slots[1].y}));
    EXPECT_EQ(probe.monsters().at(1)->root()->zPosition(), 10);
    EXPECT_EQ(probe.monsters().at(3)->root()->zPosition(), 9);
    EXPECT_EQ(probe.monsters().at(3)->loopName(), "windup");
    EXPECT_EQ(probe.hero()->sprite(), "warrior");
    EXPECT_FALSE(probe.boss());
    EXPECT_EQ(probe.spirits().mode(), SpiritLayer::Mode::fight);

    // A kindless monster takes its art from the stage and its index.
    for (const auto& [stage, sprite] : {std::pair{7, "beetle"}, {8, "ghost"}, {9, "slime"}}) {
        s.sync(wave({dead(), dead(), alive(std::nullopt), alive(), alive()}, stage), false);
        EXPECT_EQ(probe.monsters().at(2)->sprite(), sprite) << stage;
        // Index 4 is left out although just three monsters live: the limit of four goes by the
        // index, not by how many are alive.
        EXPECT_FALSE(probe.monsters().contains(4));
    }
}

TEST(BattleStageSync, BossFightShowsTheBossAndItsBrood) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    Monster boss(100, std::nullopt, std::nullopt);
    boss.isBoss = true;
    // The boss is entry 0, so the brood starts at entry 1. Entry 2 has no kind and is still taken
    // as brood, with the beetle's art.
    GameState state = wave({boss, alive(MonsterKind::broodBeetle), alive(std::nullopt), alive()}, 20);
    state.run.bossFight = BossFight{};
    state.run.bossFight->enraged = true;
    state.run.bossFight->inkSeconds = 3;
    s.sync(state, false);
    ASSERT_TRUE(probe.boss());
    EXPECT_EQ(probe.boss()->sprite(), std::string(art(BossKind::bugBoss)));
    EXPECT_EQ(probe.boss()->loopName(), "rage");
    ASSERT_TRUE(probe.bossPool());
    EXPECT_DOUBLE_EQ(probe.bossPool()->opacity(), 0.4);
    // The loops are not running yet, so the ink's 3 seconds are kept until they start.
    EXPECT_EQ(probe.syncedInk(), 3);
    ASSERT_EQ(probe.monsters().size(), 2u);  // index 3 is not brood
    EXPECT_EQ(probe.monsters().at(1)->sprite(), "beetle");
    EXPECT_EQ(probe.monsters().at(2)->sprite(), "beetle");
    // Brood places count from 0 after the boss, so index 2 stands on place 1.
    EXPECT_EQ(probe.monsters().at(2)->root()->position().x, probe.layout().brood()[1].x);
    // Starting the loops plays the boss's ink once.
    s.setRunning(true);
    EXPECT_FALSE(probe.syncedInk());
    EXPECT_TRUE(probe.inkLayer());
    // Syncing back to a fresh wave leaves exactly one pool layer and no boss.
    s.sync(wave({alive()}), false);
    EXPECT_FALSE(probe.boss());
    EXPECT_FALSE(probe.bossPool());
    // The layer that stays is the hero's own pool; the boss's went with the boss.
    EXPECT_EQ(probe.pools()->sublayers().size(), 1u);
}

TEST(BattleStageSync, RestDeathAndNoGame) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive(), alive()}), true);
    EXPECT_TRUE(probe.resting());
    EXPECT_TRUE(probe.campfire());
    EXPECT_TRUE(probe.monsters().empty());
    EXPECT_TRUE(probe.heroPool()->isHidden());
    EXPECT_EQ(probe.hero()->loopName(), "rest");
    EXPECT_TRUE(probe.waveTrack()->isHidden());
    EXPECT_EQ(probe.spirits().mode(), SpiritLayer::Mode::rest);
    // A batch while resting changes nothing.
    probe.addSpiritDeath(nullptr, nullptr, 5);
    s.apply({SpawnWave{1, {MonsterKind::rat}}}, 10);
    EXPECT_TRUE(probe.monsters().empty());
    EXPECT_EQ(probe.spiritDeaths().size(), 1u);

    GameState deadHero = wave({alive()});
    // A respawn time marks the hero as dead. The sync then shows the tomb and leaves the monsters
    // out, even though the state still holds a living one.
    deadHero.run.respawnIn = 5;
    s.sync(deadHero, false);
    EXPECT_FALSE(probe.campfire());
    EXPECT_TRUE(probe.tomb());
    // A dead hero is made transparent, while an unknown one is hidden as a layer. The two are
    // separate switches, and bringing a hero back has to undo the right one.
    EXPECT_EQ(probe.hero()->root()->opacity(), 0);
    EXPECT_TRUE(probe.monsters().empty());
    EXPECT_EQ(probe.spirits().mode(), SpiritLayer::Mode::hidden);
    EXPECT_FALSE(probe.waveTrack()->isHidden());

    s.showUnknownHero();
    EXPECT_FALSE(probe.tomb());
    EXPECT_FALSE(probe.heroClass());
    EXPECT_TRUE(probe.hero()->root()->isHidden());
    EXPECT_FALSE(probe.unknownHero()->isHidden());
    EXPECT_TRUE(probe.waveTrack()->isHidden());
    s.setRunning(true);
    EXPECT_TRUE(probe.unknownHero()->animation("blink"));
}

TEST(BattleStageSync, BadgesAndBars) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive()}), false);
    struct Case {
        double health;
        bool shown;
        double width;
        const char* color;
    };
    // All three cases run on one scene, so a bar, width or colour left over from the case before
    // would be caught. The widths are in art pixels.
    for (const Case& c : {Case{0.6, false, 0, ""}, Case{0.2, true, 3, "#ff3b75"}, Case{0.4, true, 5, "#ffb347"}}) {
        s.setBadges({0, false, BossKind::walkingTower, false, 0.5, c.health});
        EXPECT_EQ(probe.healthTrack()->isHidden(), !c.shown) << c.health;
        EXPECT_EQ(probe.healthFill()->isHidden(), !c.shown) << c.health;
        if (c.shown) {
            EXPECT_EQ(probe.healthFill()->frame().width, c.width * probe.scale()) << c.health;
            const auto want = StaticArt::color(RGBA::hex(c.color), 1);
            EXPECT_EQ(probe.healthFill()->backgroundColor(), (layers::Color{want.r, want.g, want.b, want.a}));
        }
    }
    EXPECT_TRUE(probe.pendingBadge()->isHidden());
    s.setBadges({3, false, BossKind::walkingTower, false, 0.5, 1});
    EXPECT_FALSE(probe.pendingBadge()->isHidden());
    EXPECT_EQ(probe.pendingBadge()->frame().width, 7 * probe.scale());
    // With no room left of the hero the dot stands over it, not on its back.
    const layers::Rect dot = probe.pendingBadge()->frame();
    const layers::Rect body = probe.heroFrame();
    EXPECT_GE(dot.x, 0);
    // Here y grows upwards, so a dot over the hero starts at or beyond the body's maxY. The other
    // way to pass is to end left of the body.
    EXPECT_TRUE(dot.maxX() <= body.x || dot.y >= body.maxY())
        << dot.x << "," << dot.y << " on " << body.x << "," << body.y << " " << body.width << "x" << body.height;
    EXPECT_EQ(probe.icons().count("pendingDot"), 1u);

    // A tomb keeps the health bar hidden.
    GameState deadHero = wave({});
    deadHero.run.respawnIn = 3;
    s.sync(deadHero, false);
    // A share of 0.1 would show the bar for a living hero, so the tomb alone keeps it hidden.
    s.setBadges({0, false, BossKind::walkingTower, false, 0.5, 0.1});
    EXPECT_TRUE(probe.healthTrack()->isHidden());

    // The boss gate: no wave bar, the cue shown, the wave share full even on wave 0.
    GameState gate = wave({alive()}, 20);
    gate.run.wave = 0;
    // Gate 19 makes the boss ready at stage 20. With the same gate at stage 21 the share goes back
    // to the wave count, here 0.
    gate.run.bossGate = 19;
    EXPECT_EQ(BattleScene::waveProgress(gate), 1);
    gate.run.stage = 21;
    EXPECT_DOUBLE_EQ(BattleScene::waveProgress(gate), 0);
    gate.run.stage = 20;
    s.sync(gate, false);
    EXPECT_TRUE(probe.waveTrack()->isHidden());
    EXPECT_FALSE(probe.readyCue().rim()->isHidden());
    EXPECT_TRUE(s.bossReadySince());
    // The stage is not running, so the cue's arrival is put off until the loops start.
    EXPECT_TRUE(probe.arrivalPending());
    // Resting takes the cue away and forgets since when the boss was ready, though the state still
    // has the gate.
    s.sync(gate, true);
    EXPECT_FALSE(s.bossReadySince());
    EXPECT_TRUE(probe.readyCue().rim()->isHidden());
}

TEST(BattleStageSync, NewColoursRebuildTheHeroInPlace) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    GameState state = wave({alive()});
    // Venom gives the hero two rim layers, which have to move to the new node when the hero is
    // rebuilt.
    state.run.venomSeconds = 3;
    s.sync(state, false);
    s.setRunning(true);
    // Holds on to the old node, so that its place can be compared and its removal checked after
    // the swap.
    const auto before = probe.hero();
    ASSERT_EQ(probe.venomRim().size(), 2u);
    Appearance looks;
    looks["warrior"] = LookModel::sampleLook(HeroClass::warrior).choices;
    s.setAppearance(looks);
    ASSERT_NE(probe.hero(), before);
    EXPECT_FALSE(before->root()->superlayer());
    EXPECT_EQ(probe.hero()->remap(), HeroLook::remap(HeroClass::warrior, looks, &state));
    EXPECT_EQ(probe.hero()->root()->position(), before->root()->position());
    EXPECT_EQ(probe.hero()->root()->zPosition(), 20);
    EXPECT_TRUE(probe.hero()->body()->animation("loop"));
    EXPECT_EQ(probe.venomRim().size(), 2u);
    // The rim must hang on the new hero's offset layer. Left on the old one, it would vanish with
    // it.
    EXPECT_EQ(probe.venomRim().front()->superlayer(), probe.hero()->offset());
    // The same look again changes nothing.
    const auto after = probe.hero();
    s.setAppearance(looks);
    EXPECT_EQ(probe.hero(), after);
}

TEST(BattleStagePlayback, HeroBlowSetsTheHitTime) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive(), alive()}), false);
    s.setRunning(true);
    const double now = 20;
    s.apply({HeroAttack{}, BugHit{1}}, now);
    // The hero is busy for all 7 steps of the blow, but the flash below begins with the hit, after
    // 5.
    EXPECT_DOUBLE_EQ(probe.heroBusyUntil(), now + 7.0 / 12);
    // Flashes are filed under the monster's node, not its index, and a batch can file several for
    // one node.
    const auto& flashes = probe.batchHitFlashes().at(probe.monsters().at(1).get());
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_DOUBLE_EQ(flashes[0].begin, now + 5.0 / 12);

    // Not running: no hero animation, the hit is now, the bard count stays.
    s.setRunning(false);
    // Clears the time left by the first blow, so that a 0 afterwards shows that this batch set
    // none.
    probe.setHeroBusyUntil(0);
    s.apply({HeroSpecialCandidate{HeroClass::bard}, HeroAttack{}, Fade{1}}, 30);
    EXPECT_EQ(probe.heroBusyUntil(), 0);
    EXPECT_EQ(probe.gate().bardAttacks, 0);
    // Without running loops the monster goes at once, with no dying layer left waiting for an end.
    EXPECT_FALSE(probe.monsters().contains(1));
    EXPECT_TRUE(probe.transientLayers().empty());
}

TEST(BattleStagePlayback, WaveEntriesAndCatchUp) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({}), false);
    s.setRunning(true);
    const double now = 40;
    s.apply({SpawnWave{3,
                       {MonsterKind::rat, MonsterKind::rat, MonsterKind::rat, MonsterKind::rat, MonsterKind::rat,
                        MonsterKind::rat}}},
            now);
    // Six are asked for and four stand, the same limit as in a sync.
    ASSERT_EQ(probe.monsters().size(), 4u);
    const double visible = probe.layout().visibleWidth();
    for (const auto& [slot, n] : probe.monsters()) {
        const auto* slide = keyframes(n->root(), "slide");
        ASSERT_TRUE(slide) << slot;
        // The entries are staggered by one step a slot: slot 3 sets off 3/12 of a second after
        // slot 0.
        EXPECT_DOUBLE_EQ(slide->beginTime, now + static_cast<double>(slot) / 12);
        // The layer already has its final position. The slide adds a distance to it, so the
        // position tells where the monster will stand even while it is still coming in.
        EXPECT_TRUE(slide->additive);
        const double x = n->root()->position().x / probe.scale();
        // The way starts 4 art pixels beyond the right edge: for slot 0 that is 220 - 62 + 4 = 162
        // art pixels, or 324 points.
        EXPECT_EQ(numbers(slide).front(), std::trunc(visible - x + 4) * probe.scale());
    }
    // Slot 0 at art x 62 on a 220-wide strip.
    EXPECT_EQ(numbers(keyframes(probe.monsters().at(0)->root(), "slide")),
              (std::vector<double>{324, 208, 116, 52, 12}));

    // A catch-up of two waves keeps the last, without slides.
    s.apply({SpawnWave{3, {MonsterKind::rat}}, SpiritsChanged{{}}, SpawnWave{4, {MonsterKind::rat}}}, now + 1);
    ASSERT_EQ(probe.monsters().size(), 1u);
    EXPECT_FALSE(keyframes(probe.monsters().at(0)->root(), "slide"));
    // The catch-up suppressed the slides of that batch alone; the next wave slides in again.
    EXPECT_TRUE(probe.slideIn());
}

// The hero's return and its next boss fight in one batch, after a wave of
// the same second: the hero fights the boss out of its tomb, not from it.
TEST(BattleStagePlayback, AHeroBackWithTheNextBossLeavesItsTomb) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive()}), false);
    s.setRunning(true);
    // The lost fight sets the scene: from here the tomb stands until a respawn clears it.
    s.apply({MonsterLunge{0}, HeroFlash{}, HeroDeath{}}, 40);
    ASSERT_TRUE(probe.tomb());
    // The order in the batch is what is tested. The respawn comes first, and neither the lunges
    // nor the boss's entry after it may bring the tomb back or hide the hero.
    s.apply({HeroRespawn{}, SpawnWave{3, {MonsterKind::rat}}, MonsterLunge{0}, BossEnter{BossKind::walkingTower},
             MonsterLunge{0}, HeroFlash{}, Number{std::nullopt, 41, NumberStyle::Kind::normal}},
            44);
    EXPECT_FALSE(probe.tomb());
    EXPECT_TRUE(probe.boss());
    EXPECT_EQ(probe.hero()->root()->opacity(), 1);
}

// The numbers of a fight the hero loses go as it falls: one shown then
// leaves the tree as it vanishes, those not begun never show, and the
// picture is drawn only when it changes.
TEST(BattleStagePlayback, AFallenHerosNumbersLeaveWhenTheyVanish) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive()}), false);
    s.setRunning(true);
    st.runTo(39);
    layers::FrameRenderer renderer;
    // Draws one frame before the numbers appear, so the renderer already has a picture to compare
    // the next one with.
    renderer.frame(s.layer(), 39, 1, layers::Color{0, 0, 0, 1});
    const std::size_t before = probe.effects()->sublayers().size();
    // A number over the hero, then a batch whose numbers over the rat come
    // with the hero's fall: the hero's, shown at the fall, shows until the
    // fall ends, half a second on; those born with the fall never show.
    s.apply({Number{std::nullopt, 1, NumberStyle::Kind::normal}}, 39.9);
    s.apply({Number{0, 2, NumberStyle::Kind::normal}, Number{0, 3, NumberStyle::Kind::normal}, HeroDeath{}}, 40);
    ASSERT_GT(probe.effects()->sublayers().size(), before);
    // New effects are added at the end, so the old count is the index of the first new layer, the
    // number over the hero.
    const LayerRef first = probe.effects()->sublayers()[before];
    raster::ImageRef previous;
    int drawn = 0;
    // Three seconds at 60 frames each, well past the end of the fall at 40.5.
    for (int i = 0; i <= 3 * 60; ++i) {
        const double t = 40 + i / 60.0;
        st.runTo(t);
        const raster::ImageRef image = renderer.frame(s.layer(), t, 1, layers::Color{0, 0, 0, 1});
        if (renderer.drewLastFrame()) {
            ++drawn;
            EXPECT_TRUE(!previous || !(*image == *previous)) << "drew an unchanged picture at " << t;
        }
        previous = image;
        // The small margin keeps rounding from deciding the frame at 40.5, where the layer must
        // already be gone.
        EXPECT_TRUE(first->superlayer() == (t < 40.5 - 1e-9 ? probe.effects() : nullptr)) << t;
    }
    EXPECT_GT(drawn, 1);
    // Asked after the layer has left the tree: it can still tell how it looked at 40.25, halfway
    // through the fall, when it was fully opaque.
    EXPECT_EQ(first->presented(40.25).opacity, 1);
}

TEST(BattleStagePlayback, DeathsWalkTheSurvivorsUp) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive(), alive(), alive()}), false);
    s.setRunning(true);
    const double now = 50;
    // Keeps the dying node in reach, as the stage drops it from its monsters with the fade.
    const auto dying = probe.monsters().at(0);
    s.apply({Burst{0}, Coin{0}, Fade{0}}, now);
    EXPECT_FALSE(probe.monsters().contains(0));
    // The layer moves to the transient ones until its death has played, so it no longer counts as
    // a monster but is still drawn.
    EXPECT_TRUE(probe.transientLayers().contains(dying->root().get()));
    for (const std::int64_t slot : {1, 2}) {
        const auto* walk = keyframes(probe.monsters().at(slot)->root(), "move");
        ASSERT_TRUE(walk) << slot;
        EXPECT_DOUBLE_EQ(walk->beginTime, now + 4.0 / 12);  // when the death ends
        // The walk begins one slot behind the new place. Slots are 40 art pixels apart, so both
        // survivors start 40 back, and they keep their indices 1 and 2.
        EXPECT_EQ(numbers(walk).front(), 40 * probe.scale());
    }
    EXPECT_EQ(probe.monsters().at(1)->root()->position().x, probe.layout().slots()[0].x);
    // The dying layer goes once its death has played, the burst and coin after theirs.
    st.runTo(now + 3);
    EXPECT_FALSE(dying->root()->superlayer());
    EXPECT_TRUE(probe.transientLayers().empty());
}

TEST(BattleStagePlayback, StrikesMergeWithinABatch) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive(), alive()}), false);
    s.setRunning(true);
    const double now = 60;
    // A frost strike uses up the lunge that follows it; a second lunge plays.
    s.apply({MonsterFrostStrike{0}, MonsterLunge{0}}, now);
    EXPECT_FALSE(probe.batchStrikes().contains(0));
    s.apply({MonsterLunge{1}, HeroFlash{}}, now + 1);
    // rat.attack: hitAt 3 of 2-step frames lands half a second in.
    EXPECT_EQ(probe.bugStrike(), now + 1.5);
    // The hero is not busy, so it flinches rather than being knocked.
    EXPECT_FALSE(probe.hero()->root()->animation("knock"));

    // Now the hero is busy until 65 and is hit at 62, in the middle of its own move, so it is
    // knocked instead of flinching.
    probe.setHeroBusyUntil(now + 5);
    s.apply({MonsterPounce{1}, HeroFlash{}}, now + 2);
    EXPECT_TRUE(probe.hero()->root()->animation("knock"));

    // Effects are skipped while the stage does not run; arrivals are not.
    s.setRunning(false);
    s.apply({MonsterPounce{0}, BugHit{0}, Number{0, 5, NumberStyle::Kind::normal}}, now + 3);
    EXPECT_TRUE(probe.batchStrikes().contains(0));
    EXPECT_TRUE(probe.batchHitFlashes().empty());
}

TEST(BattleStageMotion, SlideOutHoldsUntilRemoved) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive(), alive(), alive(), alive()}), false);
    s.setRunning(true);
    const auto leaving = probe.monsters().at(3);
    s.apply({BossEnter{BossKind::walkingTower}}, 70);
    ASSERT_TRUE(probe.boss());
    EXPECT_TRUE(probe.monsters().empty());
    const auto* leave = keyframes(leaving->root(), "leave");
    ASSERT_TRUE(leave);
    // The way out from slot 3: from x 182 to the edge at 220, plus the box's right side and 4 art
    // pixels to spare.
    const double d = std::trunc(leaving->box().maxX + 220 - 182 + 4);
    // The parts 0, 1/9, 4/9 and 1 are the squares of thirds, so the monster speeds up. Rounding
    // comes before doubling, to stay on whole art pixels: a way of 45 gives 0, 10, 40 and 90.
    EXPECT_EQ(numbers(leave), (std::vector<double>{0, std::round(d / 9) * 2, std::round(4 * d / 9) * 2, d * 2}));
    // The last value holds after the end. Otherwise the monster would jump back to its slot until
    // its layer is removed.
    EXPECT_EQ(leave->fillMode, layers::FillMode::forwards);
    EXPECT_TRUE(keyframes(probe.boss()->root(), "slide"));
    st.runTo(71);
    EXPECT_FALSE(leaving->root()->superlayer());

    // The hero's death sends the brood off and raises the tomb; respawn clears it.
    s.apply({MonsterJoin{1, MonsterKind::rat}}, 72);
    EXPECT_TRUE(probe.monsters().contains(1));
    // Index 0 belongs to the boss and 3 lies beyond the brood's two places, so neither joins and
    // the one from before stays alone.
    s.apply({MonsterJoin{0, MonsterKind::rat}, MonsterJoin{3, MonsterKind::rat}}, 72);
    EXPECT_EQ(probe.monsters().size(), 1u);
    s.apply({HeroDeath{}}, 73);
    EXPECT_TRUE(probe.monsters().empty());
    EXPECT_TRUE(probe.tomb());
    EXPECT_TRUE(probe.hero()->root()->animation("death"));
    s.apply({HeroRespawn{}}, 75);
    EXPECT_FALSE(probe.tomb());
    EXPECT_EQ(probe.hero()->root()->opacity(), 1);
    EXPECT_FALSE(probe.heroPool()->isHidden());

    // A rage: the pool turns red and strong, the stage shakes.
    s.apply({BossRage{}}, 76);
    EXPECT_TRUE(probe.bossEnraged());
    EXPECT_DOUBLE_EQ(probe.bossPool()->opacity(), 0.4);
    EXPECT_TRUE(probe.stage()->animation("shake"));
    s.apply({BossDefeated{}}, 77);
    EXPECT_FALSE(probe.boss());
    EXPECT_FALSE(probe.bossPool());
}

TEST(BattleStageStrikes, RimPoolsAreMadeOncePerColour) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    const auto a = probe.rimPool(RGBA::hex("#ffae6e"));
    // Asking for a colour again must give the very same layer, or strikes would add a new pool
    // each time.
    EXPECT_EQ(probe.rimPool(RGBA::hex("#ffae6e")), a);
    EXPECT_NE(probe.rimPool(RGBA::hex("#a6ec84")), a);
    EXPECT_EQ(a->opacity(), 0);
}

// Land stills with one motion track, so that fades can empty the motion layers.
LandStill still(Land land, bool withTracks) {
    // Sixteen pixels of four bytes each, 64 in all. The one image serves as both stills and as
    // both frames of the track.
    auto image = raster::Image::make(4, 4, std::vector<std::uint8_t>(64, 255));
    std::vector<MotionTrack> tracks;
    if (withTracks) {
        MotionTrack t;
        t.id = "t";
        t.kind = MotionTrack::Contents{{image, image}};
        t.rect = {0, 0, 4, 4};
        t.timing = FrameTiming(2, 2);
        tracks.push_back(t);
    }
    return LandStill(land, image, image, tracks, LandPalette{});
}

TEST(BattleStageBackdrop, LandFadesAndTheirEnd) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({}), false);
    s.setRunning(true);
    s.setLand(still(Land::forest, true), false);
    ASSERT_TRUE(probe.motion());
    EXPECT_FALSE(probe.statics().far->animation(StageProbe::landFadeKey));

    // Two switches to lands without tracks within the fade: only the second end removes the motion layer.
    s.setLand(still(Land::ruins, false), true);
    EXPECT_TRUE(probe.statics().far->animation(StageProbe::landFadeKey));
    ASSERT_TRUE(probe.motion());
    // Remembers which fade is current before the next switch starts a newer one.
    const auto generation = probe.fadeGeneration();
    s.setLand(still(Land::beach, false), true);
    // Plays the late end of the first fade by hand. Its number is out of date, so it must leave
    // the motion layer that the second fade still needs.
    probe.landFadeEnded(generation);
    EXPECT_TRUE(probe.motion());
    st.runTo(st.time.now + 2);
    EXPECT_FALSE(probe.motion());

    // Reduce motion: immediate switches, the motion layer removed at once.
    s.setLand(still(Land::forest, true), false);
    s.setReduceMotion(true);
    // Clears what earlier switches left, so the check below sees just what this switch adds.
    probe.statics().far->removeAllAnimations();
    s.setLand(still(Land::ruins, false), true);
    EXPECT_FALSE(probe.statics().far->animation(StageProbe::landFadeKey));
    EXPECT_FALSE(probe.motion());
}

using testing::evening;

std::shared_ptr<const SkyBakes> landBakes(Land land) {
    static std::map<Land, std::shared_ptr<const SkyBakes>> cache;
    // A reference into the map, so the bake made below is stored there and later calls for the
    // same land reuse it.
    auto& bakes = cache[land];
    if (!bakes) {
        bakes = SkyBakes::bake(*LandPalettes::bundled(), land);
    }
    return bakes;
}

TEST(BattleStageBackdrop, SkyRendersFadeTheLayersOfTheirLand) {
    Stage st(true);
    BattleScene& s = *st;
    StageProbe probe(s);
    s.sync(wave({alive()}), false);
    s.setRunning(true);
    // Having no render yet does not count as sky light.
    s.setSky(std::nullopt, true);
    EXPECT_FALSE(probe.litBySky());
    s.setSky(SkyRender::make(evening(), landBakes(Land::forest), 1, true, false), false);
    EXPECT_TRUE(probe.litBySky());
    EXPECT_EQ(probe.land(), Land::forest);
    EXPECT_DOUBLE_EQ(probe.tint().r, evening().tint.r);
    EXPECT_DOUBLE_EQ(probe.tint().b, evening().tint.b);
    // Land stills are ignored from now on.
    s.setLand(still(Land::ruins, false), false);
    EXPECT_EQ(probe.land(), Land::forest);

    const auto fading = [&](const LayerRef& layer) { return layer->animation(StageProbe::landFadeKey) != nullptr; };
    // Going from forest to beach changes the land and not the sky, so the objects and the far land
    // fade while both sky layers stay.
    s.setSky(SkyRender::make(evening(), landBakes(Land::beach), 2, true, false), true);
    EXPECT_TRUE(fading(probe.skyLayers()->objects));
    EXPECT_TRUE(fading(probe.statics().far));
    EXPECT_FALSE(fading(probe.skyLayers()->sky));
    EXPECT_FALSE(fading(probe.skyLayers()->skyTop));
    // Lets these fades end first, or the next check could find an old fade in place of a new one.
    st.runTo(st.time.now + 2);

    // Going into the dungeon changes the sky as well, so this time its two layers fade too.
    s.setSky(SkyRender::make(evening(), landBakes(Land::dungeon), 3, true, false), true);
    EXPECT_EQ(probe.land(), Land::dungeon);
    EXPECT_TRUE(fading(probe.skyLayers()->sky));
    EXPECT_TRUE(fading(probe.skyLayers()->skyTop));
    EXPECT_FLOAT_EQ(probe.shadowOpacity(), 0.6f);
    // The dungeon's fixed tint differs from the evening's.
    EXPECT_NE(probe.tint().b, evening().tint.b);
}

TEST(BattleStageBackdrop, ReduceMotionStillsTheReadyCue) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    GameState gate = wave({alive()}, 20);
    gate.run.bossGate = 19;
    // Here the loops start before the sync, so the cue's arrival is played at once instead of
    // being put off.
    s.setRunning(true);
    s.sync(gate, false);
    EXPECT_FALSE(probe.arrivalPending());  // played on the loop start
    EXPECT_TRUE(probe.readyCue().isAnimating());
    s.setReduceMotion(true);  // a still cue carries no animation
    EXPECT_FALSE(probe.readyCue().isAnimating());
    // Time moves on without a tick. When the animation comes back, the cue has to find its slow
    // mode from the time alone, 700 seconds after the gate was reached.
    st.time.now += 700;
    s.setReduceMotion(false);
    EXPECT_EQ(probe.readyCue().loopMode(), BossReadyTiming::Mode::slow);
}

TEST(BattleStageStrikes, AStrikeLightsAndNumbersItsLiveTargets) {
    Stage st;
    BattleScene& s = *st;
    StageProbe probe(s);
    GameState state = wave({alive(), alive()});
    state.run.activeSpirits = std::vector<SpiritID>{SpiritID::emberwisp};
    s.sync(state, false);
    s.setRunning(true);
    const double now = 90;
    // The shot names targets 1 and 3, but the wave has just 0 and 1. The missing one gets no
    // arrival and must not stop the other.
    s.apply({SpiritAttack{SpiritID::emberwisp, {{1, 4, true, false}, {3, 9, false, false}}}}, now);
    ASSERT_TRUE(probe.spiritArrivals().contains(1));
    EXPECT_FALSE(probe.spiritArrivals().contains(3));
    const auto target = probe.monsters().at(1);
    EXPECT_EQ(probe.batchNumbers().at(target.get()), 1);
    // The number waits for the shot to land; it does not begin with the batch.
    EXPECT_DOUBLE_EQ(probe.batchNumberBegins().at(target.get()), probe.spiritArrivals().at(1));
    ASSERT_EQ(probe.batchHitFlashes().at(target.get()).size(), 1u);
    const auto* light = keyframes(target->rim(), "spiritLight.opacity");
    ASSERT_TRUE(light);
    EXPECT_GE(light->duration, 1.0 / 12 - 1e-9);
    // The light goes ahead of the shot and ends within one step of its landing. It lasts at least
    // one step itself, however short the flight.
    EXPECT_NEAR(light->beginTime + light->duration, probe.spiritArrivals().at(1), 1.0 / 12);

    // A monster killed by that shot dies when it lands, and is recorded as a spirit death.
    s.apply({SpiritAttack{SpiritID::emberwisp, {{1, 4, false, false}}}, Fade{1}}, now + 1);
    EXPECT_EQ(probe.spiritDeaths().size(), 1u);
    // A new wave ends the strike: the death is brought forward to the wave.
    s.apply({SpawnWave{3, {MonsterKind::rat}}}, now + 1.1);
    ASSERT_EQ(probe.spiritDeaths().size(), 1u);
    EXPECT_DOUBLE_EQ(probe.spiritDeaths().begin()->second.second, now + 1.1);
    // The death may play on the body, the offset or the glow layer; one of them is enough.
    EXPECT_TRUE(target->body()->animation("spiritDeath") || target->offset()->animation("spiritDeath") ||
                target->glow()->animation("spiritDeath"));
}

}  // namespace battle_stage
}  // namespace
}  // namespace kestrovan
