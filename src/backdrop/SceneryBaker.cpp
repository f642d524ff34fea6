/*
 * Draws on one executor and delivers on another, using a generation number to recognise outdated
 * results. Each start takes the next number, and the finished bake carries it back to the main
 * executor for comparison with the latest. The count is touched only there, so it needs no lock.
 */
#include "backdrop/SceneryBaker.h"

namespace kestrovan {

SceneryBaker::SceneryBaker(Executor& worker, Executor& main, std::function<void(const Result&)> accept)
    : worker_(worker), main_(main), state_(std::make_shared<State>()) {
    state_->accept = std::move(accept);
}

SceneryBaker::~SceneryBaker() = default;

SceneryBaker::Result SceneryBaker::bake(Land land, const LandPalettes* palettes, const SkyPalettes* sky) {
    Result result;
    result.land = land;
    result.still = LandStill::bake(palettes, land);
    if (palettes) {
        result.sky = SkyBakes::bake(*palettes, land);
    } else if (sky) {
        result.sky = SkyBakes::bake(*sky);
    }
    return result;
}

void SceneryBaker::start(Land land, std::shared_ptr<const LandPalettes> palettes,
                         std::shared_ptr<const SkyPalettes> sky) {
    const std::uint64_t generation = ++state_->latest;
    std::weak_ptr<State> weak = state_;
    // Tasks hold the state weakly but this executor by plain pointer, so it must outlive every
    // posted bake.
    Executor* main = &main_;
    worker_.post([land, palettes = std::move(palettes), sky = std::move(sky), generation, weak, main] {
        auto result = std::make_shared<const Result>(bake(land, palettes.get(), sky.get()));
        main->post([result, generation, weak] {
            const auto state = weak.lock();
            if (state && state->latest == generation && state->accept) {
                state->accept(*result);
            }
        });
    });
}

}  // namespace kestrovan
