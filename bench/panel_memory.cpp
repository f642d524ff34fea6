// What the panel takes and gives back, in the whole game on a private X
// display (Xvfb, 1920 x 1080, no window manager, no tray) with a game under
// way in a scratch home and a private system bus whose login manager is ours:
// the session the benchmark runs in does not reach the game (its lock counts
// the strip off screen, and the panel then opens at the top of the screen,
// over the strip, where the tab bar is not looked for).
// Each launch:
// - the resident size (VmRSS, and of it the anonymous pages) and the threads
//   of the game before the panel was ever opened, the strip playing (a launch
//   whose strip is not seen viewable within 10 s is counted as such, and its
//   hovers are not tried);
// - a hover opens the panel: the time from the end of the hover's dwell (the
//   pointer entered the strip 0.3 s before) to the panel's content drawn,
//   that is its tab bar on the screen (read back every millisecond);
// - the pointer leaves and the panel closes; the size and threads then;
// - a hover opens it again at once (the reopen before the release), every tab
//   is shown in turn, Battle last, and the pointer leaves; the size then;
// - the panel stays closed for its release delay (two minutes) and ten
//   seconds more; the size and threads then, and the threads that were not
//   there before the first open;
// - a hover opens it again (the reopen after the release).
// Three launches (--rounds=N for another number), each figure as the
// smallest, middle and largest of them. Every launch is held to the memory
// goals: after the release within 8 MB of the size before the first open and
// no more threads than then, since a launch that keeps more has kept
// something. The opening times are held by their median: a reopen before the
// release within 30 ms of the dwell, after it within 150 ms, where one
// launch's time may be stretched by the machine's other work.
// --program=PATH measures another build of the game.

#include "GameOnPrivateDisplay.h"

#include <fmt/format.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kestrovan::bench;

// The strip hangs at the top centre of the screen; the panel opens under it.
constexpr int hoverX = 960;
constexpr int hoverY = 20;
constexpr int awayX = 100;
constexpr int awayY = 900;
constexpr int panelX = 730;
constexpr int panelY = 41;
constexpr int panelWidth = 460;
// The tab bar's row in the panel, and the middle of each tab along it:
// Battle, Upgrades, Gear, Grimoire, Runes, History, Spirits, Settings.
constexpr int tabRow = 21;
constexpr int tabCentres[] = {35, 98, 155, 220, 270, 328, 390, 438};
// The coordinator's wait between the pointer entering the strip and the panel opening.
constexpr double dwell = 0.3;
// The panel window's wait, closed, before it gives its content back, and the
// time the program is then left to settle before it is measured.
constexpr auto releaseDelay = std::chrono::seconds(120);
constexpr auto settleAfterRelease = std::chrono::seconds(10);

void run(const std::vector<std::string>& arguments) {
    const pid_t pid = spawn(arguments);
    if (pid > 0) {
        ::waitpid(pid, nullptr, 0);
    }
}

// Megabytes of a size line of /proc/<pid>/status ("VmRSS:", "RssAnon:").
double statusMegabytes(pid_t pid, std::string_view key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(key)) {
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return 0;
}

// The names of the process's threads, each with its count.
std::map<std::string, int> threads(pid_t pid) {
    std::map<std::string, int> names;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        ++names[name];
    }
    return names;
}

int count(const std::map<std::string, int>& names) {
    int total = 0;
    for (const auto& [name, number] : names) {
        total += number;
    }
    return total;
}

// Watches the panel's place on the screen: the row of its tab bar, read back
// from the X server every millisecond, shows the tab bar once the panel's
// content is drawn (the labels and the chosen tab: many colours), and the
// desktop otherwise. The pointer is moved by the server itself, so the time
// it moved is known to the round trip.
class PanelWatch {
public:
    PanelWatch() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) == 0) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
            works_ = !showsTabBar();
        }
    }
    PanelWatch(const PanelWatch&) = delete;
    PanelWatch& operator=(const PanelWatch&) = delete;
    ~PanelWatch() { xcb_disconnect(connection_); }

    // Whether the screen could be read, and showed no panel at the start.
    bool works() const { return works_; }
    // Hovers not measured because the panel was still shown before them.
    int stillShown() const { return stillShown_; }

    // Moves the pointer onto the strip and gives the seconds from the end of
    // the dwell to the panel's content drawn; none when it was not within 5 s.
    std::optional<double> hoverUntilDrawn() {
        if (showsTabBar()) {
            ++stillShown_;
            return std::nullopt;
        }
        const auto moved = movePointer(hoverX, hoverY);
        return waitFor(true) ? std::optional(secondsSince(moved) - dwell) : std::nullopt;
    }

    // Moves the pointer away from the strip and the panel, and waits until
    // the panel is gone from the screen.
    bool leave() {
        movePointer(awayX, awayY);
        return waitFor(false);
    }

