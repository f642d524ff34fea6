/*
 * Checks how rendered sky pictures reach the layers that show them, and how motion strips are
 * placed, started and recoloured. For the sky, a moment and a set of bakes go into
 * SkyRender::make, and apply hands the images to the sky, far and ground layers, using the
 * revision number to ignore a repeat. For motion, set chooses and places the strips, start gives
 * them looping animations, and recolor and setAlphas then change the strips in place. One test
 * pins the whole picture by its hash.
 */
#include "SceneArt.h"

#include "backdrop/LandPalettes.h"
#include "layers/Render.h"
#include "raster/Png.h"
#include "scene/SkyLayers.h"
#include "scene/StaticLayers.h"
#include "sky/SkyArc.h"
#include "sky/SkyPalette.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kestrovan {
namespace {

using ::testing::ElementsAre;
using testing::ManualTimeline;

using testing::evening;

// Baked on the first call and shared by the later ones. The pointer is to const, so one test
// cannot change the bakes for the next.
std::shared_ptr<const SkyBakes> ruins() {
    static const auto bakes = SkyBakes::bake(*SkyPalettes::bundled());
    return bakes;
}

// The order of the members matters: statics needs the layout, and sky needs both. The clock comes
// first so that it is already the thread's timeline when the layers are made.
struct Sky {
    ManualTimeline time;
    HiBitLayout layout{{0, 0, 440, 78}, 2};
    StaticLayers statics{layout};
    SkyLayers sky{statics, layout, {0, 0, 440, 100}, 10};
};

TEST(SkyLayers, FramesFollowTheStageGeometry) {
    Sky s;
    EXPECT_EQ(s.sky.sky->frame(), (layers::Rect{0, 0, 440, 78}));
    // The stage is 100 high and the picture fills the lower 78, which leaves 22 for the plain
    // strip above it.
    EXPECT_EQ(s.sky.skyTop->frame(), (layers::Rect{0, 78, 440, 22}));
    // The band covers the last 13 of the picture's 39 rows, and at 2 points a row that makes 26.
    EXPECT_EQ(s.sky.objects->frame(), (layers::Rect{0, 0, 440, 26}));
    EXPECT_EQ(s.sky.objectsMask->frame(), (layers::Rect{0, 0, 440, 26}));
    EXPECT_EQ(s.sky.objects->mask(), s.sky.objectsMask);
    EXPECT_TRUE(s.sky.objects->isHidden());
    EXPECT_EQ(s.sky.revision, -1);
    EXPECT_EQ(s.sky.sky->magnificationFilter(), layers::Filter::nearest);
}

TEST(SkyLayers, AppliesEachRevisionOnce) {
    Sky s;
    // Having no render yet is allowed: the layers stay empty and the revision stays at its
    // starting value of -1.
    s.sky.apply(std::nullopt, s.statics.far, s.statics.ground);
    EXPECT_EQ(s.sky.sky->contents(), nullptr);
    EXPECT_EQ(s.sky.revision, -1);

    const SkyRender render = SkyRender::make(evening(), ruins(), 3, true, false);
    ASSERT_TRUE(render.images.sky);
    s.sky.apply(render, s.statics.far, s.statics.ground);
    EXPECT_EQ(s.sky.revision, 3);
    EXPECT_EQ(s.sky.sky->contents(), render.images.sky);
    EXPECT_EQ(s.statics.far->contents(), render.images.far);
    EXPECT_EQ(s.statics.ground->contents(), render.images.ground);
    EXPECT_EQ(s.sky.skyTop->backgroundColor(), SkyLayers::topColor(*render.images.sky));
    ASSERT_TRUE(s.sky.hasObjects);
    EXPECT_FALSE(s.sky.objects->isHidden());
    // The images above are the render's own, so comparing pointers is enough. These two are made
    // again here, so the images themselves are compared. 220 is the stage's width of 440 at 2
    // points a pixel.
    EXPECT_EQ(*s.sky.objects->contents(),
              *SkyArc::image(render.moment, 220, ruins()->mask(), 10, ruins()->arc()).image);
    EXPECT_EQ(*s.sky.objectsMask->contents(), *croppedMask(ruins()->mask(), 26));

    // The same revision again changes nothing, even with other images.
    s.statics.far->setContents(nullptr);
    // The far layer was emptied just before. Had revision 3 been applied a second time, its
    // picture would be back.
    s.sky.apply(render, s.statics.far, s.statics.ground);
    EXPECT_EQ(s.statics.far->contents(), nullptr);
}

TEST(SkyLayers, SunAndMoonShowOnlyWhenDrawnOverASkyAndNoBoss) {
    Sky s;
    // The three renders in this test carry rising revisions, because apply would skip a number it
    // had already seen.
    s.sky.apply(SkyRender::make(evening(), ruins(), 1, false, false), s.statics.far, s.statics.ground);
    EXPECT_TRUE(s.sky.objects->isHidden());
    EXPECT_FALSE(s.sky.hasObjects);
    EXPECT_EQ(s.sky.objects->contents(), nullptr);

    const auto dungeon = SkyBakes::bake(*LandPalettes::bundled(), Land::dungeon);
    ASSERT_FALSE(dungeon->hasSky());
    // Drawing is asked for this time, but a land without a sky has nowhere to put the sun or moon.
    s.sky.apply(SkyRender::make(evening(), dungeon, 2, true, false), s.statics.far, s.statics.ground);
    EXPECT_TRUE(s.sky.objects->isHidden());
    EXPECT_FALSE(s.sky.hasObjects);

    // Set before apply, which then hides the objects. hasObjects still turns true: it tells that
    // the render has them, not that they can be seen.
    s.sky.bossShown = true;
    s.sky.apply(SkyRender::make(evening(), ruins(), 3, true, false), s.statics.far, s.statics.ground);
    EXPECT_TRUE(s.sky.objects->isHidden());
    EXPECT_TRUE(s.sky.hasObjects);
}

TEST(SkyLayers, MaskCropsToTheBand) {
    const SkyArt::Mask& mask = ruins()->mask();
    // The mask has 39 rows, so starting at row 39 leaves none, and the result is null instead of
    // an empty image. Starting at 30 leaves 9.
    EXPECT_EQ(croppedMask(mask, 39), nullptr);
    const raster::ImageRef band = croppedMask(mask, 30);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->width(), 220);
    EXPECT_EQ(band->height(), 9);
    // A row is 220 pixels of 4 bytes, so row 30 begins at byte 30 * 220 * 4 = 26400.
    EXPECT_TRUE(std::equal(band->bytes().begin(), band->bytes().end(), mask.bytes.begin() + 30 * 220 * 4));
}

