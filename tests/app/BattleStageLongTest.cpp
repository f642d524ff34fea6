#include "app/HeadlessGame.h"

#include "scene/SceneArt.h"
#include "scene/StageProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace kestrovan {
namespace {

struct Census {
    std::size_t layers = 0;
    std::size_t animations = 0;
};

void count(const layers::LayerRef& layer, Census& c) {
    ++c.layers;
    c.animations += layer->animationKeys().size();
    for (const auto& sub : layer->sublayers()) {
        count(sub, c);
    }
}

// Two hours of an automated game on the strip, one batch a second from the
// game clock, each second looked at half-way through: the stage must neither
// crash nor pile up layers, animations, temporary layers or waiting
// completions, and the strip's pictures along the way are the recorded ones.
TEST(BattleStageLong, TwoHoursOfPlayStayBounded) {
    HeadlessGame game({.heroClass = HeroClass::rogue, .seed = 7, .sky = false});
    ASSERT_TRUE(game.coordinator().sceneLive());

    const std::map<int, std::uint64_t> pinned{
        {600, 0x2b163d9f85611a1d}, {3600, 0x317e993924ea2042}, {7200, 0xbf58f021ac86cc6d}};
    std::map<int, std::uint64_t> seen;
    Census most;
    std::size_t mostTransients = 0;
    std::size_t mostWaiting = 0;
    for (int second = 1; second <= 7200; ++second) {
        game.advanceTo(HeadlessGame::start + second + 0.5);
        Census c;
        count(game.scene().layer(), c);
        most.layers = std::max(most.layers, c.layers);
        most.animations = std::max(most.animations, c.animations);
        mostTransients = std::max(mostTransients, testing::StageProbe(game.scene()).transientLayers().size());
        mostWaiting = std::max(mostWaiting, game.timeline().waitingCompletions());
        if (pinned.contains(second)) {
            const raster::ImageRef picture = game.frame();
            seen[second] = picture ? testing::fnv1a(picture->bytes()) : 0;
        }
    }
    EXPECT_EQ(game.engine().state.totalTicks, 7200);
    std::printf("stage %lld, most layers %zu, animations %zu, transients %zu, waiting %zu\n",
                static_cast<long long>(game.engine().state.run.stage), most.layers, most.animations, mostTransients,
                mostWaiting);
    for (const auto& [second, hash] : seen) {
        std::printf("still at %d: 0x%016llx\n", second, static_cast<unsigned long long>(hash));
    }
    EXPECT_LT(most.layers, 200u);
    EXPECT_LT(most.animations, 400u);
    EXPECT_LT(mostTransients, 60u);
    EXPECT_LT(mostWaiting, 60u);
    EXPECT_EQ(seen, pinned);
}

}  // namespace
}  // namespace kestrovan
