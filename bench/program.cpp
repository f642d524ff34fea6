// The whole game on a private X display (Xvfb, 1920 x 1080, no window
// manager, no tray) and a private system bus whose login manager is ours, with
// a game under way in a scratch home:
// - launch to the strip's window shown (polled every 5 ms);
// - CPU share of the game and of the X server while the battle animates,
//   apart in the first seconds (2 to 12 s after launch) and in the steady
//   state (15 to 35 s), with its frames and wake-ups a second;
// - the idle rest: the player has not touched the keyboard or the pointer for
//   a minute, the screen is still on and the strip keeps its campfire, letters
//   and glow looping: frames a second (the strip window's damage events),
//   CPU share and wake-ups (context switches of all the game's threads) a
//   second;
// - the stopped rest: the player locked the screen (the login manager's Lock
//   signal for the session) and nobody sees the strip: the same figures;
// - resident memory before the panel was ever opened and after it opened once.
// Three launches (--rounds=N for another number), each figure given as the
// smallest, middle and largest of them and the middle one held to its target;
// a share is held to it as printed, to a hundredth of a per cent.
// Targets: first frame within 0.5 s, playing at most 1 % of a core in the
// first seconds and in the steady state alike, the stopped rest 0 wake-ups
// and 0 frames a second, at most 60 MB before the panel opens. The idle rest is held to its loops' pace: at most 8
// frames a second and at most 2 wake-ups for each frame (a frame costs its timer's one; the rest is the idle poll every
// 5 seconds, which sees the player come back, and preemption on a busy machine).

#include "LoginSessionStandIn.h"
#include "core/SaveStore.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Store.h"

#include <fmt/format.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts a program; `quietFd` takes its output and errors, `inFd` and `outFd`
// its input and output, each only when given.
pid_t spawn(const std::vector<std::string>& arguments, int quietFd = -1, int inFd = -1, int outFd = -1) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quietFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, quietFd, 1);
        posix_spawn_file_actions_adddup2(&actions, quietFd, 2);
    }
    if (inFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    }
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
            text.append(buffer, read);
        }
        ::pclose(pipe);
    }
    return text;
}

// Seconds of CPU the process has used (user and system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stoull(field);
        } else if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A line's number from /proc/<pid>[/task/<tid>]/status.
long long statusValue(const fs::path& status, const std::string& key) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stoll(line.substr(key.size()));
        }
    }
    return 0;
}

long long contextSwitches(pid_t pid) {
    long long total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        total += statusValue(task.path() / "status", "voluntary_ctxt_switches:") +
                 statusValue(task.path() / "status", "nonvoluntary_ctxt_switches:");
    }
    return total;
}

// The load average of the last minute.
double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

double rssMegabytes(pid_t pid) {
    return static_cast<double>(statusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS:")) / 1024.0;
}

void saveAStartedGame(const fs::path& folder) {
    auto now = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    auto store = std::make_shared<kestrovan::Store>(kestrovan::SaveStore(folder));
    kestrovan::GameController game(store, std::make_shared<kestrovan::SystemMonotonicClock>(), now, store->load(now()));
    game.startNewGame(kestrovan::HeroClass::mage);
    game.saveNow();
}

// Reads one line from `fd` (without its newline).
std::string readLine(int fd) {
    std::string line;
    for (char c = 0; ::read(fd, &c, 1) == 1 && c != '\n';) {
        line += c;
    }
    return line;
}

// Counts the pictures put into one window: the X server's damage reports,
// each taken back at once so the next drawing reports again.
class FrameCounter {
public:
    explicit FrameCounter(std::uint32_t window) : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            return;
        }
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        firstEvent_ = damage->first_event;
        damage_ = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection_);
        works_ = window != 0;
    }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    ~FrameCounter() { xcb_disconnect(connection_); }

    bool works() const { return works_; }

    // Waits `seconds`, counting the frames drawn meanwhile.
    long long count(double seconds) {
        if (works_) {
            // What was drawn before now does not count: a round trip brings
            // every report sent so far, and the damage is taken back.
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::free(event);
            }
            xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
        }
        long long frames = 0;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            if (!works_) {
                std::this_thread::sleep_for(end - now);
                break;
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
            ::poll(&fd, 1, static_cast<int>(left));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == firstEvent_ + XCB_DAMAGE_NOTIFY) {
                    ++frames;
                    xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
                }
                std::free(event);
            }
            xcb_flush(connection_);
        }
        return frames;
    }

private:
    xcb_connection_t* connection_;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t firstEvent_ = 0;
    bool works_ = false;
};

struct Share {
    double game = 0;
    double server = 0;
    double wakeups = 0;
    double frames = 0;
};

// What one launch of the game measured.
struct Run {
    double firstFrame = -1;  // seconds from launch to the strip shown, or -1
    Share first;             // playing, 2 to 12 s after launch
    Share steady;            // playing, 15 to 35 s after launch
    Share idle;
    Share stopped;
    double rssBefore = 0;
    double rssAfter = 0;
    bool framesWork = false;
    bool locked = false;
    bool exitedCleanly = false;
};

