// The panel open on its Battle tab in the whole game, on a private X display
// with a game under way (see GameOnPrivateDisplay.h): the program's own strip,
// 220 x 35 points, and its own panel. Each launch plays until the first
// seconds are over (15 s), then measures the strip alone for 10 s; the pointer
// then rests on the strip, the panel opens on the Battle tab with its live
// scene, and after 2 s to settle the same figures are taken with the panel
// open for 10 s. Side by side for the two stretches: the CPU share of the game
// and the X server together, the frames a second put into the strip's window
// and into the panel's (the X server's damage reports), the game's wake-ups a
// second (voluntary context switches of all its threads: a thread slept and
// was woken) and by thread, and its preemptions a second (involuntary ones,
// which the machine's load brings). After each of the two, 10 s more with
// strace attached, which counts the waits of the game's event loops (see
// LoopWaits). Then the wake-ups for each of the panel's frames: all of them,
// and those the open panel adds to the strip's, and the same for the loop
// waits; the CPU
// a strip frame costs alone against what the open panel adds for each of its
// frames, also for each thousand pixels drawn; and the resident memory the
// open panel adds. Three launches
// (--rounds=N for another number; --program=PATH launches another build of
// the game), each figure given as the smallest, middle and largest of them,
// the middle one held to its target.
//
// Targets: the open panel adds at most 5 waits of the game's event loops for
// each of its frames (medians 4.2 to 4.4, single launches 3.8 to 4.6, when
// the line was set on two cores kept busy); a
// frame of the panel's costs no more for each pixel of its scene than one of
// the strip's; the open panel adds at most 60 MB resident.

#include "GameOnPrivateDisplay.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kestrovan::bench;

constexpr double stretchSeconds = 10;

// The panel's window, once open: the top-level window of its size that xwininfo
// lists besides the strip, 460 points wide.
std::uint32_t panelWindow(std::uint32_t strip) {
    const std::string windows = output("xwininfo -root -children 2>/dev/null");
    std::istringstream lines(windows);
    for (std::string line; std::getline(lines, line);) {
        const auto id = static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 16));
        if (id != 0 && id != strip && line.find(" 460x") != std::string::npos) {
            // Only a window that is mapped now counts.
            const std::string state = output(fmt::format("xwininfo -id {} 2>/dev/null", id));
            if (state.find("Map State: IsViewable") != std::string::npos) {
                return id;
            }
        }
    }
    return 0;
}

// The waits of the game's event loops over a stretch: the calls in which its
// threads sleep until an event or a timer comes (poll and its kin), counted by
// strace attached to every thread. Each is one wake-up the game's code asks
// for. The kernel's count of wake-ups, above, also holds each sleep on a lock
// that a preempted thread holds, which a busy machine multiplies, and misses
// the waits that a late thread no longer needs, which it saves.
class LoopWaits {
public:
    explicit LoopWaits(pid_t game) : quiet_(::open("/dev/null", O_WRONLY)) {
        char pattern[] = "/tmp/kestrovan-waits-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) {
            ::close(fd);
            file_ = pattern;
            tracer_ = spawn({"strace", "-f", "-c", "-o", file_, "-e",
                             "trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait", "-p", std::to_string(game)},
                            quiet_);
        }
        started_ = Clock::now();
    }
    LoopWaits(const LoopWaits&) = delete;
    LoopWaits& operator=(const LoopWaits&) = delete;
    ~LoopWaits() {
        stop();
        if (!file_.empty()) {
            ::unlink(file_.c_str());
        }
        ::close(quiet_);
    }

    // Detaches; the waits a second since the start, or -1 when strace counted nothing.
    double stop() {
        if (tracer_ > 0) {
            const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
            ::kill(tracer_, SIGINT);
            ::waitpid(tracer_, nullptr, 0);
            tracer_ = -1;
            // The summary's last line: "100.00  <seconds>  <usecs/call>  <calls>  [errors]  total".
            std::ifstream in(file_);
            for (std::string line; std::getline(in, line);) {
                std::istringstream fields(line);
                std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
                if (words.size() >= 5 && words.back() == "total") {
                    perSecond_ = std::atof(words[3].c_str()) / seconds;
                }
            }
        }
        return perSecond_;
    }

