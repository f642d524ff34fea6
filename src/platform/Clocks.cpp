/*
 * Reads a system clock and folds its two parts into one double: 5 s and 250000000 ns give 5.25.
 */
#include "platform/Clocks.h"

#include <time.h>

namespace kestrovan {

namespace {

double secondsOf(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

double bootTimeSeconds() {
    return secondsOf(CLOCK_BOOTTIME);
}

double monotonicSeconds() {
    return secondsOf(CLOCK_MONOTONIC);
}

}  // namespace kestrovan
