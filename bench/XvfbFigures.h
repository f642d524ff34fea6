#pragma once

// What the benchmarks that need a real X server share: running themselves
// under xvfb-run, finding that X server, and the CPU time and resident
// memory of a process.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovan::bench {

// Without a display, runs this program again under xvfb-run and gives its
// exit status (0 with a note when xvfb-run is missing); none with a display.
inline std::optional<int> runUnderXvfb(char** argv, const char* name) {
    if (std::getenv("DISPLAY")) {
        return std::nullopt;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        std::printf("%s: skipped, xvfb-run is not installed\n", name);
        return 0;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"),
                            const_cast<char*>("-a"),
                            const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1920x1080x24 -nolisten tcp"),
                            argv[0],
                            nullptr};
    ::execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
}

// Clock ticks of user and system time of a process.
inline long cpuTicks(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12) {
            utime = std::stol(field);
        } else if (i == 13) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

inline double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

// The X server of our display: the Xvfb that xvfb-run (our parent) started.
inline std::string xServerPid() {
    const std::string parent = std::to_string(::getppid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(Xvfb)") == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        if (ppid == parent) {
            return entry.path().filename().string();
        }
    }
    return {};
}

}  // namespace kestrovan::bench
