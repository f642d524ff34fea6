// The whole game on a private X display (Xvfb, 1920 x 1080, no window
// manager, no tray) and a private system bus whose login manager is ours, with
// a game under way in a scratch home:
// - launch to the strip's window shown (polled every 5 ms);
// - CPU share of the game and of the X server while the battle animates;
// - the idle rest: the player has not touched the keyboard or the pointer for
//   a minute, the screen is still on and the strip keeps its campfire, letters
//   and glow looping: frames a second (the strip window's damage events),
//   CPU share and wake-ups (context switches of all the game's threads) a
//   second;
// - the stopped rest: the player locked the screen (the login manager's Lock
//   signal for the session) and nobody sees the strip: the same figures;
// - resident memory before the panel was ever opened and after it opened once.
// Targets: first frame within 0.5 s, animating at most 1 % of a core, the
// stopped rest 0 wake-ups and 0 frames a second, at most 60 MB before the
// panel opens. The idle rest is held to its loops' pace: at most 8 frames a
// second and at most 2 wake-ups for each frame (a frame costs its timer's one;
// the rest is the idle poll every 5 seconds, which sees the player come back,
// and preemption on a busy machine).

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

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    double game;
    double server;
    double wakeups;
    double frames;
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

    const auto launched = Clock::now();
    const pid_t game = spawn({KESTROVAN_GAME_PROGRAM}, quiet);
    double firstFrame = -1;
    std::string windows;
    while (Clock::now() - launched < std::chrono::seconds(10)) {
        windows = output("xwininfo -root -children 2>/dev/null");
        if (windows.find("220x35+850+6") != std::string::npos) {
            firstFrame = std::chrono::duration<double>(Clock::now() - launched).count();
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

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Share animating = measure(game, server, 10, frames);
    const double rssBefore = rssMegabytes(game);
    // The user is away after a minute without input; give the activity poll its round.
    const double elapsed = std::chrono::duration<double>(Clock::now() - launched).count();
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, 72 - elapsed)));
    const Share idle = measure(game, server, 10, frames);

    // The screen locks; the status item's delay (1.5 s) runs out before the count starts.
    const bool locked = loginReady && tellLogin("lock");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const Share stopped = measure(game, server, 10, frames);
    tellLogin("unlock");

    output("xdotool mousemove 960 20");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    output("xdotool mousemove 100 900");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double rssAfter = rssMegabytes(game);

    ::kill(game, SIGTERM);
    int status = 0;
    ::waitpid(game, &status, 0);
    ::close(toLogin[1]);
    for (const pid_t helper : {login, bus, server}) {
        if (helper > 0) {
            ::kill(helper, SIGTERM);
            ::waitpid(helper, nullptr, 0);
        }
    }
    fs::remove_all(home);

    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    fmt::print("launch to strip shown       {:7.3f} s      (target 0.5 s: {})\n", firstFrame,
               verdict(firstFrame >= 0 && firstFrame <= 0.5));
    fmt::print("animating CPU, game         {:7.2f} %      (game + X target 1 %: {})\n", animating.game * 100,
               verdict((animating.game + animating.server) <= 0.01));
    fmt::print("animating CPU, X server     {:7.2f} %\n", animating.server * 100);
    fmt::print("animating frames            {:7.1f} /s\n", animating.frames);
    if (!frames.works()) {
        std::puts("frames: the strip's window was not found or the X server has no damage extension");
    }
    fmt::print("idle rest frames            {:7.1f} /s     (target at most 8: {})\n", idle.frames,
               verdict(frames.works() && idle.frames <= 8));
    fmt::print("idle rest wake-ups          {:7.1f} /s     (target at most 2 a frame: {})\n", idle.wakeups,
               verdict(idle.wakeups <= 2 * idle.frames));
    fmt::print("idle rest CPU, game + X     {:7.2f} %\n", (idle.game + idle.server) * 100);
    if (!locked) {
        std::puts("stopped rest: the private login manager did not start; the screen was not locked");
    }
    fmt::print("locked rest frames          {:7.1f} /s     (target 0: {})\n", stopped.frames,
               verdict(locked && frames.works() && stopped.frames == 0));
    fmt::print("locked rest wake-ups        {:7.1f} /s     (target 0: {})\n", stopped.wakeups,
               verdict(locked && stopped.wakeups == 0));
    fmt::print("locked rest CPU, game + X   {:7.2f} %\n", (stopped.game + stopped.server) * 100);
    fmt::print("RSS before the panel opens  {:7.1f} MB     (target 60 MB: {})\n", rssBefore, verdict(rssBefore <= 60));
    fmt::print("RSS after it opened once    {:7.1f} MB\n", rssAfter);
    fmt::print("exit after SIGTERM          {}\n",
               WIFEXITED(status) ? fmt::format("status {}", WEXITSTATUS(status)) : std::string("by a signal"));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
