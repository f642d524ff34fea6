/*
 * Times two stages of the art pipeline on one generated 32 x 32 animation: parsing its text and
 * baking its frames. The figure is drawn as rows of characters, wrapped into art file text and,
 * for the bake, parsed back into frames. Building the text stays outside both timed loops, and the
 * bake also parses before its loop starts.
 */
#include "hibit/ArtFile.h"
#include "hibit/HiBitBaker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;

constexpr int side = 32;
constexpr int frameCount = 8;

// One frame of a 32 x 32 figure that bobs and flickers: a skin head with eyes,
// an armoured body with a glowing gem, a cape shadowed on its right, boots,
// and effect sparks around it.
std::vector<std::string> figure(int frame) {
    std::vector<std::string> rows(side, std::string(side, '.'));
    // Frames 2, 3, 6 and 7 sit one row lower than the others.
    const int bob = frame % 4 < 2 ? 0 : 1;
    const auto inside = [](double x, double y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            char& c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Head and body are tested against the shifted row, but the legs against `y`, so the
            // feet stay put while the rest bobs.
            const double fy = y - bob;
            // The head is tested first and wins where the two ellipses overlap, around rows 11 and
            // 12.
            if (inside(x, fy, 15.5, 7, 5.5, 5.5)) {
                c = fy < 4 ? 'G' : 'S';
            } else if (inside(x, fy, 15.5, 17, 8.5, 7)) {
                // The body spans columns 7 to 24: 'R' up to 9, 'A' from 10 to 21, 'r' from 22.
                c = x < 10 ? 'R' : (x > 21 ? 'r' : 'A');
            } else if (y > 24 && y < 30 && (std::abs(x - 12) < 2 || std::abs(x - 19) < 2)) {
                c = y > 27 ? 'b' : 'D';
            }
        }
    }
    rows[static_cast<std::size_t>(7 + bob)][13] = 'E';
    rows[static_cast<std::size_t>(7 + bob)][18] = 'E';
    rows[static_cast<std::size_t>(16 + bob)][15] = 'K';
    // Frame 7 puts this spark at row 3, column 10; the column grows with the frame, so many more
    // frames would run past the row's end.
    rows[static_cast<std::size_t>(2 + frame % 3)][static_cast<std::size_t>(3 + frame)] = '5';
    rows[static_cast<std::size_t>(20 - frame % 4)][28] = frame % 2 ? '1' : '6';
    return rows;
}

std::string artText() {
    // The size, frame count and eight durations are written out here and must change together with
    // `side` and `frameCount`.
    std::string text = "name bench.idle\nsize 32 32\nframes 8\ndurations 2 2 2 2 2 2 2 2\nanchor 16 32\nalpha 1\n";
    for (int f = 0; f < frameCount; ++f) {
        text += "\nframe " + std::to_string(f) + "\nmode shade\ndx 0\ndy 0\n";
        if (f % 2) {
            text += "remap A=GM R=MS\n";
        }
        for (const std::string& row : figure(f)) {
            text += row + "\n";
        }
    }
    return text;
}

ArtFile parsedArt() {
    const ArtFileResult parsed = ArtFile::parse(artText());
    // Stops the whole run on a refused text, since there would be no frames to bake.
    if (!parsed.file()) {
        std::abort();
    }
    return *parsed.file();
}

void readArtFile(benchmark::State& state) {
    const std::string text = artText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ArtFile::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readArtFile)->Unit(benchmark::kMicrosecond);

// Every frame in every mode; "per_frame" is the time of one bake.
void bakeEveryFrameInEveryMode(benchmark::State& state) {
    const ArtFile art = parsedArt();
    for (auto _ : state) {
        for (const BakeMode mode : allBakeModes) {
            for (const ArtFrame& frame : art.animation.frames) {
                benchmark::DoNotOptimize(HiBitBaker::bake(frame.rows, mode, frame.remap.value_or(ArtRemap{})));
            }
        }
    }
    // One iteration makes this many bakes; the inverted rate divides the time by them. With 3
    // modes and 8 frames, 2.4 ms per iteration would give 0.1 ms per bake.
    const double bakes = static_cast<double>(allBakeModes.size() * art.animation.frames.size());
    state.counters["per_frame"] =
        benchmark::Counter(bakes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(bakeEveryFrameInEveryMode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
