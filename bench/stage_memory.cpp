// The memory of the stage and its art: a fresh process loads the shipped art,
// runs the art self-check, builds the battle stage at the strip's size
// (440 x 78 points, 2 points per art pixel, drawn at 2 pixels a point, with
// the sky) and plays an hour of automated game on the driver's media clock,
// drawing as a host polling at 60 Hz would. It reports the resident memory
// at each step; after the hour it must be at most 20 MB.
//
// --minutes=N plays N minutes instead of 60.

#include "TranscriptCorpus.h"

#include "base/Resources.h"
#include "layers/Render.h"
#include "scene/StageDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace kestrovan;
using namespace kestrovan::bench;

void report(const char* step) {
    std::printf("%-34s %6.1f MB  (peak %.1f MB; heap %.1f MB in use, %.1f MB held)\n", step, residentMB(),
                peakResidentMB(), heapInUseMB(), heapHeldMB());
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--minutes=")) {
            minutes = std::max(1, std::atoi(argv[i] + 10));
        }
    }
    std::printf("== stage memory: an automated game of %d minutes on the strip\n", minutes);
    report("at start");
    ArtLibrary library(resourceRoot() / "Art", [](const LogRecord&) {});
    const bool sound = library.checkAll();
    report(sound ? "art loaded and self-checked" : "art loaded, self-check FAILED");

    StageDriver::Options options;
    options.scale = 2;
    options.width = 440;
    options.height = 78;
    options.hour = 15;
    StageDriver driver(library, options);
    layers::FrameRenderer renderer;
    const layers::Color black{0, 0, 0, 1};
    const double t0 = driver.nextBatch();
    renderer.frame(driver.scene().layer(), t0, 2, black);
    report("stage built, first frame drawn");

    const int seconds = minutes * 60;
    for (int second = 0; second < seconds; ++second) {
        for (int poll = 0; poll < 60; ++poll) {
            const double t = t0 + second + poll / 60.0;
            while (driver.nextBatch() <= t) {
                driver.second();
            }
            driver.tickTo(t);
            renderer.frame(driver.scene().layer(), t, 2, black);
        }
        if ((second + 1) % 600 == 0 || second + 1 == seconds) {
            const std::string step = fmt::format("after {} s of play", second + 1);
            report(step.c_str());
        }
    }
    const double final = residentMB();
    std::printf("stage %lld reached; %llu frames drawn; %.1f MB after the game (target at most 20: %s)\n",
                static_cast<long long>(driver.engine().state.run.maxStage),
                static_cast<unsigned long long>(renderer.framesDrawn()), final, final <= 20 ? "met" : "MISSED");
    // The figures are reported; only art that fails its self-check fails the run.
    return sound ? 0 : 1;
}
