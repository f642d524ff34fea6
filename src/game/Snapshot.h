#pragma once

// The read model of the running game: the game state with every figure the
// panel shows, derived once per change. Two snapshots compare field by
// field, so a view handed an equal snapshot has nothing to redraw.

#include "agents/AgentStatus.h"
#include "core/Engine.h"
#include "core/GameState.h"
#include "core/Identifiers.h"
#include "core/ManaLedger.h"
#include "core/RunRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kestrovan {

struct Snapshot {
    GameState state;
    double heroAttack = 0;
    double heroMaxHealth = 0;
    // The hero stands before a boss not yet beaten.
    bool atBossGate = false;
    // At the gate and no boss fight running.
    bool bossReady = false;
    bool canRebirth = false;
    bool rebirthWorthNow = false;
    std::int64_t runesForRebirth = 0;
    std::map<RuneID, std::int64_t> runeCosts;
    // Backpack items better than what their slot holds.
    std::set<std::int64_t> upgradeFlags;
    RunRecord currentRun;
    std::optional<EvolutionID> nextEvolution;
    double restBalance = 0;
    // Whole mana points (60 mana seconds each) and the mana seconds, per agent.
    std::map<Agent, std::int64_t> mana;
    std::map<Agent, std::int64_t> manaSeconds;
    std::vector<SpiritID> activeSpirits;
    std::set<SpiritID> awakened;
    std::map<Agent, AgentStatus> agentStatuses;
    std::int64_t bossEvery = 1;
    // The first boss stage not yet beaten, at or after the current stage.
    std::int64_t nextBossStage = 0;
    // The hero stands on a boss stage already beaten.
    bool onBeatenBossStage = false;
    // Whole hours without progress, once a run is stuck long enough to be worth a rebirth.
    std::optional<std::int64_t> stalledHours;

    Snapshot(const Engine& engine, double restBalance, const ManaLedger& mana,
             const std::map<Agent, AgentStatus>& agentStatuses);

    // The evolution the run is closest to: among those not owned whose two
    // recipe upgrades both have a level and are not used by an owned
    // evolution, the highest sum of the two levels; ties go to the raw name
    // that sorts first.
    static std::optional<EvolutionID> nextEvolutionFor(const EnumMap<UpgradeID, std::int64_t>& upgradeLevels,
                                                       const std::vector<EvolutionID>& evolutions);

    bool operator==(const Snapshot&) const = default;
};

}  // namespace kestrovan
