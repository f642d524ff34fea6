#pragma once

// Two debouncing gates that keep the strip and the panel from reacting to
// other applications' windows that only flash by. Times are seconds of a
// monotonic clock, read by the caller.

#include "base/Geometry.h"

#include <optional>

namespace kestrovan {

// Accepts an island only once it has stayed put for `delay` seconds, and
// drops it only `delay` seconds after it vanished.
struct IslandGate {
    static constexpr double delay = 2;

    // The accepted island.
    std::optional<Rect> island;
    // The candidate of the latest update, and since when it has had that rectangle.
    std::optional<Rect> seen;
    std::optional<double> seenSince;
    // Since when no candidate has been seen.
    std::optional<double> missingSince;

    void update(const std::optional<Rect>& candidate, double now);
    // When the next pending change falls due, or none.
    std::optional<double> deadline() const;

    friend bool operator==(const IslandGate&, const IslandGate&) = default;
};

// Whether a tall window that has just appeared over the top centre keeps the
// panel closed: for up to `steadyLimit` seconds while it stays, and for
// `releaseDelay` seconds after it went away within that time. A window that
// stays longer is taken for an ordinary one and blocks nothing.
struct TallWindowGate {
    static constexpr double steadyLimit = 10;
    static constexpr double releaseDelay = 2;

    std::optional<double> tallSince;
    std::optional<double> clearedAt;

    void update(bool tall, double now);
    bool blocks(double now) const;

    friend bool operator==(const TallWindowGate&, const TallWindowGate&) = default;
};

}  // namespace kestrovan
