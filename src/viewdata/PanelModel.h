#pragma once

// The panel's view data: pure functions from the game's read model, the rules
// and plain game values to the texts, fractions, flags and small records the
// panel's views draw. None keeps state, reads files or changes the game; every
// text is a UI or game catalog text.

#include "agents/AgentStatus.h"
#include "base/Enum.h"
#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/IndexedMap.h"
#include "core/Item.h"
#include "core/ManaLedger.h"
#include "core/Rules.h"
#include "game/Snapshot.h"
#include "text/Locale.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

// The panel's tabs, in the tab bar's order.
enum class PanelTab { battle, upgrades, gear, grimoire, runes, history, spirits, settings };
KESTROVAN_ENUM_INFO(PanelTab, true, "battle"sv, "upgrades"sv, "gear"sv, "grimoire"sv, "runes"sv, "history"sv,
                    "spirits"sv, "settings"sv);

namespace upgrade_category {
// An upgrade only one hero class can take.
struct ClassUpgrade {
    HeroClass heroClass{};
    bool operator==(const ClassUpgrade&) const = default;
};
// An upgrade every class can take.
struct General {
    bool operator==(const General&) const = default;
};
struct Evolution {
    bool operator==(const Evolution&) const = default;
};
}  // namespace upgrade_category

struct UpgradeCategory
    : std::variant<upgrade_category::ClassUpgrade, upgrade_category::General, upgrade_category::Evolution> {
    using variant::variant;

    static UpgradeCategory classUpgrade(HeroClass heroClass) { return upgrade_category::ClassUpgrade{heroClass}; }
    static UpgradeCategory general() { return upgrade_category::General{}; }
    static UpgradeCategory evolution() { return upgrade_category::Evolution{}; }
};

// One cell of the backpack grid.
struct BackpackCell {
    Item item;
    // Better than what its slot holds.
    bool isUpgrade = false;
    bool operator==(const BackpackCell&) const = default;
};

// An owned upgrade with its level, or an owned evolution (no level).
struct OwnedUpgrade {
    Choice choice;
    std::optional<std::int64_t> level;
    bool operator==(const OwnedUpgrade&) const = default;
};

// The hover card of an owned upgrade or evolution.
struct UpgradeCard {
    std::string title;
    std::string level;
    std::vector<std::string> lines;
    std::string footer;
    bool operator==(const UpgradeCard&) const = default;
};

// The spirits' mana in one line: the day's total and each spirit's share.
struct ManaLine {
    struct Spirit {
        SpiritID spirit{};
        // This spirit's part of a full mana bar, 0 to 1.
        double fraction = 0;
        std::string text;
        bool operator==(const Spirit&) const = default;
    };

    std::string total;
    // One entry per spirit with mana.
    std::vector<Spirit> spirits;
    bool operator==(const ManaLine&) const = default;
};

namespace PanelModel {

enum class HealthLevel { good, low, critical };

// The one number format of the panel. Negative, infinite and not-a-number
// values show as 0; below a million the whole part with the locale's digit
// grouping; from a million up the locale's short compact form with one to
// three significant digits ("1M", "2.35B").
std::string number(double value, const Locale& locale);

// Banked rest as a duration: whole minutes below an hour ("0 min"), hours
// and minutes from an hour up, a whole hour without minutes ("1 hr").
std::string restText(double seconds, const Locale& locale);

// The mana of each spirit whose agents hold mana seconds, in Agent order
// (agents that share a spirit add up), and the total in mana points.
ManaLine manaSummary(const std::map<Agent, std::int64_t>& balance, const std::map<Agent, AgentStatus>& statuses,
                     const Rules& rules);
// The summary while an agent is connected or any mana is left; none otherwise.
std::optional<ManaLine> manaLine(const std::map<Agent, std::int64_t>& balance,
                                 const std::map<Agent, AgentStatus>& statuses, const Rules& rules);
std::optional<ManaLine> manaLine(const Snapshot& snapshot);

// Mana points earned on `today` ("YYYY-MM-DD"); 0 for another day.
std::int64_t earnedToday(const ManaLedger& ledger, const std::string& today, const Rules& rules);
std::string earnedText(std::int64_t earned, const Rules& rules);

// health ÷ max in 0...1; 0 without a maximum or for a value that is not a number.
double healthFraction(double health, double max);
// good above 0.5, low above 0.25, critical otherwise.
HealthLevel healthLevel(double fraction);
// Progress to the next level in 0...1 under the standard rules.
double xpFraction(std::int64_t level, double xp);
// The wave shown to the player, counted from 1 and at most the waves of a stage.
std::int64_t waveNumber(std::int64_t wave);
// Five lights, the first `level` lit.
std::array<bool, 5> pips(std::int64_t level);
// The choices queued behind the one on offer.
std::int64_t waiting(std::int64_t pendingChoices);

// What an item of `power` in `slot` adds, under the standard rules.
std::string bonusText(Slot slot, double power);
// One cell per item in order, then empty cells up to `capacity`.
std::vector<std::optional<BackpackCell>> backpackCells(const std::vector<Item>& items,
                                                       const std::set<std::int64_t>& upgrades, std::int64_t capacity);
double forgeCost(std::int64_t level);
bool canForge(double gold, std::int64_t level);
// The power of an item of `rarity` dropped at `stage`.
double typicalPower(Rarity rarity, std::int64_t stage);

UpgradeCategory category(const Choice& choice);
// The owned upgrades in catalogue order with their levels, then the evolutions.
std::vector<OwnedUpgrade> owned(const EnumMap<UpgradeID, std::int64_t>& upgradeLevels,
                                const std::vector<EvolutionID>& evolutions);
// The level an offered upgrade would bring; none for an evolution.
std::optional<std::int64_t> offerLevel(const Choice& choice, const EnumMap<UpgradeID, std::int64_t>& upgradeLevels);
// The recipe upgrades whose top-level effects the evolution keeps whole.
std::vector<UpgradeID> keptUpgrades(EvolutionID evolution);
UpgradeCard upgradeCard(const OwnedUpgrade& owned, const Locale& locale);

// The tabs that carry an attention dot.
std::set<PanelTab> dots(std::int64_t pendingChoices, bool bossReady, bool rebirthWorthNow,
                        const std::map<Agent, AgentStatus>& agentStatuses);
std::set<PanelTab> dots(const Snapshot& snapshot);
// Every agent known and none connected or unrecognised.
bool spiritsDot(const std::map<Agent, AgentStatus>& statuses);
// The backpack holds something better than what is worn.
bool betterGear(const Snapshot& snapshot);

}  // namespace PanelModel

}  // namespace kestrovan
