/*
 * Pins the finished pictures of a running sprite, with its loop, one-shot, tint, glow, rim and
 * shadow drawn together. The art is spelled out in text rows, one node is animated once, and the
 * scene is then rendered at five moments and hashed. As the hash covers the picture's bytes, any
 * visible change in drawing needs new values.
 */
#include "SceneArt.h"

#include "layers/SceneRender.h"
#include "raster/Png.h"
#include "scene/SpriteNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kestrovan {
namespace {

using testing::AnimationArt;
using testing::ArtFixture;
using testing::FrameArt;
using testing::ManualTimeline;

// A small glowing creature: an idle loop that bobs, and an attack that lunges.
std::vector<AnimationArt> creature() {
    const std::vector<std::string> up{
        "..GGGG..", ".GGGGGG.", "GG4GG4GG", "GGGGGGGG", "GGRRRRGG", ".GGGGGG.", ".GG..GG.", ".GG..GG.",
    };
    const std::vector<std::string> squat{
        "........", "..GGGG..", ".GGGGGG.", "GG4GG4GG", "GGGGGGGG", "GGRRRRGG", ".GGGGGG.", "GG....GG",
    };
    const std::vector<std::string> lunge{
        "...GGGG.", "..GGGGGG", ".GG4GG4G", "GGGGGGGG", "GGRRRRRR", "GGGGGGG.", ".GG..GG.", "GG....GG",
    };
    return {
        {.name = "blob.idle",
         .anchorX = 4,
         .anchorY = 8,
         .durations = {3, 3},
         .frames = {{.rows = up}, {.rows = squat, .dy = 1}}},
        {.name = "blob.attack",
         .anchorX = 4,
         .anchorY = 8,
         .durations = {2, 2},
         .frames = {{.rows = lunge, .dx = 2, .extra = "rim R #ff3b75 0.9\n"}, {.rows = up, .dx = 1}},
         .header = "hitAt 1\n"},
    };
}

// Renders a running sprite at chosen moments and pins each picture. Set
// KESTROVAN_SPRITE_PNG to a folder to write them out for a look.
TEST(SpriteRender, ARunningSpriteDrawsTheSameAtEachMoment) {
    ManualTimeline time;
    ArtFixture art(creature());
    SpriteNode node("blob", *art.library, 3, {}, "idle", 0.8f, true, true, 0);
    node.setTint({0.9, 0.8, 1.0});
    node.startLoop(1, 0, false);
    // The attack lasts 4 steps, from 2 to about 2.33, so the moments 2.0 and 2.2 fall in its first
    // and second frames.
    node.once("attack", 2, false, std::nullopt, "once");

    struct Moment {
        double at;
        std::uint64_t hash;
    };
    // The first and last idle moments differ, but 1.3 and 2.4 share a hash. The loop began at 1,
    // so they are 3.6 and 16.8 steps in; 16.8 mod 6 = 4.8, and both fall in the second frame,
    // which runs from 3 to 6.
    for (const Moment m :
         {Moment{1.0, 5375203666854025067u}, Moment{1.3, 8642730219677402430u}, Moment{2.0, 4596255987352964719u},
          Moment{2.2, 1666816724493920987u}, Moment{2.4, 8642730219677402430u}}) {
        const layers::LayerRef stage = layers::Layer::make();
        stage->setFrame({0, 0, 48, 36});
        node.root()->setPosition({18, 6});
        stage->addSublayer(node.root());
        const raster::ImageRef picture = layers::SceneRender::image(stage, 1, m.at, layers::Color{0.1, 0.1, 0.2, 1});
        ASSERT_NE(picture, nullptr);
        if (const char* folder = std::getenv("KESTROVAN_SPRITE_PNG")) {
            // The folder must already exist, since a file stream does not create one. The time is
            // written with six decimals, as in blob-1.300000.png.
            std::ofstream(std::string(folder) + "/blob-" + std::to_string(m.at) + ".png", std::ios::binary)
                << raster::encodePng(*picture);
        }
        EXPECT_EQ(testing::fnv1a(picture->bytes()), m.hash) << m.at;
    }
}

}  // namespace
}  // namespace kestrovan