TEST(SkyLayers, TopColorIsTheTopLeftPixelOpaque) {
    const auto image = raster::Image::make(2, 1, {51, 102, 0, 255, 9, 9, 9, 255});
    // 51 / 255 = 0.2 and 102 / 255 = 0.4. The second pixel differs, so averaging over the row
    // would give another colour.
    EXPECT_EQ(SkyLayers::topColor(*image), (layers::Color{0.2, 0.4, 0, 1}));
}

// The morning ruins with the sun, pinned. Set KESTROVAN_SPRITE_PNG to a folder to see it.
TEST(SkyLayers, EveningRuinsDrawTheSameEveryTime) {
    Sky s;
    const layers::LayerRef root = layers::Layer::make();
    root->setFrame({0, 0, 440, 100});
    // Added from back to front, with the far land and the ground after the sun. The pinned hash
    // depends on this order.
    for (const auto& layer : {s.sky.skyTop, s.sky.sky, s.sky.objects, s.statics.far, s.statics.ground}) {
        root->addSublayer(layer);
    }
    s.sky.apply(SkyRender::make(evening(), ruins(), 1, true, false), s.statics.far, s.statics.ground);
    const raster::ImageRef picture = layers::render(*root, 0, 1, {0, 0, 0, 1});
    ASSERT_NE(picture, nullptr);
    if (const char* folder = std::getenv("KESTROVAN_SPRITE_PNG")) {
        std::ofstream(std::string(folder) + "/sky.png", std::ios::binary) << raster::encodePng(*picture);
    }
    // The hash runs over all bytes of the picture, so a change to a single one alters it. It
    // cannot tell what changed; compare the written picture for that.
    EXPECT_EQ(testing::fnv1a(picture->bytes()), 4606928414733461677u);
}