private:
    static double secondsSince(Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    Clock::time_point movePointer(int x, int y) {
        xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(x),
                         static_cast<std::int16_t>(y));
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return Clock::now();
    }

    // Reads the row until it shows the tab bar (or no longer does), for at most 5 s.
    bool waitFor(bool shown) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            if (showsTabBar() == shown) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    bool showsTabBar() {
        auto* image = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, panelX, panelY + tabRow, panelWidth, 1, ~0u),
            nullptr);
        if (image == nullptr) {
            return false;
        }
        const std::uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        std::set<std::uint32_t> colours;
        for (int at = 0; at + 4 <= length; at += 4) {
            colours.insert(static_cast<std::uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16));
        }
        std::free(image);
        return colours.size() >= 4;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    bool works_ = false;
    int stillShown_ = 0;
};

// What one launch of the game measured; times in seconds after the dwell,
// none when the panel was not drawn.
struct Round {
    bool stripShown = false;
    double rssBefore = 0;
    double anonBefore = 0;
    int threadsBefore = 0;
    std::optional<double> firstOpen;
    double rssOpened = 0;
    int threadsOpened = 0;
    std::optional<double> reopenBefore;
    double rssTabs = 0;
    double rssReleased = 0;
    double anonReleased = 0;
    int threadsReleased = 0;
    std::string threadsLeft;
    std::optional<double> reopenAfter;
    bool exitedCleanly = false;
};

