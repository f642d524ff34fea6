#pragma once

// Bakes a land's still and its sky on a worker and hands the result to the
// main thread, where it is accepted only when no newer bake was started
// since: a quick run of land changes ends with the last land's images, never
// with a slower, older bake arriving late. The worker touches only immutable
// values (the palettes, the backdrops' constant tables and masks).

#include "backdrop/LandPalettes.h"
#include "backdrop/LandStill.h"
#include "backdrop/SkyBakes.h"
#include "core/Identifiers.h"
#include "platform/Executor.h"
#include "sky/SkyPalette.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrovan {

class SceneryBaker {
public:
    struct Result {
        Land land = Land::ruins;
        // None when a layer failed to draw.
        std::shared_ptr<const LandStill> still;
        // From the land palettes, else the ruins from the sky palettes alone;
        // none when neither is there or a layer failed to draw.
        std::shared_ptr<const SkyBakes> sky;
    };

    // `accept` runs on `main`. The baker may go away with bakes in flight:
    // their results are then dropped.
    SceneryBaker(Executor& worker, Executor& main, std::function<void(const Result&)> accept);
    ~SceneryBaker();
    SceneryBaker(const SceneryBaker&) = delete;
    SceneryBaker& operator=(const SceneryBaker&) = delete;

    // Call on the main thread. Supersedes every bake started before.
    void start(Land land, std::shared_ptr<const LandPalettes> palettes, std::shared_ptr<const SkyPalettes> sky);

    // The bake itself, as the worker runs it.
    static Result bake(Land land, const LandPalettes* palettes, const SkyPalettes* sky);

private:
    struct State {
        std::uint64_t latest = 0;
        std::function<void(const Result&)> accept;
    };

    Executor& worker_;
    Executor& main_;
    std::shared_ptr<State> state_;
};

}  // namespace kestrovan
