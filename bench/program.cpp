// The whole game on a private X display (Xvfb, 1920 x 1080, no window
// manager, no tray), with a game under way in a scratch home:
// - launch to the strip's window shown (polled every 5 ms);
// - CPU share of the game and of the X server while the battle animates;
// - CPU share and wake-ups (context switches of all the game's threads) a
//   second once the user counts as away (no input for a minute) and it rests;
// - resident memory before the panel was ever opened and after it opened once.
// Targets: first frame within 0.5 s, animating at most 1 % of a core, resting
// 0 wake-ups a second, at most 60 MB before the panel opens.

#include "core/SaveStore.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Store.h"

#include <fmt/format.h>

#include <fcntl.h>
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

pid_t spawn(const std::vector<std::string>& arguments, int quietFd = -1) {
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

struct Share {
    double game;
    double server;
    double wakeups;
};

Share measure(pid_t game, pid_t server, double seconds) {
    const double game0 = cpuSeconds(game);
    const double server0 = cpuSeconds(server);
    const long long switches0 = contextSwitches(game);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return {(cpuSeconds(game) - game0) / seconds, (cpuSeconds(server) - server0) / seconds,
            static_cast<double>(contextSwitches(game) - switches0) / seconds};
}

}  // namespace

int main() {
    if (output("command -v Xvfb").empty() || output("command -v xdotool").empty()) {
        std::puts("program: Xvfb or xdotool is not installed; nothing measured");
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
    std::string display;
    for (char c = 0; ::read(fds[0], &c, 1) == 1 && c != '\n';) {
        display += c;
    }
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

    const auto launched = Clock::now();
    const pid_t game = spawn({KESTROVAN_GAME_PROGRAM}, quiet);
    double firstFrame = -1;
    while (Clock::now() - launched < std::chrono::seconds(10)) {
        if (output("xwininfo -root -children 2>/dev/null").find("220x35+850+6") != std::string::npos) {
            firstFrame = std::chrono::duration<double>(Clock::now() - launched).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Share animating = measure(game, server, 10);
    const double rssBefore = rssMegabytes(game);
    // The user is away after a minute without input; give the activity poll its round.
    const double elapsed = std::chrono::duration<double>(Clock::now() - launched).count();
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, 72 - elapsed)));
    const Share resting = measure(game, server, 10);

    output("xdotool mousemove 960 20");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    output("xdotool mousemove 100 900");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double rssAfter = rssMegabytes(game);

    ::kill(game, SIGTERM);
    int status = 0;
    ::waitpid(game, &status, 0);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    fs::remove_all(home);

    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    fmt::print("launch to strip shown       {:7.3f} s      (target 0.5 s: {})\n", firstFrame,
               verdict(firstFrame >= 0 && firstFrame <= 0.5));
    fmt::print("animating CPU, game         {:7.2f} %      (game + X target 1 %: {})\n", animating.game * 100,
               verdict((animating.game + animating.server) <= 0.01));
    fmt::print("animating CPU, X server     {:7.2f} %\n", animating.server * 100);
    fmt::print("resting CPU, game + X       {:7.2f} %\n", (resting.game + resting.server) * 100);
    fmt::print("resting wake-ups            {:7.1f} /s     (target 0: {})\n", resting.wakeups,
               verdict(resting.wakeups == 0));
    fmt::print("RSS before the panel opens  {:7.1f} MB     (target 60 MB: {})\n", rssBefore, verdict(rssBefore <= 60));
    fmt::print("RSS after it opened once    {:7.1f} MB\n", rssAfter);
    fmt::print("exit after SIGTERM          {}\n",
               WIFEXITED(status) ? fmt::format("status {}", WEXITSTATUS(status)) : std::string("by a signal"));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
