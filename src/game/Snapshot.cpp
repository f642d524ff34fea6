/*
 * Derives the figures of a snapshot in one pass over the engine, the mana ledger and the agent
 * statuses, so that reading them later needs no engine. The constructor copies the game state
 * first and then reads the run from that copy. nextEvolutionFor works on its arguments alone and
 * can be asked without a snapshot.
 */
#include "game/Snapshot.h"

#include "base/Saturating.h"
#include "core/Catalog.h"

#include <algorithm>

namespace kestrovan {

namespace {

// `of` must not be zero, as the remainder would be undefined.
bool isMultiple(std::int64_t value, std::int64_t of) {
    return value % of == 0;
}

}  // namespace

Snapshot::Snapshot(const Engine& engine, double restBalance, const ManaLedger& ledger,
                   const std::map<Agent, AgentStatus>& agentStatuses)
    : state(engine.state), restBalance(restBalance), agentStatuses(agentStatuses) {
    const RunState& run = state.run;
    const Rules& rules = engine.rules;
    heroAttack = engine.heroAttack();
    heroMaxHealth = engine.heroMaxHealth();
    atBossGate = engine.atBossGate();
    bossReady = atBossGate && !run.bossFight.has_value();
    canRebirth = engine.canRebirth();
    rebirthWorthNow = canRebirth && engine.rebirthWorthIt();
    runesForRebirth = engine.runesForRebirth();
    for (const RuneID rune : allCases<RuneID>()) {
        runeCosts[rune] = engine.runeCost(rune);
    }
    for (const Item& item : run.backpack) {
        if (engine.isUpgrade(item)) {
            upgradeFlags.insert(item.id);
        }
    }
    currentRun = engine.currentRunRecord();
    nextEvolution = nextEvolutionFor(run.upgradeLevels, run.evolutions);
    for (const auto& [agent, seconds] : ledger.balance) {
        // Truncates to whole points: 150 mana seconds give 2 points, while manaSeconds keeps the
        // 150.
        mana[agent] = seconds / 60;
        manaSeconds[agent] = seconds;
    }
    activeSpirits = run.spiritsActive();
    awakened = state.awakenedSpirits();
    bossEvery = rules.bossEvery;
    // Saturating: a damaged save may hold stages near the end of the range.
    const std::int64_t from = std::max(run.stage, saturatingAdd(run.bossGate, 1));
    // Rounds up to a multiple of bossEvery. With bossEvery 10, stage 11 and gate 10, `from` is 11,
    // (11 + 9) / 10 gives 2 and the result is 20; with gate 20, `from` is 21 and the result 30.
    nextBossStage = saturatingMul(bossEvery, saturatingAdd(from, bossEvery - 1) / bossEvery);
    onBeatenBossStage = isMultiple(run.stage, bossEvery) && run.bossGate >= run.stage;
    const std::int64_t stalled = saturatingSub(run.ticks, run.lastProgressTick);
    // A run waiting at an unbeaten boss gate reports no stalled hours, however long it waits.
    if (!atBossGate && stalled >= rules.rebirthStuckTicks) {
        stalledHours = stalled / 3600;
    }
}

std::optional<EvolutionID> Snapshot::nextEvolutionFor(const EnumMap<UpgradeID, std::int64_t>& upgradeLevels,
                                                      const std::vector<EvolutionID>& evolutions) {
    // Upgrades spent on an owned evolution; a candidate whose recipe shares either one is ruled
    // out below.
    std::set<UpgradeID> used;
    for (const EvolutionID owned : evolutions) {
        const auto [first, second] = Catalog::recipe(owned);
        used.insert(first);
        used.insert(second);
    }
    std::optional<EvolutionID> best;
    std::int64_t bestScore = 0;
    for (const EvolutionID candidate : allCases<EvolutionID>()) {
        if (std::find(evolutions.begin(), evolutions.end(), candidate) != evolutions.end()) {
            continue;
        }
        const auto [first, second] = Catalog::recipe(candidate);
        if (used.contains(first) || used.contains(second)) {
            continue;
        }
        const auto a = upgradeLevels.find(first);
        const auto b = upgradeLevels.find(second);
        if (a == upgradeLevels.end() || b == upgradeLevels.end()) {
            continue;
        }
        const std::int64_t score = saturatingAdd(a->second, b->second);
        // The raw name settles equal scores, so the pick does not depend on the order of allCases.
        if (!best || score > bestScore || (score == bestScore && rawValue(candidate) < rawValue(*best))) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace kestrovan