// One opaque pixel, told apart by its red value, so a test can see which image a strip shows.
raster::ImageRef dot(std::uint8_t red) {
    return raster::Image::make(1, 1, {red, 0, 0, 255});
}

// Builds a track that swaps whole images. The timing is two frames of 2 ticks however many images
// are passed, so a track that will be started should get two.
MotionTrack frames(std::string id, PixelRect rect, std::vector<raster::ImageRef> images, int phase = 0) {
    MotionTrack track;
    track.id = std::move(id);
    track.kind = MotionTrack::Contents{std::move(images)};
    track.rect = rect;
    track.timing = FrameTiming(std::vector<std::int64_t>{2, 2});
    track.phase = phase;
    return track;
}

// Builds a track that moves one image sideways through the offsets, which are in picture pixels
// and not in points.
MotionTrack slider(std::string id, PixelRect rect, std::vector<int> offsets) {
    MotionTrack track;
    track.id = std::move(id);
    track.kind = MotionTrack::Position{dot(9), std::move(offsets)};
    track.rect = rect;
    track.timing = FrameTiming(3, 4);
    return track;
}

TEST(MotionLayers, SetPlacesTheVisibleStripsAndStartsNothing) {
    ManualTimeline time;
    MotionLayers motion({0, 6, 440, 78}, 2);
    EXPECT_EQ(motion.container()->name(), "motion");
    EXPECT_TRUE(motion.container()->masksToBounds());
    const auto a = dot(1);
    motion.set({frames("torch", {10, 30, 4, 3}, {a, dot(2)}), slider("mist", {-5, 0, 8, 2}, {0, 1}),
                frames("far", {230, 0, 4, 4}, {dot(3)})},
               220);
    // The third track begins at column 230, beyond the 220 that are visible, and gets no strip.
    // The mist begins at -5 but is 8 wide, so part of it shows and it stays.
    ASSERT_EQ(motion.strips().size(), 2u);
    const auto& torch = *motion.strips()[0].layer;
    // Track rects count rows from the top, layer frames from the bottom. With 2 points a pixel, x
    // is 10 * 2 = 20 and y is 78 - (30 + 3) * 2 = 12.
    EXPECT_EQ(torch.frame(), (layers::Rect{20, 12, 8, 6}));
    EXPECT_EQ(torch.contents(), a);
    EXPECT_EQ(torch.name(), "torch");
    EXPECT_EQ(torch.magnificationFilter(), layers::Filter::nearest);
    EXPECT_EQ(motion.strips()[1].layer->frame(), (layers::Rect{-10, 74, 16, 4}));
    EXPECT_THAT(motion.container()->sublayers(), ElementsAre(motion.strips()[0].layer, motion.strips()[1].layer));
    EXPECT_FALSE(torch.hasAnimations());

    // A new set replaces the old strips and takes their layers out. Nothing in this one is
    // visible, so the start that follows has nothing to play.
    motion.set({frames("far", {230, 0, 4, 4}, {dot(3)})}, 220);
    EXPECT_TRUE(motion.container()->sublayers().empty());
    motion.start(1);
    EXPECT_TRUE(motion.strips().empty());
}

