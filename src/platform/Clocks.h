#pragma once

// The two system clocks that measure intervals: one that keeps counting while
// the computer sleeps and one that stops.

namespace kestrovan {

// Seconds on CLOCK_BOOTTIME: monotonic, and counts the time asleep.
double bootTimeSeconds();

// Seconds on CLOCK_MONOTONIC: monotonic, stands still while asleep.
double monotonicSeconds();

}  // namespace kestrovan