// The threads of `after` that `before` did not have, by name.
std::string added(const std::map<std::string, int>& before, const std::map<std::string, int>& after) {
    std::string names;
    for (const auto& [name, number] : after) {
        const auto was = before.find(name);
        const int more = number - (was == before.end() ? 0 : was->second);
        if (more > 0) {
            names += fmt::format("{}{} {}", names.empty() ? "" : ", ", more, name);
        }
    }
    return names.empty() ? "none" : names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--login-session") {
        return runLoginSession(argc, argv);
    }
    const RunOptions options = RunOptions::of(argc, argv, KESTROVAN_GAME_PROGRAM);
    const int rounds = options.rounds;
    const std::string& program = options.program;
    const double loadBefore = loadAverage();
    ::unsetenv("QSG_RENDER_LOOP");
    const auto click = [](int x, int y) {
        run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    };
    const auto runOnce = [&](const PrivateDesktop& desktop, PanelWatch& watch) {
        Round round;
        const auto launch = desktop.launch(program);
        const pid_t game = launch->game();
        round.stripShown = launch->strip() != 0;
        if (!round.stripShown) {
            round.exitedCleanly = launch->end();
            return round;
        }
        // The strip has been shown and playing for a while by then.
        launch->sleepUntil(8);
        const auto before = threads(game);
        round.rssBefore = statusMegabytes(game, "VmRSS:");
        round.anonBefore = statusMegabytes(game, "RssAnon:");
        round.threadsBefore = count(before);

        round.firstOpen = watch.hoverUntilDrawn();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        watch.leave();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        round.rssOpened = statusMegabytes(game, "VmRSS:");
        round.threadsOpened = count(threads(game));

        round.reopenBefore = watch.hoverUntilDrawn();
        for (const int tab : {1, 2, 3, 4, 5, 6, 7, 0}) {
            click(panelX + tabCentres[tab], panelY + tabRow);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        }
        watch.leave();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        round.rssTabs = statusMegabytes(game, "VmRSS:");

        std::this_thread::sleep_for(releaseDelay + settleAfterRelease - std::chrono::seconds(1));
        const auto released = threads(game);
        round.rssReleased = statusMegabytes(game, "VmRSS:");
        round.anonReleased = statusMegabytes(game, "RssAnon:");
        round.threadsReleased = count(released);
        round.threadsLeft = added(before, released);

        round.reopenAfter = watch.hoverUntilDrawn();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        watch.leave();
        round.exitedCleanly = launch->end();
        return round;
    };
    std::vector<Round> runs;
    int stillShown = 0;
    {
        const PrivateDesktop desktop;
        if (!desktop.problem().empty()) {
            fmt::print("panel memory: {}\n", desktop.problem());
            return desktop.problem().starts_with("Xvfb did not") ? 1 : 0;
        }
        PanelWatch watch;
        if (!watch.works()) {
            std::puts("panel memory: the screen could not be read; nothing measured");
            return 1;
        }
        for (int i = 0; i < rounds; ++i) {
            runs.push_back(runOnce(desktop, watch));
        }
        stillShown = watch.stillShown();
    }

    const auto figures = [&](auto of) { return Spread::of(runs, of); };
    const auto spread = [](const Spread& values, int decimals) { return values.text(decimals); };
    fmt::print(
        "panel memory: {} runs of {}, each figure min / median / max; load average {:.2f} before, {:.2f} after\n",
        runs.size(), program, loadBefore, loadAverage());
    fmt::print("RSS before the first open        {} MB (anonymous {} MB)\n",
               spread(figures([](const Round& r) { return r.rssBefore; }), 1),
               spread(figures([](const Round& r) { return r.anonBefore; }), 1));
    fmt::print("RSS after one open               {} MB\n",
               spread(figures([](const Round& r) { return r.rssOpened; }), 1));
    fmt::print("RSS after every tab              {} MB\n",
               spread(figures([](const Round& r) { return r.rssTabs; }), 1));
    const auto overBefore = figures([](const Round& r) { return r.rssReleased - r.rssBefore; });
    fmt::print("RSS after the release            {} MB (anonymous {} MB)\n",
               spread(figures([](const Round& r) { return r.rssReleased; }), 1),
               spread(figures([](const Round& r) { return r.anonReleased; }), 1));
    const auto atMost = [](double goal) { return [goal](double figure) { return figure <= goal; }; };
    fmt::print("  over the size before the open  {} MB (target at most 8 MB {}: {})\n", spread(overBefore, 1),
               named(Holds::everyRun), verdict(overBefore.values, Holds::everyRun, atMost(8)));
    fmt::print("threads before the first open    {}\n",
               spread(figures([](const Round& r) { return r.threadsBefore; }), 0));
    fmt::print("threads after one open           {}\n",
               spread(figures([](const Round& r) { return r.threadsOpened; }), 0));
    const auto moreThreads = figures([](const Round& r) { return r.threadsReleased - r.threadsBefore; });
    fmt::print("threads after the release        {} more than before the open (target 0 {}: {}); left: {}\n",
               spread(moreThreads, 0), named(Holds::everyRun), verdict(moreThreads.values, Holds::everyRun, atMost(0)),
               runs[runs.size() / 2].threadsLeft);
    // Times in milliseconds after the dwell; a panel never drawn counts as
    // slower than any.
    const auto milliseconds = [&](std::optional<double> Round::*time) {
        return figures([time](const Round& r) { return (r.*time) ? 1000 * *(r.*time) : 1e9; });
    };
    const auto noStrip = std::count_if(runs.begin(), runs.end(), [](const Round& r) { return !r.stripShown; });
    if (noStrip > 0) {
        fmt::print(
            "the strip was not seen viewable within 10 s of the launch in {} of the runs (target: every "
            "launch: {})\n",
            noStrip, verdict(false));
    }
    const auto unseen = std::count_if(runs.begin(), runs.end(), [](const Round& r) {
        return r.stripShown && (!r.firstOpen || !r.reopenBefore || !r.reopenAfter);
    });
    if (unseen > 0) {
        // Whatever the times' median, a hover that opens nothing misses.
        const auto missed = [&](std::optional<double> Round::*time) {
            return std::count_if(runs.begin(), runs.end(),
                                 [time](const Round& r) { return r.stripShown && !(r.*time); });
        };
        fmt::print(
            "the panel was not seen drawn within 5 s of a hover in {} of the runs (first open {}, reopen before "
            "the release {}, after it {}; {} hovers found it still shown; target: drawn after every hover: {})\n",
            unseen, missed(&Round::firstOpen), missed(&Round::reopenBefore), missed(&Round::reopenAfter), stillShown,
            verdict(false));
    }
    const auto firstOpen = milliseconds(&Round::firstOpen);
    const auto reopenBefore = milliseconds(&Round::reopenBefore);
    const auto reopenAfter = milliseconds(&Round::reopenAfter);
    fmt::print("first open, drawn after the dwell {} ms\n", spread(firstOpen, 0));
    fmt::print("reopen before the release         {} ms (target at most 30 ms {}: {})\n", spread(reopenBefore, 0),
               named(Holds::median), verdict(reopenBefore.values, Holds::median, atMost(30)));
    fmt::print("reopen after the release          {} ms (target at most 150 ms {}: {})\n", spread(reopenAfter, 0),
               named(Holds::median), verdict(reopenAfter.values, Holds::median, atMost(150)));
    const bool exited = std::all_of(runs.begin(), runs.end(), [](const Round& r) { return r.exitedCleanly; });
    fmt::print("exit after SIGTERM                {}\n", exited ? "status 0 every time" : "NOT status 0 every time");
    const bool met = exited && missesPrinted() == 0;
    if (!met) {
        std::fprintf(stderr, "the panel misses its memory or opening targets\n");
    }
    return met ? 0 : 1;
}
