// The strip's battle stage playing an automated game through the running
// coordinator, without a display, on a screen of 2 pixels a point (the strip
// 220 x 35 points at one point per art pixel, its pictures 440 x 70 pixels):
// the time one firing of the game clock takes (the engine's second, its batch
// choreographed and applied to the scene, the badges and the picture drawn
// for it), the time the strip window's picture takes to draw mid-animation,
// and how many pictures a window asking at 60 Hz gets drawn in a media second
// against how many of them actually differ from the one before. Three runs
// of each unless told otherwise, and the goals judged after them, a miss
// failing the benchmark: one firing of the game clock (the budgets of a batch
// applied, 0.2 ms, and of a picture drawn, 0.4 ms, together) within 0.6 ms
// and the strip's picture within 0.4 ms, by the mean of the runs; and in
// every run, no picture drawn that shows nothing new.

#include "Verdict.h"
#include "app/HeadlessGame.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Hands every run to the reporter the flags ask for, and keeps the figures
// the goals are judged on.
class Keeper : public benchmark::BenchmarkReporter {
public:
    explicit Keeper(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const std::string family = run.run_name.function_name;
            if (family == "stageBatch" || family == "stageRender") {
                micros_[family].push_back(run.GetAdjustedCPUTime());
            } else if (family == "stageRendersPerSecond") {
                drawn_.push_back(run.counters.at("drawn_per_s"));
                distinct_.push_back(run.counters.at("distinct_per_s"));
            }
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    // The mean of a timed benchmark's runs in microseconds; none when it did not run.
    std::optional<double> mean(const std::string& family) const {
        const auto found = micros_.find(family);
        if (found == micros_.end() || found->second.empty()) {
            return std::nullopt;
        }
        const std::vector<double>& runs = found->second;
        return std::accumulate(runs.begin(), runs.end(), 0.0) / static_cast<double>(runs.size());
    }
    const std::vector<double>& drawn() const { return drawn_; }
    const std::vector<double>& distinct() const { return distinct_; }

private:
    benchmark::BenchmarkReporter* shown_;
    std::map<std::string, std::vector<double>> micros_;
    std::vector<double> drawn_;
    std::vector<double> distinct_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrovan::bench;
    std::vector<char*> arguments(argv, argv + argc);
    std::string three = "--benchmark_repetitions=3";
    if (std::none_of(arguments.begin(), arguments.end(),
                     [](const char* a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; })) {
        arguments.push_back(three.data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    const std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    Keeper keeper(shown.get());
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    // Each goal whose benchmark ran (a filter may leave some out).
    if (const auto batch = keeper.mean("stageBatch")) {
        fmt::print("stage: one firing of the game clock {:.1f} us (target under 600 us by the mean of the runs: {})\n",
                   *batch, verdict(*batch < 600));
    }
    if (const auto render = keeper.mean("stageRender")) {
        fmt::print("stage: the strip's picture {:.1f} us (target under 400 us by the mean of the runs: {})\n", *render,
                   verdict(*render < 400));
    }
    // The game plays the same in every run; a frame drawn for nothing shows
    // as more frames drawn a second than new ones.
    if (!keeper.drawn().empty()) {
        std::vector<double> forNothing;
        for (std::size_t i = 0; i < keeper.drawn().size(); ++i) {
            forNothing.push_back(keeper.drawn()[i] - keeper.distinct()[i]);
        }
        fmt::print(
            "stage: {:.2f} frames drawn a second, {:.2f} of them new (target: none drawn that shows nothing new "
            "{}: {})\n",
            keeper.drawn().front(), keeper.distinct().front(), named(Holds::everyRun),
            verdict(forNothing, Holds::everyRun, [](double extra) { return extra <= 0; }));
    }
    return missesPrinted() == 0 ? 0 : 1;
}
