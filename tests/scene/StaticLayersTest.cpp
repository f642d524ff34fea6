/*
 * Checks where the stage's still layers are placed and how the boss switch changes them. The first
 * two tests fix a layout and compare frames, then a rendered picture, so a wrong origin shows both
 * as numbers and as a shifted row. The last drives one stage through setBoss in sequence, and each
 * step relies on the state the step before it left.
 */
#include "scene/StaticLayers.h"

#include "backdrop/RuinsArt.h"
#include "layers/Render.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(StaticLayers, PlacesTheNightBackdropOnTheGroundLine) {
    const HiBitLayout layout({10, 20, 600, 120}, 3);
    StaticLayers stage(layout);
    // At scale 3 the 600 by 120 area is 200 by 40 art pixels. The backdrop starts at 0, 0, while
    // far and ground keep the layout's own origin of 10, 20.
    EXPECT_EQ(stage.backdrop->frame(), (layers::Rect{0, 0, 3 * 200, 3 * 40}));
    EXPECT_TRUE(stage.backdrop->isHidden());
    EXPECT_EQ(stage.backdrop->startPoint(), (layers::Point{0.5, 1}));
    // Far and ground share the origin three art rows below the ground line.
    EXPECT_EQ(stage.far->frame(), (layers::Rect{10, 20 + 9 - 9, 660, 117}));
    EXPECT_EQ(stage.ground->frame(), (layers::Rect{10, 20, 660, 18}));
    EXPECT_EQ(*stage.far->contents(), *StaticArt::farBackground(SkyPalette::night()));
    EXPECT_EQ(*stage.ground->contents(), *StaticArt::ground(SkyPalette::night()));
    EXPECT_EQ(stage.far->magnificationFilter(), layers::Filter::nearest);
    EXPECT_EQ(stage.vignette->frame(), (layers::Rect{0, 0, 600, 120}));
    ASSERT_EQ(stage.vignette->sublayers().size(), 2u);
    // The upper band ends at 96 + 24 = 120, the top edge, since y runs upwards.
    EXPECT_EQ(stage.vignette->sublayers()[1]->frame(), (layers::Rect{0, 96, 600, 24}));
}

TEST(StaticLayers, TheHorizonRowMeetsTheGroundLine) {
    // A stage 220 x 39 art pixels at scale 2: the ground line is 6 points up.
    const HiBitLayout layout({0, 0, 440, 78}, 2);
    StaticLayers stage(layout);
    std::vector<std::uint8_t> bytes(220 * 39 * 4, 0);
    // Row 36 of 39 has two rows below it, so at scale 2 it spans y 4 to 6 and its top edge is the
    // ground line.
    for (int x = 0; x < 220; ++x) {
        bytes[(36 * 220 + x) * 4 + 0] = 255;
        bytes[(36 * 220 + x) * 4 + 3] = 255;
    }
    stage.far->setContents(raster::Image::make(220, 39, bytes));
    auto root = layers::Layer::make();
    root->setFrame({0, 0, 440, 78});
    root->addSublayer(stage.far);
    const auto picture = layers::render(*root, 0, 1, {0, 0, 0, 1});
    ASSERT_TRUE(picture);
    // Picture rows run from the top: the ground line (y = 6) is the top edge of row 72.
    EXPECT_EQ(picture->pixel(100, 72).r, 255);
    EXPECT_EQ(picture->pixel(100, 73).r, 255);
    // One art row is two picture rows, so 71 and 74 must stay black; a shift of a single point
    // would fail here.
    EXPECT_EQ(picture->pixel(100, 71).r, 0);
    EXPECT_EQ(picture->pixel(100, 74).r, 0);
}

TEST(StaticLayers, BossLookDimsAndHides) {
    StaticLayers stage(HiBitLayout({0, 0, 660, 117}, 3));
    // Without registered layers the switch still works on its own layers.
    stage.setBoss(true, false);
    EXPECT_FALSE(stage.backdrop->isHidden());
    EXPECT_EQ(stage.backdrop->colors()[1], (layers::Color{0x1a / 255.0, 0x04 / 255.0, 0x0c / 255.0, 1}));

    auto sky = std::make_shared<SkyLayers>(stage, stage.layout, layers::Rect{0, 0, 660, 117}, 4);
    auto motion = layers::Layer::make();
    stage.sky = sky;
    stage.motion = motion;
    // Set so that leaving the boss look has objects to show again; without it they stay hidden, as
    // the end of this test checks.
    sky->hasObjects = true;
    stage.setBoss(true, true);
    EXPECT_EQ(stage.backdrop->colors()[1], (layers::Color{0x2e / 255.0, 0x06 / 255.0, 0x14 / 255.0, 1}));
    EXPECT_EQ(stage.far->opacity(), 0.7);
    EXPECT_EQ(motion->opacity(), 0.7);
    EXPECT_TRUE(sky->bossShown);
    EXPECT_TRUE(sky->sky->isHidden());
    EXPECT_TRUE(sky->skyTop->isHidden());
    EXPECT_TRUE(sky->objects->isHidden());

    stage.setBoss(false, false);
    EXPECT_TRUE(stage.backdrop->isHidden());
    // The second flag's brighter colour must not outlast the boss, even though the backdrop is
    // hidden by now.
    EXPECT_EQ(stage.backdrop->colors()[1], (layers::Color{0x1a / 255.0, 0x04 / 255.0, 0x0c / 255.0, 1}));
    EXPECT_EQ(stage.far->opacity(), 1);
    EXPECT_EQ(motion->opacity(), 1);
    EXPECT_FALSE(sky->bossShown);
    EXPECT_FALSE(sky->sky->isHidden());
    EXPECT_FALSE(sky->objects->isHidden());
    sky->hasObjects = false;
    stage.setBoss(false, false);
    EXPECT_TRUE(sky->objects->isHidden());

    // Registered layers that are gone are left alone.
    sky.reset();
    motion.reset();
    stage.setBoss(true, false);
    EXPECT_EQ(stage.far->opacity(), 0.7);
}

}  // namespace
}  // namespace kestrovan
