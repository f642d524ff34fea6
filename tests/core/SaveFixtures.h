#pragma once

// Save envelopes that differ with their number, for the store tests.

#include "core/SaveFile.h"

#include "StateFixtures.h"

namespace kestrovan::fixtures {

inline constexpr std::int64_t baseTime = 1797174483;  // 2026-12-13T15:08:03Z

inline Date at(std::int64_t seconds) {
    return Date{std::chrono::seconds{seconds}};
}

// Save number n: saved n seconds after baseTime, with n in the game's total ticks.
inline SaveFile makeSave(std::int64_t n) {
    GameState game = n % 2 == 0 ? richState() : GameState(HeroClass::bard, static_cast<std::uint32_t>(n));
    game.totalTicks = n;
    ManaLedger mana;
    mana.update({{Agent::codex, 1000 * n}}, {{Agent::codex, at(baseTime + n)}}, "2026-12-13", Rules::standard());
    return SaveFile(at(baseTime + n), std::move(game), RestLedger(0.5 * static_cast<double>(n)),
                    {{1, at(baseTime - 100)}, {12, at(baseTime + n)}}, {{"bard", {{"hair", "#aa3300"}}}}, mana);
}

}  // namespace kestrovan::fixtures
