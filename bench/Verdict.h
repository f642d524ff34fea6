#pragma once

// A goal's verdict as the benchmarks print it. Every miss printed is counted,
// so that a benchmark that printed one can fail, and ./bench.sh with it.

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

}  // namespace kestrovan::bench
