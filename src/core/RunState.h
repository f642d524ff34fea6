#pragma once

#include "base/JsonFwd.h"
#include "core/BossFight.h"
#include "core/Choice.h"
#include "core/Decision.h"
#include "core/Equipment.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "core/IndexedMap.h"
#include "core/Item.h"
#include "core/Monster.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

/// One run of one hero class. Fields that may be absent stay absent until the
/// engine first changes them; an absent counter reads as 0, an absent list or
/// map as empty and an absent flag as false.
struct RunState {
    HeroClass heroClass = HeroClass::warrior;
    std::int64_t level = 1;
    /// Experience toward the next level.
    double xp = 0;
    double gold = 0;
    /// Forge levels bought.
    std::int64_t forgeLevel = 0;
    /// Stage being fought, at least 1.
    std::int64_t stage = 1;
    /// Highest stage reached in this run.
    std::int64_t maxStage = 1;
    /// Stage at which the run began.
    std::int64_t startStage = 1;
    /// Index of the current wave within the stage, from 0.
    std::int64_t wave = 0;
    /// The monsters of the current wave or boss fight, by slot; empty between waves.
    std::vector<Monster> monsters;
    /// Current health; 0 in a fresh run means not yet set.
    double heroHealth = 0;
    /// Shield points that take damage before health.
    double shield = 0;
    /// Source credited with what the shield absorbs.
    std::optional<ImpactSource> shieldSource;
    /// The lethal save has fired in this wave or boss fight.
    bool lethalSaveUsed = false;
    /// Highest boss stage open to this run.
    std::int64_t bossGate = 0;
    /// Run tick before which the stage does not advance after a retreat.
    std::int64_t blockedUntilTick = 0;
    /// Seconds of respawn wait left after the hero fell.
    std::optional<std::int64_t> respawnIn;
    /// Per fighting spirit, the seconds it has fought.
    std::optional<EnumMap<SpiritID, std::int64_t>> spiritTicks;
    /// The spirits fighting beside the hero.
    std::optional<std::vector<SpiritID>> activeSpirits;
    std::optional<std::int64_t> deaths;
    std::optional<std::int64_t> bossFights;
    std::optional<double> goldEarned;
    std::optional<double> goldSpent;
    std::optional<EnumMap<MonsterKind, std::int64_t>> killsByKind;
    /// Seconds of spore damage still due on the hero, and its amount per second.
    std::optional<std::int64_t> sporeSeconds;
    std::optional<double> sporePerSecond;
    /// Seconds of venom damage still due on the hero, and its amount per second.
    std::optional<std::int64_t> venomSeconds;
    std::optional<double> venomPerSecond;
    /// True while the hero is frozen; absent (not false) once it thaws.
    std::optional<bool> heroFrozen;
    /// Seconds played in this run, silent respawn seconds not counted.
    std::int64_t ticks = 0;
    Equipment equipment;
    /// Carried, unequipped items.
    std::vector<Item> backpack;
    /// Level of each upgrade taken.
    EnumMap<UpgradeID, std::int64_t> upgradeLevels;
    /// Evolutions taken, in order.
    std::vector<EvolutionID> evolutions;
    /// Level-ups whose upgrade pick is still owed, the one on offer included.
    std::int64_t pendingChoices = 0;
    /// The choices on offer now.
    std::optional<std::vector<Choice>> currentOffer;
    std::optional<BossFight> bossFight;
    std::optional<BossLoss> lastBossLoss;
    std::int64_t bossesDefeated = 0;
    /// Run tick from which automatic boss fighting may start again after a loss.
    std::int64_t nextBossAttempt = 0;
    /// Run tick when maxStage last rose.
    std::int64_t lastProgressTick = 0;
    /// Every offer answered in this run, in order.
    std::vector<Decision> decisions;
    std::int64_t kills = 0;
    ImpactMap damageBySource;
    ImpactMap supportBySource;

    /// A fresh run of the given class.
    explicit RunState(HeroClass heroClass) : heroClass(heroClass) {}

    /// The fighting spirits; empty when absent.
    std::vector<SpiritID> spiritsActive() const { return activeSpirits.value_or(std::vector<SpiritID>{}); }
    /// Seconds fought per spirit; empty when absent.
    EnumMap<SpiritID, std::int64_t> spiritCounts() const {
        return spiritTicks.value_or(EnumMap<SpiritID, std::int64_t>{});
    }

    bool operator==(const RunState&) const = default;
};

/// JSON object with one member per field; optional fields only when present.
Json toJson(const RunState& run);
RunState readRunState(const Json& json);

}  // namespace kestrovan