private:
    int quiet_;
    std::string file_;
    pid_t tracer_ = -1;
    Clock::time_point started_;
    double perSecond_ = -1;
};

// A stretch with the game's event loops counted: their waits and the frames
// put into each window, a second.
struct Waits {
    double perSecond = -1;
    std::vector<double> frames;
    double frame(std::size_t window) const { return window < frames.size() ? frames[window] : 0; }
};

Waits countWaits(pid_t game, FrameCounter& counter) {
    Waits waits;
    LoopWaits loops(game);
    waits.frames = counter.perSecond(stretchSeconds);
    waits.perSecond = loops.stop();
    return waits;
}

struct Run {
    Share strip;  // the strip alone
    Share open;   // the panel open on Battle
    Waits stripWaits;
    Waits openWaits;
    double rssStrip = 0;
    double rssOpen = 0;
    bool opened = false;
    bool exitedCleanly = false;

    // The game and X server's CPU seconds a frame, in milliseconds: the strip's
    // alone, and what the open panel adds over its own frames.
    double stripFrameMs() const {
        const double frames = strip.frame(0);
        return frames > 0 ? 1000 * (strip.game + strip.server) / frames : 0;
    }
    double panelFrameMs() const {
        const double frames = open.frame(1);
        const double added = open.game + open.server - strip.game - strip.server;
        return frames > 0 ? 1000 * std::max(0.0, added) / frames : 0;
    }
    // All the game's wake-ups with the panel open over the panel's frames,
    // and those the open panel adds to the strip's.
    double wakeupsPerPanelFrame() const {
        const double frames = open.frame(1);
        return frames > 0 ? open.woken() / frames : 0;
    }
    double addedWakeupsPerPanelFrame() const {
        const double frames = open.frame(1);
        return frames > 0 ? std::max(0.0, open.woken() - strip.woken()) / frames : 0;
    }
    // The event loops' waits the open panel adds, over its frames.
    double addedWaitsPerPanelFrame() const {
        const double frames = openWaits.frame(1);
        if (frames <= 0 || stripWaits.perSecond < 0 || openWaits.perSecond < 0) {
            return -1;
        }
        return std::max(0.0, openWaits.perSecond - stripWaits.perSecond) / frames;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--login-session") {
        return runLoginSession(argc, argv);
    }
    const RunOptions options = RunOptions::of(argc, argv, KESTROVAN_GAME_PROGRAM);
    const int rounds = options.rounds;
    const std::string& program = options.program;
    const double loadBefore = loadAverage();
    std::vector<Run> runs;
    {
        const PrivateDesktop desktop;
        if (!desktop.problem().empty()) {
            fmt::print("panel battle: {}\n", desktop.problem());
            return desktop.problem().starts_with("Xvfb did not") ? 1 : 0;
        }
        for (int round = 0; round < rounds; ++round) {
            Run run;
            const auto launch = desktop.launch(program);
            const pid_t game = launch->game();
            {
                FrameCounter frames({launch->strip()});
                launch->sleepUntil(15);
                run.strip = measure(game, desktop.server(), stretchSeconds, frames);
                run.rssStrip = rssMegabytes(game);
                run.stripWaits = countWaits(game, frames);
            }
            // The pointer rests on the strip: the panel opens on the Battle tab and stays.
            output("xdotool mousemove 960 20");
            std::uint32_t panel = 0;
            for (int tries = 0; tries < 100 && panel == 0; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                panel = panelWindow(launch->strip());
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            FrameCounter frames({launch->strip(), panel});
            run.opened = panel != 0 && frames.works();
            run.open = measure(game, desktop.server(), stretchSeconds, frames);
            run.rssOpen = rssMegabytes(game);
            run.openWaits = countWaits(game, frames);
            run.exitedCleanly = launch->end();
            runs.push_back(std::move(run));
        }
    }

    const auto figure = [&](auto of) { return Spread::of(runs, of); };
    fmt::print("panel battle: {} runs, each figure min / median / max; load average {:.2f} before, {:.2f} after\n",
               runs.size(), loadBefore, loadAverage());
    fmt::print("{:<28}{:<26}{}\n", "", "strip alone", "panel open on Battle");
    const auto row = [&](const char* name, int decimals, auto of) {
        fmt::print("{:<28}{:<26}{}\n", name, figure([&](const Run& run) { return of(run.strip); }).text(decimals),
                   figure([&](const Run& run) { return of(run.open); }).text(decimals));
    };
    row("CPU, game + X, %", 2, [](const Share& s) { return 100 * (s.game + s.server); });
    row("  of it the game, %", 2, [](const Share& s) { return 100 * s.game; });
    row("strip frames /s", 1, [](const Share& s) { return s.frame(0); });
    row("panel frames /s", 1, [](const Share& s) { return s.frame(1); });
    row("wake-ups /s", 1, [](const Share& s) { return s.woken(); });
    // Each thread's wake-ups a second, by its name.
    std::set<std::string> names;
    for (const Run& run : runs) {
        for (const Share* stretch : {&run.strip, &run.open}) {
            for (const auto& thread : stretch->threads) {
                names.insert(thread.first);
            }
        }
    }
    for (const std::string& name : names) {
        const auto of = [&](const Share& s) {
            const auto at = s.threads.find(name);
            return at != s.threads.end() ? at->second : 0.0;
        };
        const auto label = fmt::format("  thread {:.18}", name);
        row(label.c_str(), 1, of);
    }
    row("preemptions /s", 1, [](const Share& s) { return s.preempted; });
    const bool opened = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.opened; });
    if (!opened) {
        std::puts("the panel's window was not found open, or the X server has no damage extension");
    }
    // The kernel's wake-ups are printed, not judged: a busy machine moves
    // them both ways (see LoopWaits), by a wake-up a frame and more.
    fmt::print("wake-ups a panel frame, all {}\n",
               figure([](const Run& run) { return run.wakeupsPerPanelFrame(); }).text(2));
    fmt::print("wake-ups the panel adds a frame  {}\n",
               figure([](const Run& run) { return run.addedWakeupsPerPanelFrame(); }).text(2));
    fmt::print("loop waits /s               {:<26}{}\n",
               figure([](const Run& run) { return run.stripWaits.perSecond; }).text(1),
               figure([](const Run& run) { return run.openWaits.perSecond; }).text(1));
    const auto waitsPerFrame = figure([](const Run& run) { return run.addedWaitsPerPanelFrame(); });
    fmt::print("loop waits the panel adds a frame  {}   (target at most 5: {})\n", waitsPerFrame.text(2),
               verdict(opened && waitsPerFrame.values.front() >= 0 && waitsPerFrame.middle() <= 5));
    // The two scenes differ in size: a frame's cost is held to the pixels it
    // draws, the display showing one pixel a point.
    constexpr double stripPixels = 220.0 * 35;
    constexpr double panelPixels = 438.0 * 144;
    const auto stripFrame = figure([](const Run& run) { return run.stripFrameMs(); });
    const auto panelFrame = figure([](const Run& run) { return run.panelFrameMs(); });
    const auto perThousand = [](const Spread& spread, double pixels) {
        Spread per = spread;
        for (double& value : per.values) {
            value *= 1000 * 1000 / pixels;
        }
        return per;
    };
    const Spread stripPixel = perThousand(stripFrame, stripPixels);
    const Spread panelPixel = perThousand(panelFrame, panelPixels);
    const bool cheaper = opened && panelPixel.middle() <= stripPixel.middle();
    fmt::print("CPU a strip frame, alone    {} ms, {} us a thousand pixels\n", stripFrame.text(2), stripPixel.text(1));
    fmt::print("CPU the panel adds a frame  {} ms, {} us a thousand pixels  (target at most the strip's: {})\n",
               panelFrame.text(2), panelPixel.text(1), verdict(cheaper));
    const auto added = figure([](const Run& run) { return run.rssOpen - run.rssStrip; });
    fmt::print("resident with the strip     {} MB\n", figure([](const Run& run) { return run.rssStrip; }).text(1));
    fmt::print("resident the panel adds     {} MB     (target at most 60 MB: {})\n", added.text(1),
               verdict(added.middle() <= 60));
    const bool exited = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.exitedCleanly; });
    fmt::print("exit after SIGTERM          {}\n", exited ? "status 0 every time" : "NOT status 0 every time");
    if (missesPrinted() > 0) {
        std::fprintf(stderr, "the open panel misses its targets\n");
    }
    return exited && missesPrinted() == 0 ? 0 : 1;
}
