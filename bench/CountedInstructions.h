#pragma once

// Instructions counted by callgrind in programs it runs, over a stretch of
// their run. A counted program runs under valgrind from its start; its count
// is set to zero when the stretch begins and written out when it ends
// (callgrind_control), so the figure is what the program executed in between:
// the same for the same work on any processor and under any load, where its
// processor time grows with what else the machine runs.

#include "ProcessFigures.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kestrovan::bench {

// The instruction budget of drawing frames and putting them to the X server:
// at most this many instructions a second, counted as here in the programs'
// own code. It is a budget for the code, not a share of a core: it was set
// where the game played at 6.3 M a second, game and X server, which on the
// machine it was set on took 0.58 % of a core; what the same instructions
// take of a core changes with the processor, the X server and the load, by
// twice and more from one machine to another, while the count does not.
inline constexpr double frameInstructionBudget = 10e6;

class CountedInstructions {
public:
    // The counts go to files in a scratch folder of their own, removed with it.
    CountedInstructions() {
        char pattern[] = "/tmp/kestrovan-counts-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            folder_ = pattern;
        }
    }
    CountedInstructions(const CountedInstructions&) = delete;
    CountedInstructions& operator=(const CountedInstructions&) = delete;
    ~CountedInstructions() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static bool available() {
        return !output("command -v valgrind").empty() && !output("command -v callgrind_control").empty();
    }

    // `command` run under callgrind, its counts written to this folder.
    std::vector<std::string> command(std::vector<std::string> program) const {
        std::vector<std::string> counted{"valgrind", "--tool=callgrind",
                                         "--callgrind-out-file=" + (folder_ / "%p").string()};
        counted.insert(counted.end(), program.begin(), program.end());
        return counted;
    }

    // Starts a stretch: the count of `pid` back to zero.
    static bool zero(pid_t pid) { return control("-z", pid); }

    // Ends a stretch: the instructions `pid` executed since it was last set
    // to zero, or nothing when they could not be read.
    std::optional<long long> take(pid_t pid) const {
        if (!control("-d", pid)) {
            return std::nullopt;
        }
        // Each dump is a file of its own, <pid>.1, <pid>.2 ...: the newest holds this stretch.
        const std::string prefix = std::to_string(pid) + ".";
        return total(newest(prefix));
    }

    // Each of `pids`' instructions a second over the stretch that `during`
    // takes (it waits, and counts what else it needs meanwhile), or -1 where
    // a count could not be read.
    template <class During>
    std::vector<double> perSecond(const std::vector<pid_t>& pids, During during) const {
        // Setting a count to zero or taking it is a request each program
        // answers in its own time: its stretch runs from the middle of the
        // one to the middle of the other.
        const auto middle = [](Clock::time_point before) { return before + (Clock::now() - before) / 2; };
        std::vector<std::optional<Clock::time_point>> from;
        for (const pid_t pid : pids) {
            const auto before = Clock::now();
            from.push_back(zero(pid) ? std::optional(middle(before)) : std::nullopt);
        }
        during();
        std::vector<double> rates;
        for (std::size_t at = 0; at < pids.size(); ++at) {
            const auto before = Clock::now();
            const std::optional<long long> count = take(pids[at]);
            const double seconds = std::chrono::duration<double>(middle(before) - from[at].value_or(before)).count();
            rates.push_back(from[at] && count && seconds > 0 ? static_cast<double>(*count) / seconds : -1);
        }
        return rates;
    }

private:
    // callgrind_control asks the program through valgrind's gdb server; it
    // answers "OK" once done.
    static bool control(const char* what, pid_t pid) {
        return output(fmt::format("callgrind_control {} {} 2>&1", what, pid)).find("OK") != std::string::npos;
    }

    // The file of the folder named `prefix` and the highest number.
    std::filesystem::path newest(const std::string& prefix) const {
        std::filesystem::path newest;
        long dumps = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) {
                const long number = std::atol(name.c_str() + prefix.size());
                if (number > dumps) {
                    dumps = number;
                    newest = entry.path();
                }
            }
        }
        return newest;
    }

    // The instructions a dump counted.
    static std::optional<long long> total(const std::filesystem::path& dump) {
        std::ifstream in(dump);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("totals:")) {
                return std::atoll(line.c_str() + 7);
            }
        }
        return std::nullopt;
    }

    std::filesystem::path folder_;
};

}  // namespace kestrovan::bench
