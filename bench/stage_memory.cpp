// The memory of the stage and its art: a fresh process starts the running
// coordinator without a display (the shipped art loaded, the strip placed at
// 220 x 35 points on a screen of 2 pixels a point, its battle scene built with
// the sky), runs the art self-check, and plays an hour of automated game,
// taking the strip window's picture as a window asking at 60 Hz would. It
// reports the resident memory at each step; after the hour it must be at most
// 20 MB.
//
// --minutes=N plays N minutes instead of 60.

#include "TranscriptCorpus.h"
#include "Verdict.h"

#include "app/HeadlessGame.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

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
    HeadlessGame::Options options;
    options.backingScale = 2;
    HeadlessGame game(std::move(options));
    game.frame();
    report("stage built, first frame drawn");
    const bool sound = game.services().library->checkAll();
    report(sound ? "art self-checked" : "art self-check FAILED");

    const int seconds = minutes * 60;
    const double t0 = HeadlessGame::start + 1;
    for (int second = 0; second < seconds; ++second) {
        for (int poll = 0; poll < 60; ++poll) {
            game.advanceTo(t0 + second + poll / 60.0);
            game.frame();
        }
        if ((second + 1) % 600 == 0 || second + 1 == seconds) {
            const std::string step = fmt::format("after {} s of play", second + 1);
            report(step.c_str());
        }
    }
    const double final = residentMB();
    std::printf("stage %lld reached; %llu frames drawn; %.1f MB after the game (target at most 20: %s)\n",
                static_cast<long long>(game.engine().state.run.maxStage),
                static_cast<unsigned long long>(game.coordinator().presenter().framesDrawn()), final,
                verdict(final <= 20));
    return sound && missesPrinted() == 0 ? 0 : 1;
}
