#pragma once

// The timing of frame animations, in whole steps of 1/12 second: per-frame
// durations turned into key times from 0 to 1, the length in steps and
// seconds, and the lowest frame rate that still shows every change on time;
// plus the whole-pixel offsets of eased slides, one per step.

#include <cstdint>
#include <vector>

namespace kestrovan {

struct FrameTiming {
    static constexpr int stepsPerSecond = 12;

    // One per frame, each at least 1.
    std::vector<std::int64_t> durations;
    // 0, then the running sum through each frame divided by `steps`; the last is 1.
    std::vector<double> keyTimes;
    // The sum of the durations, at least 1. Sums stop at the largest 64-bit
    // integer instead of overflowing.
    std::int64_t steps = 1;
    // 12 divided by the greatest common divisor of the durations.
    float frameRate = 12;

    // Durations below 1 count as 1; no durations at all as one frame of 1 step.
    explicit FrameTiming(std::vector<std::int64_t> durations);
    // `count` frames (at least 1) of `steps` steps (at least 1) each.
    FrameTiming(int count, std::int64_t steps);

    // The length in seconds.
    double duration() const { return seconds(steps); }
    // When frame `frame` (from 0) begins, in seconds; 0 for frames up to 0,
    // the whole length for frames past the last.
    double start(std::int64_t frame) const;

    static double seconds(std::int64_t steps) { return static_cast<double>(steps) / stepsPerSecond; }

    // `steps` (at least 1) offsets falling from `from` towards 0, fast at first.
    static std::vector<std::int64_t> easeOut(std::int64_t from, int steps);
    // `steps` offsets rising from 0 to `to`, slowly at first; just `to` for
    // fewer than 2 steps.
    static std::vector<std::int64_t> easeIn(std::int64_t to, int steps);

    friend bool operator==(const FrameTiming&, const FrameTiming&) = default;
};

}  // namespace kestrovan
