#pragma once

// The records a run keeps about boss fights: the fight in progress and the
// outcome of the last lost one.

#include "base/JsonFwd.h"
#include "core/Identifiers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

struct Rules;

// The boss fight in progress.
struct BossFight {
    // Seconds until the boss escapes.
    std::int64_t secondsLeft = 0;
    // Health marks (75, 50, 25) already announced, in announcement order.
    std::vector<std::int64_t> phasesAnnounced;
    // The boss has enraged for the last seconds of the fight.
    bool enraged = false;
    // The hero's wave-start effects have not yet fired for this fight.
    bool waveStartPending = true;
    // Walking tower: its stone skin has cracked.
    std::optional<bool> cracked;
    // Old mossback: it has called its brood.
    std::optional<bool> brooded;
    // Undertow: the hero stays inked for this many more seconds.
    std::optional<std::int64_t> inkSeconds;

    BossFight() = default;
    explicit BossFight(std::int64_t secondsLeft) : secondsLeft(secondsLeft) {}

    friend bool operator==(const BossFight&, const BossFight&) = default;
};

// The outcome of the last lost boss fight.
struct BossLoss {
    // The boss's health as a share of its maximum when the fight ended, 0 to 1.
    double healthLeft = 0;
    // True when the timer ran out, false when the hero died.
    bool escaped = false;

    BossLoss() = default;
    BossLoss(double healthLeft, bool escaped) : healthLeft(healthLeft), escaped(escaped) {}

    // How the panel words the loss: far with at least bossLossFarShare left,
    // almost with less than bossLossAlmostShare, close in between.
    BossLossTier tier(const Rules& rules) const;

    friend bool operator==(const BossLoss&, const BossLoss&) = default;
};

Json toJson(const BossFight& fight);
BossFight readBossFight(const Json& json);

Json toJson(const BossLoss& loss);
BossLoss readBossLoss(const Json& json);

}  // namespace kestrovan
