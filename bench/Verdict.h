#pragma once

// A goal's verdict as the benchmarks print it. Every miss printed is counted,
// so that a benchmark that printed one can fail, and ./bench.sh with it.

#include <algorithm>
#include <vector>

namespace kestrovan::bench {

inline int& missesPrinted() {
    static int count = 0;
    return count;
}

// "met" or "MISSED", counting the miss.
inline const char* verdict(bool met) {
    if (!met) {
        ++missesPrinted();
    }
    return met ? "met" : "MISSED";
}

// Which runs of a figure measured several times a goal binds: their median,
// for a time the machine's other work can stretch in any one run, or every
// run, for what no run may show (memory kept, a thread left, a frame drawn
// for nothing).
enum class Holds { median, everyRun };

// How a goal's line names that: "by the median" or "in every run".
inline const char* named(Holds holds) {
    return holds == Holds::median ? "by the median" : "in every run";
}

// The verdict on the runs' sorted `figures`, each judged by `meets`; no
// figure at all misses.
template <class Meets>
const char* verdict(const std::vector<double>& figures, Holds holds, Meets meets) {
    if (figures.empty()) {
        return verdict(false);
    }
    if (holds == Holds::median) {
        return verdict(meets(figures[figures.size() / 2]));
    }
    return verdict(std::all_of(figures.begin(), figures.end(), meets));
}

}  // namespace kestrovan::bench
