#pragma once

#include "base/JsonFwd.h"
#include "core/Identifiers.h"
#include "core/IndexedMap.h"
#include "core/Preferences.h"
#include "core/RunRecord.h"
#include "core/RunState.h"
#include "core/SeededRandom.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {

struct Rules;

/// The whole persistent game: the current run, the progress that lasts over
/// all runs, the player's preferences and the two random streams.
struct GameState {
    RunState run;
    /// Seconds played over all runs, respawn waits included.
    std::int64_t totalTicks = 0;
    std::int64_t totalKills = 0;
    /// Discovery keys of the collection book.
    std::set<std::string> grimoire;
    /// Pity accumulated toward a legendary drop.
    double legendaryPity = 0;
    /// Id that the next created item receives.
    std::int64_t nextItemID = 1;
    /// Random stream of play: combat rolls and loot.
    SeededRandom rng;
    /// Random stream of the level-up offers alone.
    SeededRandom offerRng;
    Preferences preferences;
    /// Runes in hand, not yet spent.
    std::int64_t runes = 0;
    /// Runes earned over all rebirths.
    std::int64_t runesEarned = 0;
    /// Level bought of each rune; a missing key means level 0.
    EnumMap<RuneID, std::int64_t> runeLevels;
    std::int64_t rebirths = 0;
    std::int64_t bossesDefeatedTotal = 0;
    /// Achievements unlocked, in unlock order.
    std::vector<AchievementID> achievements;
    /// Item keys that were new to the grimoire when their item dropped.
    std::int64_t itemsDiscovered = 0;
    bool legendaryFound = false;
    /// Highest maxStage of any run ended by a rebirth.
    std::int64_t bestStage = 1;
    /// Highest stage whose boss was ever beaten.
    std::int64_t highestBossDefeated = 0;
    /// Finished runs, oldest first.
    std::vector<RunRecord> history;
    /// Runs begun, the current one included.
    std::int64_t runsStarted = 1;
    std::optional<std::set<SpiritID>> spiritsAwakened;

    /// The seed XORed into the offer stream so that it differs from the play stream.
    static constexpr std::uint32_t offerSeedMask = 0x9E3779B9u;

    /// A fresh game: a fresh run of the class, the play stream seeded with
    /// `seed` and the offer stream with seed XOR 0x9E3779B9. The grimoire stays
    /// empty; starting a game through the engine adds the class key.
    GameState(HeroClass heroClass, std::uint32_t seed) : run(heroClass), rng(seed), offerRng(seed ^ offerSeedMask) {}

    /// The awakened spirits; empty when absent.
    std::set<SpiritID> awakenedSpirits() const { return spiritsAwakened.value_or(std::set<SpiritID>{}); }

    bool operator==(const GameState&) const = default;
};

/// The land of the run's highest stage.
Land landOf(const GameState& state, const Rules& rules);

/// JSON object with one member per field; "spiritsAwakened" only when present.
/// Writing throws JsonError when a number is not finite; reading throws
/// JsonError on any damage and never yields a partial state.
Json toJson(const GameState& state);
GameState readGameState(const Json& json);

}  // namespace kestrovan
