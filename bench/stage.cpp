// The strip's battle stage playing an automated game through the running
// coordinator, without a display, on a screen of 2 pixels a point (the strip
// 220 x 35 points at one point per art pixel, its pictures 440 x 70 pixels):
// the time one firing of the game clock takes (the engine's second, its batch
// choreographed and applied to the scene, the badges and the picture drawn
// for it), the time the strip window's picture takes to draw mid-animation,
// and how many pictures a window asking at 60 Hz gets drawn in a media second
// against how many of them actually differ from the one before.

#include "app/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using namespace kestrovan;

std::unique_ptr<HeadlessGame> warmGame() {
    HeadlessGame::Options options;
    options.backingScale = 2;
    auto game = std::make_unique<HeadlessGame>(std::move(options));
    // Past the first waves, with spirits and upgrades about.
    game->advanceTo(HeadlessGame::start + 120.5);
    return game;
}

// The time of the next whole second, when the game clock fires.
double nextSecond(const HeadlessGame& game) {
    return std::floor(game.now()) + 1;
}

void stageBatch(benchmark::State& state) {
    auto game = warmGame();
    std::int64_t drawn = 0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double t = nextSecond(*game);
        game->advanceTo(t - 1e-6);
        const std::uint64_t before = game->coordinator().presenter().framesDrawn();
        state.ResumeTiming();
        game->advanceTo(t);
        state.PauseTiming();
        drawn += static_cast<std::int64_t>(game->coordinator().presenter().framesDrawn() - before);
        ++batches;
        game->advanceTo(t + 0.5);
        state.ResumeTiming();
    }
    state.counters["pictures_per_batch"] = static_cast<double>(drawn) / static_cast<double>(batches);
}
BENCHMARK(stageBatch)->Unit(benchmark::kMicrosecond);

void stageRender(benchmark::State& state) {
    auto game = warmGame();
    int frame = 0;
    std::int64_t drawn = 0;
    double second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Twelve pictures a second, just after the batch's own picture and away from it.
        if (frame % 12 == 0) {
            second = nextSecond(*game);
        }
        game->advanceTo(second + static_cast<double>(frame % 12) / 12 + 0.01);
        ++frame;
        const std::uint64_t before = game->coordinator().presenter().framesDrawn();
        state.ResumeTiming();
        benchmark::DoNotOptimize(game->frame());
        state.PauseTiming();
        drawn += static_cast<std::int64_t>(game->coordinator().presenter().framesDrawn() - before);
        state.ResumeTiming();
    }
    // The share of the asks that drew: one that did not costs next to nothing.
    state.counters["drawn_share"] = static_cast<double>(drawn) / static_cast<double>(frame);
}
BENCHMARK(stageRender)->Unit(benchmark::kMicrosecond);

// Sixty media seconds with the window asking at 60 Hz: pictures drawn per
// second (at the asks and at the batches), and pictures that differ from the
// picture drawn before them (the least a host must draw).
void stageRendersPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        auto game = warmGame();
        const StripPresenter& presenter = game->coordinator().presenter();
        raster::ImageRef last = game->services().strip->frame;
        std::uint64_t distinct = 0;
        // Every picture handed to the window, at the asks and at the batches.
        game->services().strip->onFrame = [&](const raster::ImageRef& image) {
            if (image && (!last || !(*image == *last))) {
                ++distinct;
            }
            last = image;
        };
        const std::uint64_t before = presenter.framesDrawn();
        const double t0 = nextSecond(*game);
        for (int poll = 0; poll < 60 * 60; ++poll) {
            game->advanceTo(t0 + poll / 60.0);
            game->frame();
        }
        game->services().strip->onFrame = nullptr;
        state.counters["drawn_per_s"] = static_cast<double>(presenter.framesDrawn() - before) / 60;
        state.counters["distinct_per_s"] = static_cast<double>(distinct) / 60;
    }
}
BENCHMARK(stageRendersPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
