#pragma once

// How long a test waits for what it means before it gives up. A wait ends as
// soon as what it waits for comes: this limit only keeps a hang from holding
// the run, and is never a speed check (bench/ measures speed). It leaves room
// for a sanitized build on two processors loaded with the rest of the suite
// and more, where a window manager, a tray or a transfer through TLS has taken
// more than twenty seconds to answer what takes a fraction of one alone.

#include <chrono>

namespace kestrovan::testing {

inline constexpr std::chrono::milliseconds hangGuard = std::chrono::seconds(90);
inline constexpr int hangGuardMilliseconds = static_cast<int>(hangGuard.count());

}  // namespace kestrovan::testing
