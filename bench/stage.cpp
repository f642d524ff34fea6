// The battle stage of the strip (440 x 78 points, 2 points per art pixel)
// playing an automated game over the shipped art: the time to apply one
// second's batch, the time to draw the strip at 2 pixels a point, and how
// many frames a host polling at 60 Hz draws in a media second against how
// many of them actually differ from the one before.

#include "base/Resources.h"
#include "layers/Render.h"
#include "scene/StageDriver.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kestrovan;

ArtLibrary& library() {
    static ArtLibrary art(resourceRoot() / "Art", [](const LogRecord&) {});
    return art;
}

std::unique_ptr<StageDriver> warmDriver() {
    StageDriver::Options options;
    options.scale = 2;
    options.width = 440;
    options.height = 78;
    options.hour = 15;
    auto driver = std::make_unique<StageDriver>(library(), options);
    for (int i = 0; i < 120; ++i) {  // past the first waves, with spirits and upgrades about
        driver->second();
    }
    return driver;
}

const layers::Color black{0, 0, 0, 1};

void stageApply(benchmark::State& state) {
    auto driver = warmDriver();
    std::size_t commands = 0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = driver->prepare();
        commands += batch.size();
        ++batches;
        state.ResumeTiming();
        driver->scene().apply(batch, driver->nextBatch());
        state.PauseTiming();
        driver->play({});  // badges and the next batch time, outside the measure
        driver->tickTo(driver->nextBatch() - 0.5);
        state.ResumeTiming();
    }
    state.counters["commands_per_batch"] = static_cast<double>(commands) / static_cast<double>(batches);
}
BENCHMARK(stageApply)->Unit(benchmark::kMicrosecond);

void stageRender(benchmark::State& state) {
    auto driver = warmDriver();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (frame % 12 == 0) {
            driver->second();
        }
        const double t = driver->nextBatch() - 1 + static_cast<double>(frame % 12) / 12 + 0.01;
        driver->tickTo(t);
        ++frame;
        state.ResumeTiming();
        benchmark::DoNotOptimize(layers::render(*driver->scene().layer(), t, 2, black));
    }
}
BENCHMARK(stageRender)->Unit(benchmark::kMicrosecond);

// Sixty media seconds polled at 60 Hz: frames drawn per second, and frames
// whose picture differs from the frame drawn before (the least a host must draw).
void stageRendersPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        auto driver = warmDriver();
        layers::FrameRenderer renderer;
        raster::ImageRef last;
        std::uint64_t distinct = 0;
        const std::uint64_t before = renderer.framesDrawn();
        const double t0 = driver->nextBatch();
        for (int poll = 0; poll < 60 * 60; ++poll) {
            const double t = t0 + poll / 60.0;
            while (driver->nextBatch() <= t) {
                driver->second();
            }
            driver->tickTo(t);
            raster::ImageRef image = renderer.frame(driver->scene().layer(), t, 2, black);
            if (renderer.drewLastFrame()) {
                if (!last || !(*image == *last)) {
                    ++distinct;
                }
                last = image;
            }
        }
        state.counters["drawn_per_s"] = static_cast<double>(renderer.framesDrawn() - before) / 60;
        state.counters["distinct_per_s"] = static_cast<double>(distinct) / 60;
    }
}
BENCHMARK(stageRendersPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
