/*
 * Plays a seeded game for 7200 seconds, keeps the highest counts of layers, animations, transients
 * and waiting completions, and compares three stills with pinned hashes. The driver advances the
 * game and the timeline together, and the counts are taken after each move, so a leak shows as a
 * maximum over its limit.
 */
#include "SceneArt.h"

#include "base/Resources.h"
#include "layers/SceneRender.h"
#include "scene/StageDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace kestrovan {
namespace {

struct Census {
    std::size_t layers = 0;
    std::size_t animations = 0;
};

// Counts the given layer itself and then, by recursion, everything below it.
void count(const layers::LayerRef& layer, Census& c) {
    ++c.layers;
    c.animations += layer->animationKeys().size();
    for (const auto& sub : layer->sublayers()) {
        count(sub, c);
    }
}

// Gives 0 when no image comes back, which then fails against the pinned hash instead of crashing.
std::uint64_t still(StageDriver& d) {
    const auto image = layers::SceneRender::image(d.scene().layer(), 1, d.now(), layers::Color{0, 0, 0, 1});
    return image ? testing::fnv1a(image->bytes()) : 0;
}

// Two hours of an automated game, one batch a second, each second drawn
// half-way through: the stage must neither crash nor pile up layers,
// animations, temporary layers or waiting completions.
TEST(BattleStageLong, TwoHoursOfPlayStayBounded) {
    static ArtLibrary library(resourceRoot() / "Art", [](const LogRecord&) {});
    StageDriver::Options options;
    options.heroClass = HeroClass::rogue;
    options.seed = 7;
    StageDriver d(library, options);

    // Seed and hero class fix the game, so a changed hash means a changed picture or a changed
    // course of play.
    const std::map<int, std::uint64_t> pinned{
        {600, 0x605cf952c159eccf}, {3600, 0x7d0c486b8bba4486}, {7200, 0x5bfc32918f035ace}};
    std::map<int, std::uint64_t> seen;
    Census most;
    std::size_t mostTransients = 0;
    std::size_t mostWaiting = 0;
    for (int second = 1; second <= 7200; ++second) {
        d.second();
        // The batch has just been played, so this stops half a second before the next one.
        d.tickTo(d.nextBatch() - 0.5);
        Census c;
        count(d.scene().layer(), c);
        most.layers = std::max(most.layers, c.layers);
        most.animations = std::max(most.animations, c.animations);
        mostTransients = std::max(mostTransients, d.scene().transientLayers.size());
        mostWaiting = std::max(mostWaiting, d.timeline().waitingCompletions());
        if (pinned.contains(second)) {
            seen[second] = still(d);
        }
    }
    std::printf("stage %lld, most layers %zu, animations %zu, transients %zu, waiting %zu\n",
                static_cast<long long>(d.engine().state.run.stage), most.layers, most.animations, mostTransients,
                mostWaiting);
    // Printed before the checks, so the new hashes can be read when the comparison fails.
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
