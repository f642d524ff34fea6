// The scenery's work on a land change and at each sky redraw.
//
// Targets: a land change's bakes (the six key bakes and the still of one land)
// under 50 ms on one core; one mix of two live keys under 0.2 ms, since the
// mix runs every minute and after every change.

#include "backdrop/LandStill.h"
#include "backdrop/SkyBakes.h"
#include "sky/SkyArc.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kestrovan;

const LandPalettes& palettes() {
    static const LandPalettes shipped = *LandPalettes::bundled();
    return shipped;
}

void landChange(benchmark::State& state) {
    const Land land = landOrder()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        auto bakes = SkyBakes::bake(palettes(), land);
        auto still = LandStill::bake(&palettes(), land);
        benchmark::DoNotOptimize(bakes);
        benchmark::DoNotOptimize(still);
    }
    state.SetLabel(std::string(rawValue(land)));
}
BENCHMARK(landChange)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void mixTwoKeys(benchmark::State& state) {
    const auto bakes = SkyBakes::bake(palettes(), Land::forest);
    const SkyWeights weights{{0, 0.4, 0, 0.6, 0, 0}};
    for (auto _ : state) {
        auto images = SkyMixer::images(*bakes, weights);
        benchmark::DoNotOptimize(images);
    }
}
BENCHMARK(mixTwoKeys)->Unit(benchmark::kMicrosecond);

void skyObjects(benchmark::State& state) {
    const auto bakes = SkyBakes::bake(palettes(), Land::forest);
    SkyMoment moment;
    moment.events.sunrise = 0;
    moment.events.sunset = 1000;
    moment.date = 300;
    moment.sun.elevation = 20;
    for (auto _ : state) {
        auto objects = SkyArc::image(moment, 220, bakes->mask(), 20, bakes->arc());
        benchmark::DoNotOptimize(objects);
    }
}
BENCHMARK(skyObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