Share measure(pid_t game, pid_t server, double seconds, FrameCounter& frames) {
    const double game0 = cpuSeconds(game);
    const double server0 = cpuSeconds(server);
    const long long switches0 = contextSwitches(game);
    const long long drawn = frames.count(seconds);
    return {(cpuSeconds(game) - game0) / seconds, (cpuSeconds(server) - server0) / seconds,
            static_cast<double>(contextSwitches(game) - switches0) / seconds, static_cast<double>(drawn) / seconds};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--login-session") {
        return kestrovan::bench::runLoginSession(argc, argv);
    }
    // --rounds=N: launches of the game measured, 3 unless given.
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view flag = "--rounds=";
        if (std::string_view(argv[i]).starts_with(flag)) {
            rounds = std::max(1, std::atoi(argv[i] + flag.size()));
        }
    }
    const double loadBefore = loadAverage();
    if (output("command -v Xvfb").empty() || output("command -v xdotool").empty()) {
        std::puts("program: Xvfb or xdotool is not installed; nothing measured");
        return 0;
    }
    if (output("command -v dbus-daemon").empty()) {
        std::puts("program: dbus-daemon is not installed; nothing measured");
        return 0;
    }
    char pattern[] = "/tmp/kestrovan-bench-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    const int quiet = ::open("/dev/null", O_WRONLY);

    int fds[2];
    if (::pipe(fds) != 0) {
        return 1;
    }
    const pid_t server = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
        quiet);
    ::close(fds[1]);
    const std::string display = readLine(fds[0]);
    ::close(fds[0]);
    if (server <= 0 || display.empty()) {
        std::puts("program: Xvfb did not start");
        return 1;
    }
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    fs::create_directory(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    saveAStartedGame(home / ".local" / "share" / "Kestrovan");

    // The system bus the game listens on for sleep and locks, with our login manager on it.
    if (::pipe(fds) != 0) {
        return 1;
    }
    const pid_t bus = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + (home / "runtime" / "system_bus").string(),
                             "--print-address=" + std::to_string(fds[1])},
                            quiet);
    ::close(fds[1]);
    const std::string busAddress = readLine(fds[0]);
    ::close(fds[0]);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.c_str(), 1);
    int toLogin[2];
    int fromLogin[2];
    if (::pipe(toLogin) != 0 || ::pipe(fromLogin) != 0) {
        return 1;
    }
    const pid_t login = spawn({"/proc/self/exe", "--login-session"}, -1, toLogin[0], fromLogin[1]);
    ::close(toLogin[0]);
    ::close(fromLogin[1]);
    const bool loginReady = bus > 0 && !busAddress.empty() && readLine(fromLogin[0]) == "ready";
    ::close(fromLogin[0]);
    auto tellLogin = [&](const char* line) {
        const std::string text = std::string(line) + "\n";
        return ::write(toLogin[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };

    // One launch of the game, measured through to its exit.
    const auto runOnce = [&](auto& tell, bool loginWorks) {
        Run run;
        const auto launched = Clock::now();
        const pid_t game = spawn({KESTROVAN_GAME_PROGRAM}, quiet);
        std::string windows;
        while (Clock::now() - launched < std::chrono::seconds(10)) {
            windows = output("xwininfo -root -children 2>/dev/null");
            if (windows.find("220x35+850+6") != std::string::npos) {
                run.firstFrame = std::chrono::duration<double>(Clock::now() - launched).count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The strip's window: the id that opens its line in xwininfo's list.
        std::uint32_t strip = 0;
        if (const auto at = windows.find("220x35+850+6"); at != std::string::npos) {
            const auto begin = windows.rfind('\n', at) + 1;
            strip = static_cast<std::uint32_t>(std::strtoul(windows.c_str() + begin, nullptr, 16));
        }
        FrameCounter frames(strip);
        run.framesWork = frames.works();
        const auto sleepUntil = [&](double secondsAfterLaunch) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - launched).count();
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, secondsAfterLaunch - elapsed)));
        };

        // Playing: the first seconds, then the steady state.
        sleepUntil(2);
        run.first = measure(game, server, 10, frames);
        sleepUntil(15);
        run.steady = measure(game, server, 20, frames);
        run.rssBefore = rssMegabytes(game);
        // The user is away after a minute without input; give the activity poll its round.
        sleepUntil(72);
        run.idle = measure(game, server, 10, frames);

        // The screen locks; the status item's delay (1.5 s) runs out before the count starts.
        run.locked = loginWorks && tell("lock");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        run.stopped = measure(game, server, 10, frames);
        tell("unlock");

        output("xdotool mousemove 960 20");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        output("xdotool mousemove 100 900");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        run.rssAfter = rssMegabytes(game);

        ::kill(game, SIGTERM);
        int status = 0;
        ::waitpid(game, &status, 0);
        run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // The pointer goes back where the next launch finds it.
        output("xdotool mousemove 100 900");
        return run;
    };
    std::vector<Run> runs;
    for (int round = 0; round < rounds; ++round) {
        runs.push_back(runOnce(tellLogin, loginReady));
    }
    ::close(toLogin[1]);
    for (const pid_t helper : {login, bus, server}) {
        if (helper > 0) {
            ::kill(helper, SIGTERM);
            ::waitpid(helper, nullptr, 0);
        }
    }
    fs::remove_all(home);

    // Every figure as the smallest, the middle and the largest of the runs;
    // the goals are held to the middle one, as printed.
    const auto figures = [&](auto of) {
        std::vector<double> values;
        for (const Run& run : runs) {
            values.push_back(of(run));
        }
        std::sort(values.begin(), values.end());
        return values;
    };
    const auto middle = [](const std::vector<double>& values) { return values[values.size() / 2]; };
    const auto spread = [](const std::vector<double>& values, int decimals) {
        return fmt::format("{:.{}f} / {:.{}f} / {:.{}f}", values.front(), decimals, values[values.size() / 2], decimals,
                           values.back(), decimals);
    };
    // A share is held to its goal as it is printed, in hundredths of a per cent.
    const auto hundredths = [](double percent) { return std::round(percent * 100); };
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    const bool framesWork = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.framesWork; });
    const bool locked = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.locked; });
    fmt::print("{} runs, each figure min / median / max; load average {:.2f} before, {:.2f} after\n", runs.size(),
               loadBefore, loadAverage());
    const auto launch = figures([](const Run& run) { return run.firstFrame; });
    fmt::print("launch to strip shown       {} s      (target 0.5 s: {})\n", spread(launch, 3),
               verdict(launch.front() >= 0 && middle(launch) <= 0.5));
    // Playing: the first seconds after launch and the steady state later on.
    const auto playing = [&](const char* name, Share Run::*stretch) {
        const auto both = figures([&](const Run& run) { return 100 * ((run.*stretch).game + (run.*stretch).server); });
        fmt::print("playing {:<20} {} % of a core, game + X  (target at most 1 %: {})\n", name, spread(both, 2),
                   verdict(hundredths(middle(both)) <= 100));
        fmt::print("  of it the game            {} %\n",
                   spread(figures([&](const Run& run) { return 100 * (run.*stretch).game; }), 2));
        fmt::print("  frames                    {} /s\n",
                   spread(figures([&](const Run& run) { return (run.*stretch).frames; }), 1));
        fmt::print("  wake-ups                  {} /s\n",
                   spread(figures([&](const Run& run) { return (run.*stretch).wakeups; }), 1));
    };
    playing("2-12 s after launch", &Run::first);
    playing("15-35 s after launch", &Run::steady);
    if (!framesWork) {
        std::puts("frames: the strip's window was not found or the X server has no damage extension");
    }
    const auto idleFrames = figures([](const Run& run) { return run.idle.frames; });
    fmt::print("idle rest frames            {} /s     (target at most 8: {})\n", spread(idleFrames, 1),
               verdict(framesWork && middle(idleFrames) <= 8));
    const auto idleWakeups = figures([](const Run& run) { return run.idle.wakeups / std::max(run.idle.frames, 1e-9); });
    fmt::print("idle rest wake-ups a frame  {}        (target at most 2: {})\n", spread(idleWakeups, 2),
               verdict(middle(idleWakeups) <= 2));
    fmt::print("idle rest CPU, game + X     {} %\n",
               spread(figures([](const Run& run) { return 100 * (run.idle.game + run.idle.server); }), 2));
    if (!locked) {
        std::puts("stopped rest: the private login manager did not start; the screen was not locked");
    }
    const auto lockedFrames = figures([](const Run& run) { return run.stopped.frames; });
    fmt::print("locked rest frames          {} /s     (target 0: {})\n", spread(lockedFrames, 1),
               verdict(locked && framesWork && lockedFrames.back() == 0));
    const auto lockedWakeups = figures([](const Run& run) { return run.stopped.wakeups; });
    fmt::print("locked rest wake-ups        {} /s     (target 0: {})\n", spread(lockedWakeups, 1),
               verdict(locked && lockedWakeups.back() == 0));
    fmt::print("locked rest CPU, game + X   {} %\n",
               spread(figures([](const Run& run) { return 100 * (run.stopped.game + run.stopped.server); }), 2));
    const auto before = figures([](const Run& run) { return run.rssBefore; });
    fmt::print("RSS before the panel opens  {} MB     (target 60 MB: {})\n", spread(before, 1),
               verdict(middle(before) <= 60));
    fmt::print("RSS after it opened once    {} MB\n", spread(figures([](const Run& run) { return run.rssAfter; }), 1));
    const bool exited = std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.exitedCleanly; });
    fmt::print("exit after SIGTERM          {}\n", exited ? "status 0 every time" : "NOT status 0 every time");
    return exited ? 0 : 1;
}
