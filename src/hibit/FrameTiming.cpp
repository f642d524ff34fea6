/*
 * Turns step counts into key times, start times, a frame rate and slide offsets. The list
 * constructor does the derivation and the count constructor delegates to it, so both raise low
 * input alike. The derived fields are computed once; changing the durations afterwards does not
 * update them.
 */
#include "hibit/FrameTiming.h"

#include "base/Saturating.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrovan {

namespace {

// Nearest whole number, halves to the even neighbour, held in 64 bits.
std::int64_t roundHalfEven(double value) {
    double rounded = std::round(value);
    // std::round sends halves away from zero; halving first finds the even neighbour: 2.5 becomes
    // 2 * round(1.25) = 2, and 3.5 becomes 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        rounded = 2 * std::round(value / 2);
    }
    return saturatingToInt64(rounded);
}

}  // namespace

FrameTiming::FrameTiming(std::vector<std::int64_t> frames) : durations(std::move(frames)) {
    if (durations.empty()) {
        durations.push_back(1);
    }
    std::int64_t divisor = 0;
    std::int64_t total = 0;
    for (std::int64_t& d : durations) {
        d = std::max<std::int64_t>(d, 1);
        total = saturatingAdd(total, d);
        // gcd(0, d) is d, so starting from 0 works. Durations 2, 4, 6 give total 12, divisor 2,
        // key times 0, 1/6, 1/2, 1 and a rate of 6.
        divisor = std::gcd(divisor, d);
    }
    steps = total;
    keyTimes.reserve(durations.size() + 1);
    keyTimes.push_back(0);
    std::int64_t running = 0;
    for (const std::int64_t d : durations) {
        running = saturatingAdd(running, d);
        keyTimes.push_back(static_cast<double>(running) / static_cast<double>(steps));
    }
    frameRate = 12.0f / static_cast<float>(divisor);
}

FrameTiming::FrameTiming(int count, std::int64_t steps)
    : FrameTiming(std::vector<std::int64_t>(static_cast<std::size_t>(std::max(count, 1)), steps)) {}

double FrameTiming::start(std::int64_t frame) const {
    if (frame <= 0) {
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(std::min<std::int64_t>(frame, static_cast<std::int64_t>(durations.size())));
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = saturatingAdd(sum, durations[i]);
    }
    return static_cast<double>(sum) / 12.0;
}

std::vector<std::int64_t> FrameTiming::easeOut(std::int64_t from, int steps) {
    const int n = std::max(steps, 1);
    std::vector<std::int64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // x falls from 1 to 1/n and does not reach 0. From 8 in 4 steps gives 8, 4, 2, 0, with 4.5
        // and 0.5 rounded to even.
        const double x = 1 - static_cast<double>(i) / n;
        offsets.push_back(roundHalfEven(x * (x * static_cast<double>(from))));
    }
    offsets.front() = from;  // exact even where a double cannot hold it
    return offsets;
}

std::vector<std::int64_t> FrameTiming::easeIn(std::int64_t to, int steps) {
    if (steps < 2) {
        return {to};
    }
    // Dividing by steps - 1 lets the last step reach t = 1: to 8 in 5 steps gives 0, 0, 2, 4, 8.
    const int d = steps - 1;
    std::vector<std::int64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        const double t = static_cast<double>(i) / d;
        offsets.push_back(roundHalfEven(t * (t * static_cast<double>(to))));
    }
    offsets.back() = to;  // exact even where a double cannot hold it
    return offsets;
}

}  // namespace kestrovan