TEST(MotionLayers, StartsPhasedAndRecoloursInStep) {
    ManualTimeline time;
    MotionLayers motion({0, 0, 440, 78}, 2);
    motion.set({frames("torch", {10, 30, 4, 3}, {dot(1), dot(2)}, 6), slider("mist", {0, 0, 8, 2}, {0, 1, 3})}, 220);
    motion.start(100);
    const auto& torch = *motion.strips()[0].layer;
    const auto& mist = *motion.strips()[1].layer;
    const auto& running = std::get<layers::KeyframeAnimation>(*torch.animation("motion"));
    // The phase counts twelfths of a second, so 6 delays the begin by half a second, from 100 to
    // 100.5.
    EXPECT_EQ(running.beginTime, 100.5);
    EXPECT_EQ(running.repeatCount, layers::repeatForever);
    // Two equal frames need three key times: the start of each and the closing 1.
    EXPECT_THAT(running.keyTimes, ElementsAre(0, 0.5, 1));
    const auto& slide = std::get<layers::KeyframeAnimation>(*mist.animation("motion"));
    EXPECT_EQ(slide.keyPath, "position.x");
    // position.x is the middle of the layer. The mist is 8 pixels or 16 points wide, so its middle
    // starts at 8, and the offsets 0, 1 and 3 add 0, 2 and 6 points.
    EXPECT_THAT(std::get<std::vector<double>>(slide.values), ElementsAre(8, 10, 14));
    // Three frames of 4 twelfths last one second, which also gives the rate of 3 below.
    EXPECT_DOUBLE_EQ(slide.duration, 1);
    EXPECT_EQ(slide.preferredFrameRate, 3);

    // Running strips keep running.
    motion.start(200);
    EXPECT_EQ(layers::timingOf(*torch.animation("motion")).beginTime, 100.5);

    const auto red = dot(200);
    // The second entry repeats the id with other values and must not win over the first. The new
    // phase of 0 is ignored as well: the begin stays at 100.5, so the colours change without a
    // jump. The mist is not in the list and keeps its image.
    motion.recolor({frames("torch", {10, 30, 4, 3}, {red, dot(201)}, 0), frames("torch", {0, 0, 1, 1}, {dot(7)})});
    EXPECT_EQ(torch.contents(), red);
    const auto& recoloured = std::get<layers::KeyframeAnimation>(*torch.animation("motion"));
    EXPECT_EQ(recoloured.beginTime, 100.5);
    EXPECT_EQ(std::get<std::vector<raster::ImageRef>>(recoloured.values).front(), red);
    EXPECT_EQ(mist.contents(), std::get<MotionTrack::Position>(motion.strips()[1].track.kind).image);
    EXPECT_EQ(motion.container()->sublayers().size(), 2u);
}

TEST(MotionLayers, AlphasComeFromThePaletteSlots) {
    ManualTimeline time;
    MotionLayers motion({0, 0, 440, 78}, 2);
    auto glow = frames("glow", {0, 0, 2, 2}, {dot(1)});
    glow.alphaSlot = "glowAlpha";
    auto mist = frames("mist", {0, 0, 2, 2}, {dot(1)});
    mist.alphaSlot = "mistAlpha";
    auto missing = frames("missing", {0, 0, 2, 2}, {dot(1)});
    missing.alphaSlot = "nowhere";
    auto plain = frames("plain", {0, 0, 2, 2}, {dot(1)});
    motion.set({glow, mist, missing, plain}, 220);
    // Odd starting values show who touched what. A slot the palette lacks resets the opacity to 1,
    // while a track with no slot keeps its 0.4.
    motion.strips()[2].layer->setOpacity(0.3);
    motion.strips()[3].layer->setOpacity(0.4);

    LandPalette palette;
    palette.extra["glowAlpha"] = {{RGBA::hex("#ffffff")}, 0.0};
    palette.extra["mistAlpha"] = {{RGBA::hex("#ffffff")}, 0.35};
    motion.setAlphas(palette);
    EXPECT_TRUE(motion.strips()[0].layer->isHidden());
    EXPECT_DOUBLE_EQ(motion.strips()[1].layer->opacity(), 0.35);
    EXPECT_FALSE(motion.strips()[1].layer->isHidden());
    EXPECT_DOUBLE_EQ(motion.strips()[2].layer->opacity(), 1);
    EXPECT_DOUBLE_EQ(motion.strips()[3].layer->opacity(), 0.4);

    // Hiding at alpha 0 is not final: the next palette with a higher alpha brings the strip back.
    palette.extra["glowAlpha"].alpha = 0.5;
    motion.setAlphas(palette);
    EXPECT_FALSE(motion.strips()[0].layer->isHidden());
}

}  // namespace
}  // namespace kestrovan
