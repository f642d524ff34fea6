/*
 * Follows the cue that announces a waiting boss, from hidden to shown, animated and drawn. Showing
 * it bakes the boss frames and the rim, while a separate start or arrival adds the looping
 * animations. Changes of boss or strip shape take effect at once when the cue is shown and wait
 * for the next show when it is hidden. The tests read layers directly: frames, contents, resting
 * opacity and keyframes by name. A last test draws the whole cue and pins its hash.
 */
#include "SceneArt.h"

#include "layers/SceneRender.h"
#include "raster/Png.h"
#include "scene/BossReadyArt.h"
#include "scene/BossReadyCue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <variant>

namespace kestrovan {
namespace {

using BossReadyTiming::Mode;
using testing::AnimationArt;
using testing::ArtFixture;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using testing::ManualTimeline;
using ::testing::Pointwise;

// Throws when the key is missing or holds another kind of animation, so a test fails with a
// message instead of reading through null. The result refers to the animation the layer handed
// out, so fetch it again after a call that replaces animations.
const layers::KeyframeAnimation& keyframed(const layers::Layer& layer, const std::string& key) {
    const auto* animation = layer.animation(key);
    if (animation == nullptr) {
        throw std::runtime_error("no animation " + key);
    }
    return std::get<layers::KeyframeAnimation>(*animation);
}

// Works only for animations of plain numbers, such as opacity or an x offset. For other value
// types std::get throws.
const std::vector<double>& numbers(const layers::Layer& layer, const std::string& key) {
    return std::get<std::vector<double>>(keyframed(layer, key).values);
}

// The bug boss ("boss"): a 6 x 5 body with two eyes, idling in two frames.
AnimationArt bugBoss() {
    // The anchor row 5 is one past the last row, just under the feet. The durations 4 and 8 are
    // unequal so that frame timing shows in the key times. Only the top row differs between the
    // frames, and the eyes stay where they are.
    return {.name = "boss.idle",
            .anchorX = 3,
            .anchorY = 5,
            .durations = {4, 8},
            .frames = {{.rows = {"..RR..", ".RRRR.", "RPRRpR", "RRRRRR", "R.RR.R"}},
                       {.rows = {"......", ".RRRR.", "RPRRpR", "RRRRRR", "R.RR.R"}}}};
}

// Members are built in the order they are declared. The cue takes the layout and the art library,
// so both must stay above it.
struct CueStage {
    ManualTimeline time;
    ArtFixture art{
        {bugBoss(),
         {.name = "tower.idle", .anchorX = 1, .anchorY = 2, .durations = {1}, .frames = {{.rows = {"KRk", "RRR"}}}},
         {.name = "lich.idle",
          .anchorX = 7,
          .anchorY = 16,
          .durations = {1},
          .frames = {{.rows = {"....RRRRRR....", "...RRRRRRRR...", "..RRRRRRRRRR..", "..RR$RRRR&RR..", "..RRRRRRRRRR..",
                               "...RRRRRRRR...", "....RRRRRR....", "..RRRRRRRRRR..", ".RRRRRRRRRRRR.", "RRRRRRRRRRRRRR",
                               "RR.RRRRRRRR.RR", "RR.RRRRRRRR.RR", "...RRRRRRRR...", "...RRR..RRR...", "...RRR..RRR...",
                               "..RRRR..RRRR.."}}}}}};
    HiBitLayout layout{{0, 0, 440, 78}, 2};  // 220 x 39 art pixels
    BossReadyCue cue{layout, *art.library, {StripShape::Corners::bottom, 0}};
};

// The eyes layer is listed together with its two sublayers, because those carry frame animations
// of their own.
std::vector<layers::LayerRef> allLayers(const BossReadyCue& cue) {
    return {cue.haze(), cue.body(), cue.eyes(), cue.eyePixels(), cue.eyeGlow(), cue.rim(), cue.glow()};
}

bool anyAnimation(const BossReadyCue& cue) {
    for (const auto& layer : allLayers(cue)) {
        if (layer->hasAnimations()) {
            return true;
        }
    }
    return false;
}

// Resting state, the same whether hidden or shown. The values are the layers' own opacities, which
// the loops cover but do not change. The rim's 0.88 is what breathing gives at level 0.8: 0.4 +
// 0.6 x 0.8.
void expectStill(const BossReadyCue& cue) {
    EXPECT_FALSE(anyAnimation(cue));
    EXPECT_FALSE(cue.loopMode());
    EXPECT_DOUBLE_EQ(cue.rim()->opacity(), 0.88);
    EXPECT_DOUBLE_EQ(cue.glow()->opacity(), 0.52);
    EXPECT_DOUBLE_EQ(cue.haze()->opacity(), 0.91);
    EXPECT_DOUBLE_EQ(cue.eyeGlow()->opacity(), 0.82);
    EXPECT_DOUBLE_EQ(cue.eyes()->opacity(), 1.0);
}

TEST(BossReadyTiming, BreathMergesRunsOfEqualLevels) {
    const auto breath = BossReadyTiming::breathLevels(Mode::breath);
    const std::vector<double> levels{0, 0.2, 0.4, 0.6, 0.8, 1.0, 0.8, 0.6, 0.4, 0.2, 0};
    EXPECT_THAT(breath.values, Pointwise(DoubleNear(1e-12), levels));
    // The levels would fill 24 equal steps. The peak is held for 3 of them and the low point for
    // 12, and each run is merged into one entry with a longer duration.
    EXPECT_THAT(breath.durations, ElementsAre(1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 12));
    EXPECT_EQ(BossReadyTiming::breathLevels(Mode::still).durations, breath.durations);
    const auto slow = BossReadyTiming::breathLevels(Mode::slow);
    EXPECT_THAT(slow.values, Pointwise(DoubleNear(1e-12), levels));
    // Slow doubles each duration, giving 48 steps in all, and keeps the levels.
    EXPECT_THAT(slow.durations, ElementsAre(2, 2, 2, 2, 2, 6, 2, 2, 2, 2, 24));
}

TEST(BossReadyCue, StartsHiddenAndStillAndStaysSoUntilShown) {
    CueStage s;
    for (const layers::LayerRef& layer :
         {layers::LayerRef(s.cue.haze()), s.cue.body(), s.cue.eyes(), s.cue.rim(), s.cue.glow()}) {
        EXPECT_TRUE(layer->isHidden());
    }
    expectStill(s.cue);
    EXPECT_EQ(s.cue.haze()->locations(), (std::vector<double>{0, 0.55, 1}));
    EXPECT_DOUBLE_EQ(s.cue.haze()->colors().back().a, 0.42);
    EXPECT_EQ(s.cue.eyeGlow()->compositing(), layers::Compositing::addition);
    EXPECT_THAT(s.cue.eyes()->sublayers(), ElementsAre(s.cue.eyeGlow(), s.cue.eyePixels()));

    // Hidden: starting or arriving only clears animations.
    s.cue.start(Mode::breath, 1);
    s.cue.arrive(2);
    expectStill(s.cue);
    EXPECT_FALSE(s.cue.isAnimating());
    EXPECT_EQ(s.cue.frameCount(), 0u);

    s.cue.setShown(true);
    // No boss was set before this, so the two frames show that the cue begins with the bug boss.
    // Showing bakes but starts no loop.
    EXPECT_EQ(s.cue.frameCount(), 2u);
    EXPECT_TRUE(s.cue.rimBaked());
    expectStill(s.cue);
    // Still mode counts as no loop at all: even on a shown cue it adds no animation and leaves
    // loopMode empty.
    s.cue.start(Mode::still, 3);
    expectStill(s.cue);
}

TEST(BossReadyCue, BakesTheBossBesideTheRightEdge) {
    CueStage s;
    s.cue.setShown(true);
    // Anchor column 22 art pixels left of the visible right edge, anchor row on the ground.
    const layers::Rect place{(220 - 22 - 3) * 2, 6, 12, 10};
    EXPECT_EQ(s.cue.body()->frame(), place);
    EXPECT_EQ(s.cue.eyes()->frame(), place);
    // The pixels and the glow are sublayers of the eyes, so their frames are relative to that
    // layer. The glow's margin of 4 art pixels is 8 points on each side: 12 + 16 = 28 and 10 + 16
    // = 26.
    EXPECT_EQ(s.cue.eyePixels()->frame(), (layers::Rect{0, 0, 12, 10}));
    EXPECT_EQ(s.cue.eyeGlow()->frame(), (layers::Rect{-8, -8, 28, 26}));
    // The haze ends at the strip's right edge: 300 + 140 = 440.
    EXPECT_EQ(s.cue.haze()->frame(), (layers::Rect{300, 0, 140, 78}));
    const auto rows = bugBoss().frames[0].rows;
    // Compares the images themselves and not the handles, since the expected one is baked afresh
    // here.
    EXPECT_EQ(*s.cue.body()->contents(), *BossReadyArt::silhouette(rows, BossKind::bugBoss).image());
    EXPECT_EQ(*s.cue.eyePixels()->contents(), *BossReadyArt::eyes(rows, BossKind::bugBoss).image());
    EXPECT_EQ(s.cue.durations(), (std::vector<std::int64_t>{4, 8}));
}

TEST(BossReadyCue, BreathesBlinksAndPlaysItsFramesInAMode) {
    CueStage s;
    s.cue.setShown(true);
    s.cue.start(Mode::breath, 5);
    EXPECT_EQ(s.cue.loopMode(), Mode::breath);
    const auto& rim = keyframed(*s.cue.rim(), "loop.breath");
    // Each value is 0.4 + 0.6 x level, so the level 0.2 gives 0.52 and the peak gives 1.
    EXPECT_THAT(numbers(*s.cue.rim(), "loop.breath"),
                Pointwise(DoubleNear(1e-6), {0.4, 0.52, 0.64, 0.76, 0.88, 1.0, 0.88, 0.76, 0.64, 0.52, 0.4}));
    // 24 steps at 12 per second last 2 seconds.
    EXPECT_DOUBLE_EQ(rim.duration, 2);
    EXPECT_EQ(rim.preferredFrameRate, 12);
    EXPECT_EQ(rim.beginTime, 5);
    EXPECT_EQ(rim.repeatCount, layers::repeatForever);
    // Entry 5 is the peak of the breath and entry 0 its low point, on every layer that breathes.
    EXPECT_NEAR(numbers(*s.cue.glow(), "loop.breath")[5], 0.62, 1e-6);
    EXPECT_NEAR(numbers(*s.cue.haze(), "loop.breath")[5], 1.0, 1e-6);
    EXPECT_NEAR(numbers(*s.cue.eyeGlow(), "loop.breath")[0], 0.5, 1e-6);

    const auto& blink = keyframed(*s.cue.eyes(), "loop.blink");
    EXPECT_THAT(std::get<std::vector<double>>(blink.values), ElementsAre(1, 0, 1));
    EXPECT_DOUBLE_EQ(blink.duration, 3);
    const auto& frames = keyframed(*s.cue.body(), "loop.frames");
    // The frames last 4 and 8 of 12 units, so the second begins at a third of the loop. The
    // closing 1.0 ends the last frame, which makes one more key time than there are frames.
    EXPECT_THAT(frames.keyTimes, Pointwise(DoubleNear(1e-12), {0.0, 1 / 3.0, 1.0}));
    // The eyes must change frames together with the body, so both of their sublayers get the same
    // loop.
    EXPECT_NE(s.cue.eyePixels()->animation("loop.frames"), nullptr);
    EXPECT_NE(s.cue.eyeGlow()->animation("loop.frames"), nullptr);

    // The optional third argument delays only the breath. The blink still begins at 6.
    s.cue.start(Mode::slow, 6, 7);
    const auto& slow = keyframed(*s.cue.rim(), "loop.breath");
    // Slow breathing is also dimmer, at two thirds of the normal values: 0.4 becomes 0.267 and 1.0
    // becomes 0.667.
    EXPECT_NEAR(numbers(*s.cue.rim(), "loop.breath").front(), 0.267, 0.001);
    EXPECT_NEAR(numbers(*s.cue.rim(), "loop.breath")[5], 0.667, 0.001);
    EXPECT_DOUBLE_EQ(slow.duration, 4);
    EXPECT_EQ(slow.preferredFrameRate, 6);
    EXPECT_EQ(slow.beginTime, 7);
    EXPECT_EQ(keyframed(*s.cue.eyes(), "loop.blink").beginTime, 6);

    s.cue.removeAnimations();
    expectStill(s.cue);
}

TEST(BossReadyCue, ArrivalSlidesInWithAFlashingRim) {
    CueStage s;
    s.cue.setShown(true);
    s.cue.arrive(10);
    EXPECT_TRUE(s.cue.isAnimating());
    EXPECT_EQ(s.cue.loopMode(), Mode::breath);
    // The breath waits for the arrival, which lasts 1, while the body's frames play from the first
    // moment so that the boss moves as it slides in.
    EXPECT_EQ(keyframed(*s.cue.rim(), "loop.breath").beginTime, 11);
    EXPECT_EQ(keyframed(*s.cue.body(), "loop.frames").beginTime, 10);
    // Two dips of two steps each, with full brightness between them and for the last four steps.
    EXPECT_THAT(numbers(*s.cue.rim(), "arrive"),
                Pointwise(DoubleNear(1e-6), {1.0, 1.0, 0.46, 0.46, 1.0, 1.0, 0.46, 0.46, 1.0, 1.0, 1.0, 1.0}));
    EXPECT_NEAR(numbers(*s.cue.glow(), "arrive")[2], 0.17, 1e-6);
    for (const auto& layer : {s.cue.body(), s.cue.eyes()}) {
        const auto& slide = keyframed(*layer, "arrive");
        // The slide is additive, so it holds offsets and works for any resting position. It ends
        // on 0, which lets it finish without a jump.
        EXPECT_TRUE(slide.additive);
        EXPECT_EQ(slide.keyPath, "position.x");
        EXPECT_THAT(std::get<std::vector<double>>(slide.values),
                    ElementsAre(44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0));
        EXPECT_DOUBLE_EQ(slide.duration, 1);
    }
    // Over the arrival the rim flashes; afterwards it breathes.
    EXPECT_NEAR(s.cue.rim()->presented(10.2).opacity, 0.46, 1e-6);
    EXPECT_NEAR(s.cue.rim()->presented(11.01).opacity, 0.4, 1e-6);
    EXPECT_NEAR(s.cue.body()->presented(10.01).position.x, s.cue.body()->position().x + 44, 1e-9);
}

TEST(BossReadyCue, ANewBossRebakesAndRestartsTheRunningMode) {
    CueStage s;
    s.cue.setShown(true);
    s.cue.start(Mode::slow, 1);
    const auto* before = s.cue.rim()->animation("loop.breath");
    s.cue.setBoss(BossKind::bugBoss, s.time.now);
    // Setting the boss already on show must not restart the loop, so the very same animation is
    // still there.
    EXPECT_EQ(s.cue.rim()->animation("loop.breath"), before);

    s.time.now = 50;
    s.cue.setBoss(BossKind::walkingTower, s.time.now);
    EXPECT_EQ(s.cue.loopMode(), Mode::slow);
    // The restarted loop begins at the time given to setBoss and keeps the slow mode that was
    // running.
    EXPECT_EQ(keyframed(*s.cue.rim(), "loop.breath").beginTime, 50);
    EXPECT_EQ(keyframed(*s.cue.rim(), "loop.breath").duration, 4);
    EXPECT_EQ(s.cue.frameCount(), 1u);
    // The tower's rows are three characters wide, which tells its picture from the bug boss's six.
    EXPECT_EQ(s.cue.body()->contents()->width(), 3);

    // Hidden, a change only forgets the frames; the next show bakes them.
    s.cue.setShown(false);
    s.cue.setBoss(BossKind::bugBoss, s.time.now);
    EXPECT_EQ(s.cue.frameCount(), 0u);
    s.cue.setShown(true);
    EXPECT_EQ(s.cue.frameCount(), 2u);
    // Hiding ends the loops for good. A new show bakes the frames, but the caller has to start a
    // mode again.
    EXPECT_FALSE(s.cue.isAnimating());
}

// The rim's pixels: "#" where the rim image is opaque.
std::vector<std::string> rimRows(const BossReadyCue& cue) {
    const auto& image = *cue.rim()->contents();
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            // A partly transparent pixel counts as empty here, so the soft glow cannot pass for
            // the rim.
            row += image.pixel(x, y).a == 255 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BossReadyCue, RimFollowsTheStripShape) {
    CueStage s;
    s.cue.setShown(true);
    EXPECT_EQ(s.cue.rim()->frame(), (layers::Rect{0, 0, 440, 78}));
    EXPECT_EQ(s.cue.glow()->frame(), s.cue.rim()->frame());
    auto rows = rimRows(s.cue);
    ASSERT_EQ(rows.size(), 39u);
    // The strip is open at the top, so the first row has only the two side lines: 1 + 218 + 1 =
    // 220.
    EXPECT_EQ(rows[0], "#" + std::string(218, '.') + "#");
    EXPECT_EQ(rows[38], std::string(220, '#'));

    s.cue.setShape({StripShape::Corners::all, 0});
    EXPECT_TRUE(s.cue.rimBaked());
    rows = rimRows(s.cue);
    EXPECT_EQ(rows[0], std::string(220, '#'));

    const raster::ImageRef square = s.cue.rim()->contents();
    s.cue.setShape({StripShape::Corners::all, 0});
    // An equal shape is ignored, so the handle is the same and not just the pixels.
    EXPECT_EQ(s.cue.rim()->contents(), square);
    // Hidden, a new shape waits for the next show.
    s.cue.setShown(false);
    s.cue.setShape({StripShape::Corners::all, 12});
    EXPECT_FALSE(s.cue.rimBaked());
    // The outdated image stays in the layer until then, and rimBaked is what tells that it no
    // longer fits.
    EXPECT_EQ(s.cue.rim()->contents(), square);
    s.cue.setShown(true);
    EXPECT_TRUE(s.cue.rimBaked());
    rows = rimRows(s.cue);
    // A radius of 12 points is 6 art pixels, so the first row starts outside the curve, while row
    // 15 is well past it.
    EXPECT_EQ(rows[0].front(), '.');
    EXPECT_EQ(rows[15].front(), '#');
}

TEST(BossReadyCue, AttachesUnderTheHudWithItsBodyAboveTheActors) {
    CueStage s;
    const layers::LayerRef stage = layers::Layer::make();
    const layers::LayerRef far = layers::Layer::make();
    const layers::LayerRef actors = layers::Layer::make();
    stage->addSublayer(far);
    stage->addSublayer(actors);
    const layers::LayerRef hud = layers::Layer::make();
    const layers::LayerRef badge = layers::Layer::make();
    hud->addSublayer(badge);
    const layers::LayerRef effects = layers::Layer::make();
    // Added after the actors, so the body has to be inserted between the two and cannot simply go
    // on top.
    stage->addSublayer(effects);
    s.cue.attach(stage, far, actors, hud);
    EXPECT_THAT(stage->sublayers(), ElementsAre(far, s.cue.haze(), actors, s.cue.body(), effects));
    // The cue's layers go beneath what the HUD already holds, with the eyes above the rim and the
    // rim above its glow.
    EXPECT_THAT(hud->sublayers(), ElementsAre(s.cue.glow(), s.cue.rim(), s.cue.eyes(), badge));
}

// The shown cue on a small strip, pinned. Set KESTROVAN_SPRITE_PNG to a folder to see it.
TEST(BossReadyCue, ShownCueDrawsTheSameEveryTime) {
    CueStage s;
    const HiBitLayout layout({0, 0, 440, 78}, 2);
    BossReadyCue cue(layout, *s.art.library, {StripShape::Corners::bottom, 8});
    // Set while the cue is hidden, so the boss is baked once, by the show below.
    cue.setBoss(BossKind::lichQueen, s.time.now);
    const layers::LayerRef root = layers::Layer::make();
    root->setFrame({0, 0, 440, 78});
    const layers::LayerRef stage = layers::Layer::make();
    stage->setFrame({0, 0, 440, 78});
    const layers::LayerRef hud = layers::Layer::make();
    hud->setFrame({0, 0, 440, 78});
    const layers::LayerRef floor = layers::Layer::make();
    const layers::LayerRef actors = layers::Layer::make();
    stage->addSublayer(floor);
    stage->addSublayer(actors);
    root->addSublayer(stage);
    root->addSublayer(hud);
    cue.attach(stage, floor, actors, hud);
    cue.setShown(true);
    cue.start(Mode::breath, 0);
    // At 12 steps per second, 0.45 is 5.4 steps into the breath. That lies in the held peak, steps
    // 5 to 7, where a small shift in time does not change the level.
    const raster::ImageRef picture = layers::SceneRender::image(root, 1, 0.45, layers::Color{0.05, 0.03, 0.08, 1});
    ASSERT_NE(picture, nullptr);
    if (const char* folder = std::getenv("KESTROVAN_SPRITE_PNG")) {
        std::ofstream(std::string(folder) + "/cue.png", std::ios::binary) << raster::encodePng(*picture);
    }
    EXPECT_EQ(testing::fnv1a(picture->bytes()), 15358636276989870281u);
}

}  // namespace
}  // namespace kestrovan
