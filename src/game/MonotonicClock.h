#pragma once

// A monotonic time source that keeps counting while the computer sleeps.
// The game clock turns its time into ticks and the game controller measures
// rest spans with it.

#include <chrono>
#include <cmath>
#include <cstdint>

namespace kestrovan {

struct MonotonicTime {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicTime>;
    static constexpr bool is_steady = true;
};
using MonotonicInstant = MonotonicTime::time_point;

// Whole seconds of a duration, the fraction truncated (towards zero).
inline std::int64_t wholeSeconds(MonotonicTime::duration span) {
    return std::chrono::duration_cast<std::chrono::seconds>(span).count();
}
// Seconds with their fraction.
inline double seconds(MonotonicTime::duration span) {
    return std::chrono::duration<double>(span).count();
}
// The duration of `s` seconds, rounded to the nearest nanosecond.
inline MonotonicTime::duration durationOf(double s) {
    return MonotonicTime::duration(static_cast<std::int64_t>(std::llround(s * 1e9)));
}

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual MonotonicInstant now() const = 0;
};

// CLOCK_BOOTTIME: it goes on counting through suspend.
class SystemMonotonicClock final : public MonotonicClock {
public:
    MonotonicInstant now() const override;
};

// A clock that moves only when told.
class ManualMonotonicClock final : public MonotonicClock {
public:
    MonotonicInstant now() const override { return now_; }
    void advance(double s) { now_ += durationOf(s); }
    void set(MonotonicInstant instant) { now_ = instant; }

private:
    MonotonicInstant now_{std::chrono::hours(1)};
};

}  // namespace kestrovan
