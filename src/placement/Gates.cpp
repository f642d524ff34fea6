/*
 * Both gates advance only on the times passed in, so a caller must keep sending updates, or wake
 * at the island gate's deadline, for a pending change to take effect.
 */
#include "placement/Gates.h"

namespace kestrovan {

void IslandGate::update(const std::optional<Rect>& candidate, double now) {
    if (!candidate) {
        seen.reset();
        seenSince.reset();
        if (!missingSince) {
            missingSince = now;
        }
        if (now - *missingSince >= delay) {
            island.reset();
        }
        return;
    }
    missingSince.reset();
    // A changed rectangle restarts the wait, while the previously accepted island stays in force
    // until the new one has held for 2 seconds.
    if (seen != candidate || !seenSince) {
        seen = candidate;
        seenSince = now;
    }
    if (now - *seenSince >= delay) {
        island = candidate;
    }
}

std::optional<double> IslandGate::deadline() const {
    if (seen && seenSince && seen != island) {
        return *seenSince + delay;
    }
    if (island && missingSince) {
        return *missingSince + delay;
    }
    return std::nullopt;
}

void TallWindowGate::update(bool tall, double now) {
    if (tall) {
        if (!tallSince) {
            tallSince = now;
        }
        return;
    }
    if (!tallSince) {
        return;
    }
    // A window seen at 0 and gone at 3 blocks until just before 5; one gone at 11 leaves no block
    // behind.
    if (now - *tallSince > steadyLimit) {
        clearedAt.reset();
    } else {
        clearedAt = now;
    }
    tallSince.reset();
}

bool TallWindowGate::blocks(double now) const {
    if (tallSince) {
        return now - *tallSince <= steadyLimit;
    }
    return clearedAt && now - *clearedAt < releaseDelay;
}

}  // namespace kestrovan
