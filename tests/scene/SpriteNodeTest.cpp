/*
 * Checks how SpriteNode turns library art into a stack of layers and into keyframe tracks on them.
 * Each test bakes small block sprites into an ArtFixture, builds a node, starts a loop, one-shot,
 * shuffle or path, and reads back the keyframes or the state presented at a given time. Tracks are
 * found by key, so a second one-shot under the same key replaces the first. Art coordinates count
 * y downwards and layers count it upwards, which is why a negative dy raises the sprite. Durations
 * are in steps of 1/12 second.
 */
#include "SceneArt.h"

#include "hibit/Ramps.h"
#include "layers/SceneRender.h"
#include "scene/ContactShadow.h"
#include "scene/SpriteNode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <variant>

namespace kestrovan {
namespace {

using testing::AnimationArt;
using testing::ArtFixture;
using testing::block;
using ::testing::ElementsAre;
using testing::FrameArt;
using testing::ManualTimeline;

using Images = std::vector<raster::ImageRef>;

// T must match what the track animates: images for contents, points for positions, doubles for
// opacity. std::get throws on a mismatch. The reference points into the layer's own animation, so
// read it before replacing that track.
template <class T>
const std::vector<T>& valuesOf(const layers::Layer& layer, const std::string& key) {
    const auto* animation = layer.animation(key);
    EXPECT_NE(animation, nullptr) << key;
    return std::get<std::vector<T>>(std::get<layers::KeyframeAnimation>(*animation).values);
}

// For tests that need a track's timing rather than its values; the same limit on the reference's
// life applies.
const layers::KeyframeAnimation& keyframedNode(const layers::Layer& layer, const std::string& key) {
    return std::get<layers::KeyframeAnimation>(*layer.animation(key));
}

SpriteNode node(ArtFixture& art, const std::string& sprite, const std::string& loop, double scale = 2,
                bool tinted = false, bool shadow = false, int elevation = 0) {
    return SpriteNode(sprite, *art.library, scale, {}, loop, 0.5f, tinted, shadow, elevation);
}

// A 12 x 16 body anchored at its bottom middle, a loop of two frames.
AnimationArt hero(const std::string& name = "hero.idle") {
    return {.name = name,
            .anchorX = 6,
            .anchorY = 16,
            .durations = {2, 2},
            .frames = {{.rows = block(12, 16)}, {.rows = block(12, 16)}}};
}

TEST(SpriteNode, PlacesTheArtAroundItsAnchorAndStacksItsLayers) {
    ManualTimeline time;
    ArtFixture art({hero()});
    const SpriteNode n = node(art, "hero", "idle", 2, true, true);

    // The 12 x 16 art gains a one-pixel outline on each side, making 14 x 18, and doubles to 28 x
    // 36. The anchor is the origin: 6 + 1 columns to its left give -14, and the outline row below
    // it gives -2.
    const layers::Rect body{-14, -2, 28, 36};
    EXPECT_EQ(n.body()->frame(), body);
    EXPECT_EQ(n.rim()->frame(), body);
    EXPECT_EQ(n.emissive()->frame(), body);
    // The glow reaches 4 art pixels, or 8 points, beyond the body on each side: -14 - 8 = -22 and
    // 28 + 16 = 44.
    EXPECT_EQ(n.glow()->frame(), (layers::Rect{-22, -10, 44, 52}));
    // The opaque box holds the art and its outline.
    EXPECT_EQ(n.box(), (SpriteNode::Box{-7, 7, -1, 17}));

    // The shadow sits outside the offset layer, so a frame's shift does not carry it along; it
    // needs position keyframes of its own.
    EXPECT_THAT(n.root()->sublayers(), ElementsAre(n.shadow(), n.offset()));
    EXPECT_THAT(n.offset()->sublayers(), ElementsAre(n.body(), n.emissive(), n.glow(), n.rim()));
    EXPECT_EQ(n.glow()->compositing(), layers::Compositing::addition);
    EXPECT_FLOAT_EQ(n.glow()->opacity(), 0.5);
    EXPECT_EQ(n.rim()->opacity(), 0);
    ASSERT_EQ(n.body()->filters().size(), 1u);
    EXPECT_EQ(n.body()->filters()[0].name, "tint");
    EXPECT_EQ(n.body()->contents(), art.library->frame("hero", "idle", 0)->image);
    EXPECT_EQ(n.body()->magnificationFilter(), layers::Filter::nearest);
    EXPECT_EQ(n.shadow()->opacity(), 0.6);
}

TEST(SpriteNode, ShadowNarrowsAndFadesWithLift) {
    ManualTimeline time;
    // Ten columns wide, so the resting shadow is 10 long on a 14-pixel canvas.
    ArtFixture art(
        {{.name = "wisp.idle", .anchorX = 5, .anchorY = 4, .durations = {1}, .frames = {{.rows = block(10, 4)}}}});
    struct Case {
        int lift;
        int width;
        float strength;
    };
    // The width shrinks by even amounts, so the shadow stays centred on its canvas. The strength
    // drops separately: lift 4 has the same width as lift 3 but is fainter.
    for (const Case c : {Case{0, 10, 1.0f}, Case{1, 10, 1.0f}, Case{2, 8, 1.0f}, Case{3, 8, 1.0f}, Case{4, 8, 0.8f},
                         Case{9, 4, 0.8f}, Case{10, 4, 0.6f}}) {
        // A hovering sprite's lift is its elevation.
        const SpriteNode n = node(art, "wisp", "idle", 2, false, true, c.lift);
        ASSERT_EQ(n.shadowBase(), 10);
        EXPECT_EQ(n.shadow()->contents(), ContactShadow::image(14, c.width, c.strength)) << c.lift;
        // The canvas keeps its size and only the drawn shadow narrows. The frame drops by the
        // lift, so the shadow stays on the ground below a raised root: lift 4 gives y = (-2 - 4) *
        // 2 = -12.
        EXPECT_EQ(n.shadow()->frame(), (layers::Rect{-14, (-2.0 - c.lift) * 2, 28, 6})) << c.lift;
    }
}

TEST(SpriteNode, WalkingShadowFollowsEachFrameAndHoveringKeepsTheFirst) {
    ManualTimeline time;
    ArtFixture art(
        {{.name = "bat.flap",
          .anchorX = 5,
          .anchorY = 4,
          .durations = {1, 1},
          .frames = {{.rows = block(10, 4)}, {.rows = block(10, 4), .dx = 1, .dy = -6}}},
         {.name = "bat.idle", .anchorX = 5, .anchorY = 4, .durations = {1}, .frames = {{.rows = block(10, 4)}}}});
    SpriteNode walking = node(art, "bat", "idle", 2, false, true, 0);
    // With no elevation, the shadow follows the frames. The second one is raised by 6 and shifted
    // by 1, so its shadow narrows to 6, fades to 0.8 and moves 2 points right.
    walking.once("flap", 1, false, std::nullopt, "once");
    EXPECT_THAT(valuesOf<raster::ImageRef>(*walking.shadow(), "once"),
                ElementsAre(ContactShadow::image(14, 10, 1.0f), ContactShadow::image(14, 6, 0.8f)));
    EXPECT_THAT(valuesOf<layers::Point>(*walking.shadow(), "once.position"),
                ElementsAre(layers::Point{-14, -4}, layers::Point{-12, -4}));

    // With an elevation, the flap's own rise is ignored: both frames keep the shadow for lift 2, 8
    // wide at full strength.
    SpriteNode hovering = node(art, "bat", "idle", 2, false, true, 2);
    hovering.once("flap", 1, false, std::nullopt, "once");
    const auto& poses = valuesOf<raster::ImageRef>(*hovering.shadow(), "once");
    EXPECT_EQ(poses[0], ContactShadow::image(14, 8, 1.0f));
    EXPECT_EQ(poses[1], poses[0]);
}

TEST(SpriteNode, DeathShadowSpreadsAndFadesWithTheBody) {
    ManualTimeline time;
    std::vector<std::string> half = block(10, 4);
    // Clearing two of the four rows leaves 20 of 40 pixels, which is the 0.5 strength expected
    // below.
    half[0] = half[1] = std::string(10, '.');
    ArtFixture art(
        {{.name = "rat.idle", .anchorX = 5, .anchorY = 4, .durations = {1}, .frames = {{.rows = block(10, 4)}}},
         {.name = "rat.death",
          .anchorX = 5,
          .anchorY = 4,
          .durations = {1, 1, 1, 1},
          .frames = {{.rows = block(10, 4)}, {.rows = half}, {.rows = half, .dx = -1}, {.rows = block(10, 4, '.')}}}});
    SpriteNode n = node(art, "rat", "idle", 2, false, true);
    n.once("death", 1, true, std::nullopt, "death");
    // The shadow widens by 2 a frame, 10, 12, 14, and then stops at the width of its canvas. Its
    // strength follows the share of the body still drawn, so the blank last frame brings it to 0.
    EXPECT_THAT(valuesOf<raster::ImageRef>(*n.shadow(), "death"),
                ElementsAre(ContactShadow::image(14, 10, 1.0f), ContactShadow::image(14, 12, 0.5f),
                            ContactShadow::image(14, 14, 0.5f), ContactShadow::image(14, 14, 0.0f)));
    EXPECT_EQ(valuesOf<layers::Point>(*n.shadow(), "death.position")[2], (layers::Point{-16, -4}));
}

TEST(SpriteNode, LoopsAddOffsetAnimationsOnlyWhenFramesShift) {
    ManualTimeline time;
    AnimationArt bob = hero("hero.bob");
    bob.frames[1].dy = -1;
    ArtFixture art({hero(), bob});
    SpriteNode n = node(art, "hero", "idle", 2, false, true);
    n.startLoop(5, 0, false);
    EXPECT_NE(n.body()->animation("loop"), nullptr);
    EXPECT_EQ(n.offset()->animation("loop"), nullptr);
    // The shadow does not change either, so it gets no loop.
    EXPECT_TRUE(n.shadow()->animationKeys().empty());

    // Unlike a loop, a one-shot writes its offsets even when they are all zero, so it covers any
    // shift from a loop running beneath it.
    n.once("idle", 6, false, std::nullopt, "once");
    EXPECT_THAT(valuesOf<layers::Point>(*n.offset(), "once"), ElementsAre(layers::Point{0, 0}, layers::Point{0, 0}));

    n.setLoop("bob", std::nullopt);
    n.startLoop(7, 0.25, true);
    EXPECT_THAT(valuesOf<layers::Point>(*n.offset(), "loop"), ElementsAre(layers::Point{0, 0}, layers::Point{0, 2}));
    const auto& loop = keyframedNode(*n.body(), "loop");
    EXPECT_EQ(loop.beginTime, 7);
    EXPECT_EQ(loop.timeOffset, 0.25);
    EXPECT_EQ(loop.repeatCount, layers::repeatForever);
    // There is one more key time than there are frames, because the last one closes the final
    // frame. Two frames of 2 steps each split the cycle at one half.
    EXPECT_THAT(loop.keyTimes, ElementsAre(0, 0.5, 1));
    EXPECT_DOUBLE_EQ(loop.duration, 4 / 12.0);
    EXPECT_EQ(loop.preferredFrameRate, 6);
}

TEST(SpriteNode, StartingAgainNeedsForce) {
    ManualTimeline time;
    ArtFixture art({hero()});
    SpriteNode n = node(art, "hero", "idle");
    n.startLoop(1, 0, false);
    // A loop is already running, so this call changes nothing and the begin time stays at 1.
    n.startLoop(2, 0, false);
    EXPECT_EQ(keyframedNode(*n.body(), "loop").beginTime, 1);
    n.startLoop(3, 0, true);
    EXPECT_EQ(keyframedNode(*n.body(), "loop").beginTime, 3);
}

TEST(SpriteNode, OneShotShowsOverTheLoopAndHoldsOnlyWhenAsked) {
    ManualTimeline time;
    AnimationArt attack{.name = "hero.attack",
                        .anchorX = 6,
                        .anchorY = 16,
                        .durations = {1, 2},
                        .frames = {{.rows = block(12, 16, 'G')}, {.rows = block(12, 16, 'Y')}}};
    ArtFixture art({hero(), attack});
    SpriteNode n = node(art, "hero", "idle");
    const raster::ImageRef idle = art.library->frame("hero", "idle", 0)->image;
    const raster::ImageRef last = art.library->frame("hero", "attack", 1)->image;
    n.startLoop(0, 0, false);

    const SpriteNode::Track played = n.once("attack", 10, false, std::nullopt, "once");
    EXPECT_EQ(played.timing.steps, 3);
    EXPECT_EQ(n.body()->presented(10.1).contents, last);
    // The loop kept its own clock under the one-shot. At 10.25 seconds it is 123 steps in, and 123
    // mod 4 = 3 falls in its second frame.
    EXPECT_EQ(n.body()->presented(10 + 3 / 12.0).contents, art.library->frame("hero", "idle", 1)->image);

    n.once("attack", 20, true, std::nullopt, "once");
    // A held one-shot stays on its last frame long after its 3 steps, until stop() removes it and
    // the still idle picture shows again.
    EXPECT_EQ(n.body()->presented(100).contents, last);
    n.stop();
    EXPECT_TRUE(n.body()->animationKeys().empty());
    EXPECT_EQ(n.body()->presented(100).contents, idle);
}

TEST(SpriteNode, OneShotsPlayTheFramesOfTheirModeUnderTheRemapOfTheMoment) {
    ManualTimeline time;
    ArtFixture art({hero(), hero("hero.attack")});
    SpriteNode n = node(art, "hero", "idle");
    // Builds the expected pictures straight from the library, with the remap and mode that the
    // one-shot should have used.
    const auto baked = [&](const ArtRemap& remap, std::optional<BakeMode> mode) {
        Images images;
        for (std::int64_t i = 0; i < 2; ++i) {
            images.push_back(art.library->frame("hero", "attack", i, remap, mode)->image);
        }
        return images;
    };
    const ArtRemap red{{'R', Ramps::named().at("MS")}};
    n.once("attack", 1, false, std::nullopt, "once");
    EXPECT_EQ(valuesOf<raster::ImageRef>(*n.body(), "once"), baked({}, std::nullopt));
    n.once("attack", 2, false, BakeMode::white, "once");
    EXPECT_EQ(valuesOf<raster::ImageRef>(*n.body(), "once"), baked({}, BakeMode::white));
    n.setRemap(red);
    n.once("attack", 3, false, std::nullopt, "once");
    EXPECT_EQ(valuesOf<raster::ImageRef>(*n.body(), "once"), baked(red, std::nullopt));
    // Shows that the remap really alters the art; otherwise the comparison above would pass even
    // if setRemap did nothing.
    EXPECT_NE(baked(red, std::nullopt), baked({}, std::nullopt));
}

TEST(SpriteNode, OneShotHidesTheLoopRimForItsLength) {
    ManualTimeline time;
    AnimationArt attack = hero("hero.attack");
    attack.durations = {3, 3};
    ArtFixture art({hero(), attack});
    SpriteNode n = node(art, "hero", "idle");
    // One strength for each loop frame. The first also serves as the layer's still opacity, before
    // any loop has started.
    n.setLoop("idle", SpriteNode::LoopRim{RGBA::hex("#ff0000"), {0.7f, 0.3f}, RimLight::Side::left});
    EXPECT_NE(n.rim()->contents(), nullptr);
    EXPECT_FLOAT_EQ(n.rim()->opacity(), 0.7);

    n.startLoop(0, 0, false);
    EXPECT_FLOAT_EQ(n.rim()->presented(0.01).opacity, 0.7);
    EXPECT_FLOAT_EQ(n.rim()->presented(0.2).opacity, 0.3);
    n.once("attack", 1, false, std::nullopt, "once");
    EXPECT_NE(n.rim()->animation("once.opacity"), nullptr);
    // The attack lasts 6 steps, from 1 to 1.5, and covers the rim with 0 all that time, as its
    // frames name no rim of their own.
    EXPECT_EQ(n.rim()->presented(1).opacity, 0);
    EXPECT_EQ(n.rim()->presented(1.49).opacity, 0);
    EXPECT_FLOAT_EQ(n.rim()->presented(1.51).opacity, 0.3);  // 6 steps later the loop's rim is back
}

TEST(SpriteNode, FramesWithTheirOwnRimLightTheirRim) {
    ManualTimeline time;
    AnimationArt cast = hero("hero.cast");
    cast.frames[1].extra = "rim R #29e3ff 0.8\n";
    ArtFixture art({hero(), cast});
    SpriteNode n = node(art, "hero", "idle");
    n.once("cast", 1, false, std::nullopt, "once");
    const auto& masks = valuesOf<raster::ImageRef>(*n.rim(), "once");
    // A frame without a rim gets the clear image and opacity 0, so the track still has one entry
    // for each body frame.
    EXPECT_EQ(masks[0], SpriteNode::clear());
    // The mask is expected in a paler colour than the one the frame names, while the 0.8 arrives
    // unchanged as the opacity.
    EXPECT_EQ(masks[1], art.library->rimMask("hero", "cast", 1, {}, RimLight::Side::right, RGBA::hex("#bff6ff")));
    EXPECT_THAT(valuesOf<double>(*n.rim(), "once.opacity"), ElementsAre(0, ::testing::DoubleNear(0.8, 1e-9)));
}

TEST(SpriteNode, TintMultipliesTheBodyInLinearLight) {
    ManualTimeline time;
    ArtFixture art({hero()});
    SpriteNode plain = node(art, "hero", "idle");
    // Without the tinted flag there is no filter to adjust, so setting a tint has no effect.
    plain.setTint({0.5, 0.5, 0.5});
    EXPECT_TRUE(plain.body()->filters().empty());

    SpriteNode lit = node(art, "hero", "idle", 1, true);
    // A copy, not a reference, so the later setTint calls can't change the value being compared.
    const layers::ColorMatrix untouched = lit.body()->filters().at(0);
    lit.setTint({1, 1, 1});
    EXPECT_EQ(lit.body()->filters().at(0), untouched);
    lit.setTint({0.5, 0.5, 0.5});
    const layers::ColorMatrix& m = lit.body()->filters().at(0);
    // The tint is given in sRGB and the matrix works on linear light: ((0.5 + 0.055) / 1.055) ^
    // 2.4 is about 0.214.
    EXPECT_NEAR(m.rVector.x, 0.214, 0.001);
    EXPECT_NEAR(m.gVector.y, 0.214, 0.001);
    EXPECT_NEAR(m.bVector.z, 0.214, 0.001);
    EXPECT_EQ(m.rVector.y, 0);

    // White through the tint shows as sRGB one half. (The emissive layer
    // shows a white frame untinted, so it is left out of this picture.)
    lit.once("idle", 1, true, BakeMode::white, "once");
    lit.emissive()->setHidden(true);
    const layers::LayerRef stage = layers::Layer::make();
    stage->setFrame({0, 0, 20, 20});
    lit.root()->setPosition({10, 2});
    stage->addSublayer(lit.root());
    const raster::ImageRef picture = layers::SceneRender::image(stage, 1, 2.0, layers::Color{0, 0, 0, 1});
    ASSERT_NE(picture, nullptr);
    const raster::Pixel p = picture->pixel(10, 10);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
}

TEST(SpriteNode, HalvedAndCycle) {
    using D = std::vector<std::int64_t>;
    // Running totals are halved and rounded up, not single durations, so rounding can't pile up.
    // For 3, 4, 3 the totals 3, 7, 10 become 2, 4, 5, which gives 2, 2, 1. A lone step stays 1.
    EXPECT_EQ(SpriteNode::halved({1}), D{1});
    EXPECT_EQ(SpriteNode::halved({5, 5}), (D{3, 2}));
    EXPECT_EQ(SpriteNode::halved({2, 4}), (D{1, 2}));
    EXPECT_EQ(SpriteNode::halved({3, 3, 3, 3}), (D{2, 1, 2, 1}));
    EXPECT_EQ(SpriteNode::halved({3, 4, 3}), (D{2, 2, 1}));

    struct Case {
        std::int64_t frames;
        D durations;
        std::int64_t steps;
        SpriteNode::Cycle expected;
    };
    // Frames repeat until the steps are used up, and the last entry is cut to fit: one frame of 3
    // over 4 steps gives 3 and 1. A zero duration counts as one step. With no steps, frames or
    // durations the cycle is empty.
    for (const Case& c :
         {Case{4, {2, 1, 2, 1}, 5, {{0, 1, 2}, {2, 1, 2}}}, Case{1, {3}, 4, {{0, 0}, {3, 1}}},
          Case{2, {0, 5}, 3, {{0, 1}, {1, 2}}}, Case{3, {2}, 0, {}}, Case{0, {2}, 4, {}}, Case{3, {}, 4, {}}}) {
        EXPECT_EQ(SpriteNode::cycle(c.frames, c.durations, c.steps), c.expected) << c.frames << " " << c.steps;
    }
}

TEST(SpriteNode, ShuffleRunsTheLoopAtDoubleSpeed) {
    ManualTimeline time;
    AnimationArt four{.name = "rat.idle", .anchorX = 2, .anchorY = 3, .durations = {3, 3, 3, 3}};
    for (const char c : {'R', 'G', 'Y', 'B'}) {
        four.frames.push_back({.rows = block(4, 3, c)});
    }
    ArtFixture art(
        {four,
         {.name = "rat.run", .anchorX = 2, .anchorY = 3, .durations = {6}, .frames = {{.rows = block(4, 3, 'G')}}}});
    SpriteNode n = node(art, "rat", "idle");
    // The loop's 3, 3, 3, 3 halve to 2, 1, 2, 1. Five steps take the first three frames for 2, 1
    // and 2 steps, which puts the key times at 0, 2/5, 3/5 and 1.
    n.shuffle(2, 5);
    const auto& shuffle = keyframedNode(*n.body(), "shuffle");
    EXPECT_THAT(std::get<Images>(shuffle.values),
                ElementsAre(art.library->frame("rat", "idle", 0)->image, art.library->frame("rat", "idle", 1)->image,
                            art.library->frame("rat", "idle", 2)->image));
    EXPECT_THAT(shuffle.keyTimes, ElementsAre(0, 0.4, 0.6, 1));
    EXPECT_DOUBLE_EQ(shuffle.duration, 5 / 12.0);
    EXPECT_EQ(shuffle.beginTime, 2);
    EXPECT_NE(n.glow()->animation("shuffle"), nullptr);
    EXPECT_EQ(n.offset()->animation("shuffle"), nullptr);

    // The single frame of 6 halves to 3 and then starts over for the one step left, so the split
    // falls at 3/4.
    n.shuffle(3, 4, "run");
    EXPECT_THAT(keyframedNode(*n.body(), "shuffle").keyTimes, ElementsAre(0, 0.75, 1));

    SpriteNode quiet = node(art, "rat", "idle");
    quiet.shuffle(2, 0);
    EXPECT_FALSE(quiet.body()->hasAnimations());
}

TEST(SpriteNode, PathFliesOneStepPerEntry) {
    ManualTimeline time;
    AnimationArt fly{.name = "bat.fly",
                     .anchorX = 5,
                     .anchorY = 4,
                     .durations = {1, 1},
                     .frames = {{.rows = block(10, 4)}, {.rows = block(10, 4, 'G'), .dx = 1, .dy = 1}}};
    ArtFixture art(
        {fly, {.name = "bat.idle", .anchorX = 5, .anchorY = 4, .durations = {1}, .frames = {{.rows = block(10, 4)}}}});
    SpriteNode n = node(art, "bat", "idle", 2, false, true);
    // An entry holds an animation, a frame index, an x and a height. Index 7 lies past the
    // two-frame flight and still resolves, to frame 1.
    const std::vector<DivePath::Step> steps{{"fly", 1, 70, 2.7}, {"fly", 7, 60, 0}, {"idle", 0, 50, 12}};
    n.path(steps, 62, 4, "dive");

    EXPECT_THAT(valuesOf<raster::ImageRef>(*n.body(), "dive"),
                ElementsAre(art.library->frame("bat", "fly", 1)->image, art.library->frame("bat", "fly", 1)->image,
                            art.library->frame("bat", "idle", 0)->image));
    const auto& offsets = valuesOf<layers::Point>(*n.offset(), "dive");
    // x is measured from the home column 62 and includes the frame's own dx: (70 + 1 - 62) * 2 =
    // 18. The frame's dy of 1 points down, so it is taken off the height.
    EXPECT_DOUBLE_EQ(offsets[0].x, 2 * (70 + 1 - 62));
    EXPECT_DOUBLE_EQ(offsets[0].y, 2 * (2.7 - 1));
    EXPECT_DOUBLE_EQ(offsets[2].y, 24);
    // Lifts 2 - 1 = 1, then 12.
    EXPECT_THAT(valuesOf<raster::ImageRef>(*n.shadow(), "dive"),
                ElementsAre(ContactShadow::image(14, 10, 1.0f), ContactShadow::image(14, 10, 1.0f),
                            ContactShadow::image(14, 4, 0.6f)));
    EXPECT_EQ(valuesOf<layers::Point>(*n.shadow(), "dive.position")[0], (layers::Point{18 - 14, -4}));
    // A single 0 spans all 3 steps, so no rim from the loop shows during the flight.
    EXPECT_THAT(valuesOf<double>(*n.rim(), "dive"), ElementsAre(0));
    EXPECT_DOUBLE_EQ(keyframedNode(*n.rim(), "dive").duration, 3 / 12.0);
    EXPECT_EQ(keyframedNode(*n.body(), "dive").preferredFrameRate, 12);

    SpriteNode still = node(art, "bat", "idle");
    still.path({}, 0, 1, "dive");
    EXPECT_FALSE(still.body()->hasAnimations());
}

}  // namespace
}  // namespace kestrovan
