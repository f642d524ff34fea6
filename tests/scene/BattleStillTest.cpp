/*
 * Pins what a battle scene draws. Each test uses a probe to start effects at given times, then
 * runs the fixture forward from moment to moment, renders the scene's layer at the same time and
 * compares a hash of the picture's bytes with a stored one. The whole script is queued before the
 * first step, and one fixture passes through all of a test's moments, so they are listed in rising
 * order.
 */
#include "BattleArt.h"

#include "layers/SceneRender.h"
#include "raster/Png.h"
#include "scene/SpiritLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kestrovan {
namespace {

using testing::BattleFixture;
using testing::StageProbe;

// Scripted effects on a small battle, pinned at chosen moments. Set
// KESTROVAN_BATTLE_PNG to a folder to write the pictures out for a look.
TEST(BattleStill, ScriptedEffectsDrawTheSameAtEachMoment) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    const auto front = f.addMonster(0);
    const auto back = f.addMonster(1);
    probe.spirits().sync({SpiritID::emberwisp, SpiritID::knotling}, SpiritLayer::Mode::fight);
    probe.setRunningFlag(true);
    probe.hero()->startLoop(1, 0, false);
    probe.spirits().startLoops(1);

    probe.hitFlash(*front, 1, false);
    probe.burst(probe.center(*front), BattleScene::monsterColor().at("rat"), 1.5, 1);
    // Values 7, 8 and 9 all start on the front monster at time 1, so the first pictures include
    // numbers that share one spot.
    for (int i = 0; i < 3; ++i) {
        probe.number(7 + i, NumberStyle::Kind::normal, *front, 1, true);
    }
    probe.coin(66, 1.1);
    probe.spirits().attack(SpiritID::emberwisp, {{104, 5}, {140, 5}}, 1);
    probe.number(0, NumberStyle::Kind::ice, *probe.hero(), 2.5, false);
    probe.freezeHero(2.5);
    probe.levelUp(4);
    probe.glint(Rarity::epic, 4);
    probe.inkCloud(1, 5.5);
    probe.edgeLight(*back, RGBA::hex("#a6ec84"), {1, 0.5, 1}, 5.5);

    struct Moment {
        double at;
        std::uint64_t hash;
    };
    // The last three moments each come 0.3 after a group of cues: 2.8 after those at 2.5, 4.3
    // after those at 4 and 5.8 after those at 5.5.
    for (const Moment m :
         {Moment{1.2, 6304087620965801314u}, Moment{1.55, 5294346729077572882u}, Moment{2.8, 12572688979048442166u},
          Moment{4.3, 10889512674567421711u}, Moment{5.8, 10111518983549420762u}}) {
        f.runTo(m.at);
        const raster::ImageRef picture = layers::SceneRender::image(s.layer(), 1, m.at, layers::Color{0, 0, 0, 1});
        ASSERT_NE(picture, nullptr);
        // Written before the hash is checked, so a moment that fails still leaves its picture
        // behind.
        if (const char* folder = std::getenv("KESTROVAN_BATTLE_PNG")) {
            std::ofstream(std::string(folder) + "/battle-" + std::to_string(m.at) + ".png", std::ios::binary)
                << raster::encodePng(*picture);
        }
        EXPECT_EQ(testing::fnv1a(picture->bytes()), m.hash) << m.at;
    }
}

TEST(BattleStill, CampAndTomb) {
    BattleFixture f;
    BattleScene& s = *f.scene;
    StageProbe probe(s);
    probe.showRest();
    probe.startRestLoops(1);
    // The tomb is given time 2, so the picture at 1.05 comes before it and the one at 2.2 after
    // it.
    probe.showTomb(2);
    struct Moment {
        double at;
        std::uint64_t hash;
    };
    for (const Moment m : {Moment{1.05, 15978673694050145374u}, Moment{2.2, 5264623595085723406u}}) {
        f.runTo(m.at);
        const raster::ImageRef picture = layers::SceneRender::image(s.layer(), 1, m.at, layers::Color{0, 0, 0, 1});
        ASSERT_NE(picture, nullptr);
        if (const char* folder = std::getenv("KESTROVAN_BATTLE_PNG")) {
            std::ofstream(std::string(folder) + "/camp-" + std::to_string(m.at) + ".png", std::ios::binary)
                << raster::encodePng(*picture);
        }
        EXPECT_EQ(testing::fnv1a(picture->bytes()), m.hash) << m.at;
    }
}

}  // namespace
}  // namespace kestrovan
