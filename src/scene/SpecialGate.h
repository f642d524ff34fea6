#pragma once

// Keeps the hero's class specials rare: at most one every `cooldown` seconds
// on its own clock (the system uptime, not the media time of the batches),
// and of the bard's candidates only every sixth is considered at all.

#include "core/Identifiers.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrovan {

struct SpecialGate {
    using Clock = std::function<double()>;

    static constexpr double cooldown = 3;
    static constexpr std::int64_t bardEvery = 6;

    Clock now;
    std::optional<double> lastSpecial;
    std::int64_t bardAttacks = 0;

    // Without a clock the gate reads the system uptime.
    explicit SpecialGate(Clock clock = {});

    // Whether the candidate may play its special; an admission starts the cooldown.
    bool admit(HeroClass kind);
};

}  // namespace kestrovan
