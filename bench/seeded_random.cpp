/*
 * Measures how many draws a second a seeded generator gives, raw and bounded by 27, one draw per
 * iteration.
 */
#include "core/SeededRandom.h"

#include <benchmark/benchmark.h>

namespace {

void seededRandomNext(benchmark::State& state) {
    // Seeded before the timed loop, so construction is not measured and every run starts from the
    // same state.
    kestrovan::SeededRandom random{12345};
    for (auto _ : state) {
        benchmark::DoNotOptimize(random.next());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(seededRandomNext);

void seededRandomIntBelow(benchmark::State& state) {
    kestrovan::SeededRandom random{12345};
    for (auto _ : state) {
        benchmark::DoNotOptimize(random.intBelow(27));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(seededRandomIntBelow);

}  // namespace

BENCHMARK_MAIN();
