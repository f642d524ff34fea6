#pragma once

// Counts how often the threads of this process went to sleep of their own
// accord (voluntary context switches): every wake-up from a timer, a poll or a
// condition variable costs one.

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace kestrovan::testing {

// Voluntary context switches so far, by thread id.
inline std::map<long, long> voluntarySwitches() {
    std::map<long, long> counts;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                counts[std::stol(task.path().filename().string())] = std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return counts;
}

// Switches between two counts, by thread; threads started in between count
// from zero.
inline std::map<long, long> switchesBetween(const std::map<long, long>& before, const std::map<long, long>& after) {
    std::map<long, long> difference;
    for (const auto& [thread, count] : after) {
        const auto earlier = before.find(thread);
        difference[thread] = count - (earlier == before.end() ? 0 : earlier->second);
    }
    return difference;
}

// Whether the thread of this process with the id `thread` sleeps now,
// waiting for something to wake it.
inline bool asleep(long thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in parentheses and may hold any byte.
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

inline long currentThreadID() {
    return static_cast<long>(::syscall(SYS_gettid));
}

}  // namespace kestrovan::testing
