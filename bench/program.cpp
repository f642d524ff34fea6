// The whole game on a private X display (Xvfb, 1920 x 1080, no window
// manager, no tray) and a private system bus whose login manager is ours, with
// a game under way in a scratch home:
// - launch to the strip's window viewable: from the exec to the X server's
//   report that the strip's window is mapped in its place;
// - CPU share of the game and of the X server while the battle animates,
//   apart in the first seconds (2 to 12 s after launch) and in the steady
//   state (15 to 55 s), with its frames and wake-ups a second;
// - the idle rest: the player has not touched the keyboard or the pointer for
//   a minute, the screen is still on and the strip keeps its campfire, letters
//   and glow looping: frames a second (the strip window's damage events),
//   CPU share and wake-ups (context switches of all the game's threads) a
//   second;
// - the stopped rest: the player locked the screen (the login manager's Lock
//   signal for the session) and nobody sees the strip: the same figures;
// - resident memory before the panel was ever opened and after it opened once;
// - then, with a heavy agent user's history connected (30,000 Claude Code
//   transcripts in 300 project folders, all written today, made as
//   bench_watcher_memory makes them), the game's peak resident memory through
//   its first pass over them, before the panel was ever opened: each launch
//   starts without agents.json, so that its pass reads every transcript, and
//   is measured once the pass has written agents.json and settled.
// - the same play in more launches (three, or --rounds=N if fewer) with the
//   game and the X server run under callgrind: the instructions they execute
//   a second, 2 to 12 s after the strip showed and 15 to 35 s after, and for
//   each frame. The share of a core above is the machine's as much as the
//   game's: another program on the same processors makes every frame slower.
//   The count is the same for the same play on any machine and under any
//   load, and is what the playing target is held to.
// Five launches (--rounds=N for another number; --program=PATH launches
// another build of the game, to set one beside the other), each figure given as the
// smallest, middle and largest of them and the middle one held to its target.
// What the battle shows differs from launch to launch, and with it the cost
// of playing: several launches and forty seconds of the steady state keep its
// middle from turning on one launch's fights.
// Targets: first frame within 0.5 s, playing within the instruction budget
// in the first seconds and in the steady state alike (at most
// frameInstructionBudget instructions a second, game and X server, by the
// count under callgrind; the share of a core is printed beside it, not
// judged), the stopped rest 0 wake-ups
// and 0 frames a second, at most 60 MB before the panel opens (with the
// history too, at the peak). The idle rest is held to its loops' pace: at most 8
// frames a second and at most 2 wake-ups for each frame (a frame costs its timer's one; the rest is the idle poll every
// 5 seconds, which sees the player come back, and preemption on a busy machine).

#include "CountedInstructions.h"
#include "GameOnPrivateDisplay.h"
#include "TranscriptCorpus.h"

#include "agents/AgentGrants.h"
#include "agents/SystemSecurityScope.h"
#include "platform/FileUserDefaults.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kestrovan;
using namespace kestrovan::bench;

// What one launch of the game measured.
struct Run {
    double firstFrame = -1;  // seconds from the exec to the strip viewable, or -1
    Share first;             // playing, 2 to 12 s after launch
    Share steady;            // playing, 15 to 55 s after launch
    Share idle;
    Share stopped;
    double rssBefore = 0;
    double rssAfter = 0;
    bool framesWork = false;
    bool locked = false;
    bool exitedCleanly = false;
};

// A stretch of play counted under callgrind: the instructions the game and
// the X server executed a second, and the strip's frames a second.
struct Counted {
    double game = -1;
    double server = -1;
    double frames = 0;
    double both() const { return game >= 0 && server >= 0 ? game + server : -1; }
};

// A launch of the game counted under callgrind, the X server counted too.
struct CountedRun {
    Counted first;   // 2 to 12 s after the strip showed
    Counted steady;  // 15 to 35 s after it showed
    bool exitedCleanly = false;
};

// The instructions the game and the X server execute a second over
// `seconds`, and the strip's frames a second.
Counted countStretch(const CountedInstructions& counts, pid_t game, pid_t server, double seconds,
                     FrameCounter& frames) {
    Counted counted;
    const std::vector<double> rates =
        counts.perSecond({game, server}, [&] { counted.frames = frames.perSecond(seconds).front(); });
    counted.game = rates[0];
    counted.server = rates[1];
    return counted;
}

