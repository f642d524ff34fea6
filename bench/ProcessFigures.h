#pragma once

// What the benchmarks that start programs share: starting one, reading its
// figures from /proc (CPU seconds, context switches, sizes), the load, a
// saved game under way, a line of its output, the options every such
// benchmark takes, and the figures of some launches as the smallest, middle
// and largest, each with its verdict.

#include "TranscriptCorpus.h"
#include "Verdict.h"
#include "core/SaveStore.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Store.h"

#include <fmt/format.h>

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace kestrovan::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --rounds=N: how many launches of the game to measure, instead of the
// benchmark's own number (3 unless it names another); --program=PATH:
// another build of the game to measure than the one built beside the benchmark.
struct RunOptions {
    int rounds = 3;
    std::string program;

    static RunOptions of(int argc, char** argv, std::string program, int rounds = 3) {
        RunOptions options{rounds, std::move(program)};
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument(argv[i]);
            if (argument.starts_with("--rounds=")) {
                options.rounds = std::max(1, std::atoi(argv[i] + std::string_view("--rounds=").size()));
            } else if (argument.starts_with("--program=")) {
                options.program = std::string(argument.substr(std::string_view("--program=").size()));
            }
        }
        return options;
    }
};

// Starts a program; `quietFd` takes its output and errors, `inFd` and `outFd`
// its input and output, each only when given.
inline pid_t spawn(const std::vector<std::string>& arguments, int quietFd = -1, int inFd = -1, int outFd = -1) {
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

inline std::string output(const std::string& command) {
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
inline double cpuSeconds(pid_t pid) {
    // The process's own clock counts every thread's time, ended threads' too,
    // to the nanosecond; /proc's clock ticks (a hundredth of a second) would
    // cut a ten-second share to tenths of a per cent.
    clockid_t clock = 0;
    timespec used{};
    if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &used) == 0) {
        return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    }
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
inline long long statusValue(const fs::path& status, const std::string& key) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stoll(line.substr(key.size()));
        }
    }
    return 0;
}

// Wake-ups (voluntary context switches: the thread slept and was woken) of
// each of the process's threads, by the thread's name (the first thread is
// "main"), and its preemptions (involuntary ones, which a busy machine adds).
struct Switches {
    std::map<std::string, long long> wakeups;
    long long preempted = 0;

    long long total() const {
        long long sum = preempted;
        for (const auto& [name, count] : wakeups) {
            sum += count;
        }
        return sum;
    }
};

inline Switches switchesByThread(pid_t pid) {
    Switches switches;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (task.path().filename() == std::to_string(pid)) {
            name = "main";
        }
        switches.wakeups[name] += statusValue(task.path() / "status", "voluntary_ctxt_switches:");
        switches.preempted += statusValue(task.path() / "status", "nonvoluntary_ctxt_switches:");
    }
    return switches;
}

inline double rssMegabytes(pid_t pid) {
    return static_cast<double>(statusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS:")) / 1024.0;
}

inline void saveAStartedGame(const fs::path& folder) {
    auto now = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    auto store = std::make_shared<Store>(SaveStore(folder));
    GameController game(store, std::make_shared<SystemMonotonicClock>(), now, store->load(now()));
    game.startNewGame(HeroClass::mage);
    game.saveNow();
}

// Reads one line from `fd` (without its newline).
inline std::string readLine(int fd) {
    std::string line;
    for (char c = 0; ::read(fd, &c, 1) == 1 && c != '\n';) {
        line += c;
    }
    return line;
}

// Every figure of some launches as the smallest, the middle and the largest.
struct Spread {
    std::vector<double> values;  // sorted

    template <class Run, class Of>
    static Spread of(const std::vector<Run>& runs, Of figure) {
        Spread spread;
        for (const Run& run : runs) {
            spread.values.push_back(figure(run));
        }
        std::sort(spread.values.begin(), spread.values.end());
        return spread;
    }
    double middle() const { return values.empty() ? 0 : values[values.size() / 2]; }
    std::string text(int decimals) const {
        if (values.empty()) {
            return "-";
        }
        return fmt::format("{:.{}f} / {:.{}f} / {:.{}f}", values.front(), decimals, middle(), decimals, values.back(),
                           decimals);
    }
};

}  // namespace kestrovan::bench
