/*
 * Reads monotonic time from CLOCK_BOOTTIME, which on Linux also counts the time the machine is
 * suspended.
 */
#include "game/MonotonicClock.h"

#include <time.h>

namespace kestrovan {

MonotonicInstant SystemMonotonicClock::now() const {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return MonotonicInstant(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace kestrovan