// A launch with the agents' history connected.
struct HistoryRun {
    double peak = 0;      // MB, the game's peak resident memory so far
    double resident = 0;  // MB, once the pass settled
    double pass = -1;     // seconds from launch to agents.json written, or -1
    bool exitedCleanly = false;
};

// The heavy user's history: transcripts and the project folders they are in.
constexpr std::uint64_t historyTranscripts = 30000;
constexpr std::uint64_t historyFolders = 300;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--login-session") {
        return runLoginSession(argc, argv);
    }
    const RunOptions options = RunOptions::of(argc, argv, KESTROVAN_GAME_PROGRAM, 5);
    const int rounds = options.rounds;
    const std::string& program = options.program;
    const double loadBefore = loadAverage();
    std::vector<Run> runs;
    std::vector<HistoryRun> historyRuns;
    {
        const PrivateDesktop desktop;
        if (!desktop.problem().empty()) {
            fmt::print("program: {}\n", desktop.problem());
            return desktop.problem().starts_with("Xvfb did not") ? 1 : 0;
        }
        // One launch of the game, measured through to its exit.
        const auto runOnce = [&] {
            Run run;
            const auto launch = desktop.launch(program);
            const pid_t game = launch->game();
            run.firstFrame = launch->firstFrame();
            FrameCounter frames({launch->strip()}, FrameCounter::Reports::eachPicture);
            run.framesWork = frames.works();

            // Playing: the first seconds, then the steady state.
            launch->sleepUntil(2);
            run.first = measure(game, desktop.server(), 10, frames);
            launch->sleepUntil(15);
            run.steady = measure(game, desktop.server(), 40, frames);
            run.rssBefore = rssMegabytes(game);
            // The user is away after a minute without input; give the activity poll its round.
            launch->sleepUntil(72);
            run.idle = measure(game, desktop.server(), 10, frames);

            // The screen locks; the status item's delay (1.5 s) runs out before the count starts.
            run.locked = desktop.loginReady() && desktop.tellLogin("lock");
            std::this_thread::sleep_for(std::chrono::seconds(3));
            run.stopped = measure(game, desktop.server(), 10, frames);
            desktop.tellLogin("unlock");

            output("xdotool mousemove 960 20");
            std::this_thread::sleep_for(std::chrono::seconds(2));
            output("xdotool mousemove 100 900");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            run.rssAfter = rssMegabytes(game);
            run.exitedCleanly = launch->end();
            return run;
        };
        for (int round = 0; round < rounds; ++round) {
            runs.push_back(runOnce());
        }

        // The history, in the home's Claude Code folder, connected as the
        // panel's Connect would: its grant in the settings.
        const fs::path claude = desktop.home() / ".claude";
        generateHistory(claude, historyTranscripts, historyFolders);
        FileUserDefaults::shared(FileUserDefaults::standardFile())
            ->setData(AgentGrants::key(Agent::claudeCode), SystemSecurityScope().bookmarkData(claude));
        const fs::path agentsFile = desktop.home() / ".local" / "share" / "Kestrovan" / "agents.json";
        for (int round = 0; round < rounds; ++round) {
            std::error_code ignored;
            fs::remove(agentsFile, ignored);
            HistoryRun run;
            const auto launched = Clock::now();
            const auto launch = desktop.launch(program);
            while (Clock::now() - launched < std::chrono::seconds(90) && !fs::exists(agentsFile)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (fs::exists(agentsFile)) {
                run.pass = std::chrono::duration<double>(Clock::now() - launched).count();
            }
            // The pass gives its buffers back once it has handed its result over.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const fs::path status = fs::path("/proc") / std::to_string(launch->game()) / "status";
            run.peak = static_cast<double>(statusValue(status, "VmHWM:")) / 1024.0;
            run.resident = rssMegabytes(launch->game());
            run.exitedCleanly = launch->end();
            historyRuns.push_back(run);
        }
    }

    // The same play counted under callgrind, the game's and the X server's
    // instructions alike: its processor time above is the machine's as much
    // as the game's, and is printed; this count is judged.
    const int countedRounds = std::min(rounds, 3);
    std::vector<CountedRun> countedRuns;
    std::string countProblem;
    if (!CountedInstructions::available()) {
        countProblem = "valgrind is not installed; nothing counted";
    } else {
        const CountedInstructions counts;
        const PrivateDesktop desktop(counts.command({}));
        countProblem = desktop.problem();
        for (int round = 0; countProblem.empty() && round < countedRounds; ++round) {
            CountedRun run;
            // Under valgrind the game takes many times its start to show the strip.
            const auto launch = desktop.launch(counts.command({program}), std::chrono::seconds(180));
            const double shown = launch->firstFrame();
            if (shown >= 0) {
                FrameCounter frames({launch->strip()}, FrameCounter::Reports::eachPicture);
                launch->sleepUntil(shown + 2);
                run.first = countStretch(counts, launch->game(), desktop.server(), 10, frames);
                launch->sleepUntil(shown + 15);
                run.steady = countStretch(counts, launch->game(), desktop.server(), 20, frames);
            }
            run.exitedCleanly = launch->end();
            countedRuns.push_back(run);
        }
    }

    // Every figure as the smallest, the middle and the largest of the runs;
    // the goals are held to the middle one, as printed.
    const auto figures = [&](auto of) { return Spread::of(runs, of); };
    const auto middle = [](const Spread& values) { return values.middle(); };
    const auto spread = [](const Spread& values, int decimals) { return values.text(decimals); };
    const bool framesWork = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.framesWork; });
    const bool locked = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.locked; });
    fmt::print("{} runs, each figure min / median / max; load average {:.2f} before, {:.2f} after\n", runs.size(),
               loadBefore, loadAverage());
    const auto launch = figures([](const Run& run) { return run.firstFrame; });
    fmt::print("launch to strip viewable    {} s      (target 0.5 s: {})\n", spread(launch, 3),
               verdict(launch.values.front() >= 0 && middle(launch) <= 0.5));
    // Playing: the first seconds after launch and the steady state later on.
    const auto playing = [&](const char* name, Share Run::*stretch) {
        const auto both = figures([&](const Run& run) { return 100 * ((run.*stretch).game + (run.*stretch).server); });
        fmt::print("playing {:<20} {} % of a core, game + X  (judged by its count under callgrind, below)\n", name,
                   spread(both, 2));
        fmt::print("  of it the game            {} %\n",
                   spread(figures([&](const Run& run) { return 100 * (run.*stretch).game; }), 2));
        fmt::print("  frames                    {} /s\n",
                   spread(figures([&](const Run& run) { return (run.*stretch).frame(0); }), 1));
        fmt::print("  wake-ups                  {} /s\n",
                   spread(figures([&](const Run& run) { return (run.*stretch).wakeups; }), 1));
    };
    playing("2-12 s after launch", &Run::first);
    playing("15-55 s after launch", &Run::steady);
    if (!framesWork) {
        std::puts("frames: the strip's window was not found or the X server has no damage extension");
    }
    const auto idleFrames = figures([](const Run& run) { return run.idle.frame(0); });
    fmt::print("idle rest frames            {} /s     (target at most 8: {})\n", spread(idleFrames, 1),
               verdict(framesWork && middle(idleFrames) <= 8));
    const auto idleWakeups =
        figures([](const Run& run) { return run.idle.wakeups / std::max(run.idle.frame(0), 1e-9); });
    fmt::print("idle rest wake-ups a frame  {}        (target at most 2: {})\n", spread(idleWakeups, 2),
               verdict(middle(idleWakeups) <= 2));
    fmt::print("idle rest CPU, game + X     {} %\n",
               spread(figures([](const Run& run) { return 100 * (run.idle.game + run.idle.server); }), 2));
    if (!locked) {
        std::puts("stopped rest: the private login manager did not start; the screen was not locked");
    }
    const auto lockedFrames = figures([](const Run& run) { return run.stopped.frame(0); });
    fmt::print("locked rest frames          {} /s     (target 0: {})\n", spread(lockedFrames, 1),
               verdict(locked && framesWork && lockedFrames.values.back() == 0));
    const auto lockedWakeups = figures([](const Run& run) { return run.stopped.wakeups; });
    fmt::print("locked rest wake-ups        {} /s     (target 0: {})\n", spread(lockedWakeups, 1),
               verdict(locked && lockedWakeups.values.back() == 0));
    // A launch that woke while locked names its threads, so that a miss says where to look.
    for (std::size_t at = 0; at < runs.size(); ++at) {
        const Share& stopped = runs[at].stopped;
        if (stopped.wakeups == 0) {
            continue;
        }
        std::string threads;
        for (const auto& [name, rate] : stopped.threads) {
            if (rate > 0) {
                threads += fmt::format("{} {:.1f}, ", name, rate);
            }
        }
        fmt::print("  launch {} woke while locked: {}preempted {:.1f} /s\n", at + 1, threads, stopped.preempted);
    }
    fmt::print("locked rest CPU, game + X   {} %\n",
               spread(figures([](const Run& run) { return 100 * (run.stopped.game + run.stopped.server); }), 2));
    const auto before = figures([](const Run& run) { return run.rssBefore; });
    fmt::print("RSS before the panel opens  {} MB     (target 60 MB: {})\n", spread(before, 1),
               verdict(middle(before) <= 60));
    fmt::print("RSS after it opened once    {} MB\n", spread(figures([](const Run& run) { return run.rssAfter; }), 1));
    const Spread passes = Spread::of(historyRuns, [](const HistoryRun& run) { return run.pass; });
    fmt::print("with {} transcripts connected, first pass done {} s after launch\n", historyTranscripts,
               passes.text(1));
    const Spread peaks = Spread::of(historyRuns, [](const HistoryRun& run) { return run.peak; });
    fmt::print("  peak RSS before the panel opens  {} MB     (target 60 MB: {})\n", peaks.text(1),
               verdict(passes.values.front() >= 0 && peaks.middle() <= 60));
    fmt::print("  RSS once the pass settled        {} MB\n",
               Spread::of(historyRuns, [](const HistoryRun& run) { return run.resident; }).text(1));
    if (!countProblem.empty()) {
        fmt::print("counted play: {}\n", countProblem);
    }
    fmt::print("counted under callgrind, {} launches: instructions a second of play, game + X\n", countedRuns.size());
    const auto counted = [&](const char* name, Counted CountedRun::*stretch) {
        const auto millions = [&](auto of) {
            return Spread::of(countedRuns, [&](const CountedRun& run) { return of(run.*stretch) / 1e6; });
        };
        const Spread both = millions([](const Counted& counted) { return counted.both(); });
        fmt::print("  {:<26}{} M   (instruction budget {} M: {})\n", name, both.text(1), frameInstructionBudget / 1e6,
                   verdict(countProblem.empty() && !both.values.empty() && both.values.front() >= 0 &&
                           both.middle() * 1e6 <= frameInstructionBudget));
        fmt::print("    of it the game          {} M\n",
                   millions([](const Counted& counted) { return counted.game; }).text(1));
        fmt::print("    a frame                 {} M\n", millions([](const Counted& counted) {
                                                             return counted.both() / std::max(counted.frames, 1e-9);
                                                         }).text(2));
        fmt::print("    frames                  {} /s\n",
                   Spread::of(countedRuns, [&](const CountedRun& run) { return (run.*stretch).frames; }).text(1));
    };
    counted("2-12 s after the strip", &CountedRun::first);
    counted("15-35 s after the strip", &CountedRun::steady);
    const bool exited =
        std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.exitedCleanly; }) &&
        std::all_of(historyRuns.begin(), historyRuns.end(), [](const HistoryRun& run) { return run.exitedCleanly; }) &&
        std::all_of(countedRuns.begin(), countedRuns.end(), [](const CountedRun& run) { return run.exitedCleanly; });
    fmt::print("exit after SIGTERM          {}\n", exited ? "status 0 every time" : "NOT status 0 every time");
    if (missesPrinted() > 0) {
        fmt::print(stderr, "the program misses {} of its targets\n", missesPrinted());
    }
    return exited && missesPrinted() == 0 ? 0 : 1;
}
