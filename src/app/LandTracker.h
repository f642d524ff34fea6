#pragma once

// Which of the five lands the battle shows, turned into numbered changes: the
// shell asks after every change of the game that may move the land and gets
// a change only when the land shown is different (or on the first ask).

#include "core/GameState.h"
#include "core/Identifiers.h"
#include "core/Rules.h"

#include <cstdint>
#include <optional>

namespace kestrovan {

struct LandChange {
    Land land = Land::ruins;
    // The change came from applying a batch of game events during play; the
    // sky and the scene animate it.
    bool fromBatch = false;
    // The tracker's revision after this change; 1 for the first.
    std::int64_t revision = 0;

    friend bool operator==(const LandChange&, const LandChange&) = default;
};

struct LandTracker {
    // The land last reported; none before the first report.
    std::optional<Land> land;
    // The number of changes reported so far.
    std::int64_t revision = 0;
    // A land forced from outside (the debug options); wins over the game.
    std::optional<Land> override;

    // The land to show is the override, else the ruins without a game, else
    // the land of the run's highest stage. Reports it when nothing was
    // reported yet or it differs from the last report; none otherwise, and
    // then nothing changes.
    std::optional<LandChange> update(const GameState* state, const Rules& rules, bool fromBatch);
};

}  // namespace kestrovan
