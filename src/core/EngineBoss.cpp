/*
 * Runs a boss fight from start to end: a boss replaces the standing wave, a timer counts down, and
 * the fight closes with a win that moves the run one stage on or a loss that leaves it where it
 * is. `run.bossFight` is the shared switch, set at the start and reset by both endings. Milestones
 * such as announced phases, the crack and the brood call are remembered inside it, so they go away
 * with the fight. The brood arrives in two steps: `callBrood` sets a flag in the tick context, and
 * `joinBrood` turns it into monsters, which the attack order then puts ahead of the boss.
 */
#include <algorithm>

#include "base/Saturating.h"
#include "core/Engine.h"
#include "core/Waves.h"

namespace kestrovan {

// Does nothing, and adds no event, off a boss stage, when `bossGate` has already reached this
// stage, or while a fight is running. Callers can therefore call it without checking first.
void Engine::startBossFight(GameEvents& events) {
    auto& run = state.run;
    // 1.
    if (!rules.isBossStage(run.stage) || !(run.bossGate < run.stage) || run.bossFight.has_value()) {
        return;
    }
    // 2.
    run.bossFights = saturatingAdd(run.bossFights.value_or(0), 1);
    // 3.
    const BossKind kind = Waves::bossKind(run.stage, rules.bossEvery);
    // 4.
    const double health = rules.monsterHealth(run.stage) * rules.bossHealthMultiplier * healthScale(rules, kind);
    // 5.
    Monster boss(health, std::nullopt, kind);
    boss.isBoss = true;
    // A kind with an interval of 0 or less never gets `castSeconds` set here; otherwise it begins
    // at the full interval.
    if (const std::int64_t every = boltEvery(rules, kind); every > 0) {
        boss.castSeconds = every;
    }
    // Whatever was standing is dropped without passing through `kill`, so it pays no reward here,
    // and the boss begins in slot 0.
    run.monsters.clear();
    run.monsters.push_back(std::move(boss));
    // 6.
    run.bossFight = BossFight(rules.bossTimerSeconds);
    // The result of the previous attempt is cleared, so `loseBossFight` can leave it unset when it
    // has no boss health to record.
    run.lastBossLoss.reset();
    run.lethalSaveUsed = false;
    // 7.
    run.heroHealth = currentStats().maxHealth;
    // 8.
    cureHero();
    // 9.
    events.push_back(event::BossFightStarted{health, rules.bossTimerSeconds, kind});
}

// Ignores `nextBossAttempt`, so a fight started this way need not wait out the retry delay.
// Achievements are checked even when no fight starts.
GameEvents Engine::fightBoss() {
    GameEvents events;
    startBossFight(events);
    checkAchievements(events);
    return events;
}

void Engine::autoFightBoss(GameEvents& events) {
    const auto& run = state.run;
    // Beyond the conditions `startBossFight` checks itself, this adds the player's preference and
    // the retry delay set by the last loss.
    if (state.preferences.autoFightBoss && rules.isBossStage(run.stage) && run.bossGate < run.stage &&
        !run.bossFight.has_value() && run.ticks >= run.nextBossAttempt) {
        startBossFight(events);
    }
}

// Relies on the dead boss still being in the list with health at 0 or below, so it has to be asked
// before `winBossFight` clears the monsters and the fight.
bool Engine::bossDefeatedThisTick() const {
    const auto& run = state.run;
    if (!run.bossFight.has_value()) {
        return false;
    }
    return std::any_of(run.monsters.begin(), run.monsters.end(),
                       [](const Monster& monster) { return monster.isBoss && monster.health <= 0; });
}

void Engine::winBossFight(TickContext& ctx) {
    auto& run = state.run;
    // 1.
    run.bossGate = run.stage;
    run.bossFight.reset();
    run.monsters.clear();
    run.wave = 0;
    // 2.
    run.heroHealth = currentStats().maxHealth;
    // 3.
    run.stage = saturatingAdd(run.stage, 1);
    run.maxStage = std::max(run.stage, run.maxStage);
    run.lastProgressTick = run.ticks;
    // 4.
    ctx.events.push_back(event::StageAdvanced{run.stage});
    if (rules.isBossStage(run.stage) && run.bossGate < run.stage) {
        ctx.events.push_back(event::BossAwaits{run.stage});
    }
}

void Engine::loseBossFight(bool escaped, TickContext& ctx) {
    auto& run = state.run;
    // 1.
    const auto boss =
        std::find_if(run.monsters.begin(), run.monsters.end(), [](const Monster& monster) { return monster.isBoss; });
    // The share of health left has to be read before the monsters are cleared below. A boss at 300
    // of 1200 is recorded as 0.25, and the clamp keeps the value within 0 to 1.
    if (boss != run.monsters.end() && boss->maxHealth > 0) {
        double left = boss->health / boss->maxHealth;
        if (left < 0) {
            left = 0;
        } else if (left > 1) {
            left = 1;
        }
        run.lastBossLoss = BossLoss(left, escaped);
    }
    // 2.
    run.bossFight.reset();
    run.monsters.clear();
    // 3.
    run.heroHealth = currentStats().maxHealth;
    // 4.
    cureHero();
    // `cureHero` gets no tick context, so harms still waiting there are dropped separately;
    // otherwise they would outlive the fight.
    ctx.pendingSpores.reset();
    ctx.pendingVenom.reset();
    // 5.
    run.nextBossAttempt = saturatingAdd(run.ticks, rules.bossRetryTicks);
    // 6.
    if (escaped) {
        ctx.events.push_back(event::BossEscaped{});
    } else {
        ctx.events.push_back(event::BossFightLost{});
    }
    ctx.events.push_back(event::BossAwaits{run.stage});
}

// The countdown runs first, so enrage, ink and escape all judge the new `secondsLeft`.
void Engine::tickBossTimer(TickContext& ctx) {
    auto& run = state.run;
    if (!run.bossFight.has_value()) {
        return;
    }
    BossFight& fight = *run.bossFight;
    // 1.
    fight.secondsLeft = saturatingSub(fight.secondsLeft, 1);
    ctx.events.push_back(event::BossTimer{fight.secondsLeft});
    // 2. Enrage.
    if (fight.secondsLeft == rules.bossEnrageSeconds && !fight.enraged) {
        fight.enraged = true;
        ctx.events.push_back(event::BossEnraged{});
    }
    // 3. Ink countdown.
    if (fight.inkSeconds.has_value()) {
        // Ink set to 3 goes to 2, then 1, and clears on the third tick after it was applied.
        // Running this before the inking step keeps fresh ink from losing a second at once.
        if (*fight.inkSeconds >= 2) {
            *fight.inkSeconds -= 1;
        } else {
            fight.inkSeconds.reset();
            ctx.events.push_back(event::InkCleared{});
        }
    }
    // 4. Inking.
    std::int64_t period = 0;
    const auto boss =
        std::find_if(run.monsters.begin(), run.monsters.end(), [](const Monster& monster) { return monster.isBoss; });
    if (boss != run.monsters.end() && boss->bossKind.has_value()) {
        period = inkEvery(rules, *boss->bossKind);
    }
    const std::int64_t elapsed = saturatingSub(rules.bossTimerSeconds, fight.secondsLeft);
    // With a 60-second timer and a period of 15, ink falls at 45, 30 and 15 seconds left; at 0 the
    // fight is over, so none is applied. Testing `period >= 1` first also keeps the modulo from
    // dividing by zero.
    if (period >= 1 && rules.inkDurationSeconds >= 1 && fight.secondsLeft >= 1 && elapsed % period == 0) {
        fight.inkSeconds = rules.inkDurationSeconds;
        ctx.events.push_back(event::Inked{});
    }
    // 5.
    if (fight.secondsLeft <= 0) {
        // Must stay last: `loseBossFight` resets `run.bossFight`, which leaves `fight` dangling.
        loseBossFight(true, ctx);
    }
}

// Dead monsters are left out. In a fight with the boss in slot 0 and living brood beetles in slots
// 1 and 2, the order is 1, 2, 0; with no beetle standing it is plain slot order.
SlotList Engine::frontToBackSlots() const {
    const auto& run = state.run;
    SlotList order;
    bool broodStanding = false;
    if (run.bossFight.has_value()) {
        for (std::size_t i = 0; i < run.monsters.size(); ++i) {
            const Monster& monster = run.monsters[i];
            if (monster.health > 0 && monster.kind == MonsterKind::broodBeetle) {
                order.push_back(static_cast<std::int64_t>(i));
                broodStanding = true;
            }
        }
    }
    if (!broodStanding) {
        for (std::size_t i = 0; i < run.monsters.size(); ++i) {
            if (run.monsters[i].health > 0) {
                order.push_back(static_cast<std::int64_t>(i));
            }
        }
        return order;
    }
    for (std::size_t i = 0; i < run.monsters.size(); ++i) {
        const Monster& monster = run.monsters[i];
        if (monster.health > 0 && monster.kind != MonsterKind::broodBeetle) {
            order.push_back(static_cast<std::int64_t>(i));
        }
    }
    return order;
}

// Must agree with the first entry of `frontToBackSlots`. In a fight, the first standing monster is
// only kept as a fallback while the search goes on for a beetle.
std::optional<std::int64_t> Engine::frontSlot() const {
    const auto& monsters = state.run.monsters;
    std::optional<std::int64_t> first;
    // In a fight, a standing brood beetle comes before every other monster.
    const bool fight = state.run.bossFight.has_value();
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        if (monsters[i].health > 0) {
            if (!fight || monsters[i].kind == MonsterKind::broodBeetle) {
                return static_cast<std::int64_t>(i);
            }
            if (!first) {
                first = static_cast<std::int64_t>(i);
            }
        }
    }
    return first;
}

std::vector<std::int64_t> Engine::frontToBack() const {
    const SlotList order = frontToBackSlots();
    std::vector<std::int64_t> result;
    result.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        result.push_back(order[k]);
    }
    return result;
}

void Engine::regenerate(TickContext& ctx) {
    auto& monsters = state.run.monsters;
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        Monster& monster = monsters[i];
        // Poison halts a boss's regeneration for as long as it lasts, and a dead boss is never
        // healed back.
        if (!(monster.health > 0) || !monster.bossKind.has_value() || monster.poisonSeconds != 0) {
            continue;
        }
        const double share = regenShare(rules, *monster.bossKind);
        // Healing stops at full health: with a maximum of 1000, a share of 0.02 and 990 health,
        // the boss gains 10 rather than 20.
        const double amount = std::min(monster.maxHealth * share, monster.maxHealth - monster.health);
        if (amount > 0) {
            monster.health += amount;
            ctx.events.push_back(event::Regenerated{static_cast<std::int64_t>(i), amount});
        }
    }
}

void Engine::joinBrood(TickContext& ctx) {
    if (!ctx.pendingBrood) {
        return;
    }
    // Cleared before the count is checked, so one call brings at most one brood.
    ctx.pendingBrood = false;
    const std::int64_t count = rules.broodCount;
    if (count <= 0) {
        return;
    }
    auto& run = state.run;
    const double health = rules.monsterHealth(run.stage) * traitsOf(MonsterKind::broodBeetle).healthScale;
    ctx.events.push_back(event::BroodCalled{});
    for (std::int64_t n = 0; n < count; ++n) {
        // Beetles are appended, so existing slot numbers keep their meaning; the event reports the
        // slot just filled.
        run.monsters.emplace_back(health, MonsterKind::broodBeetle, std::nullopt);
        ctx.events.push_back(
            event::MonsterJoined{static_cast<std::int64_t>(run.monsters.size()) - 1, MonsterKind::broodBeetle});
    }
}

void Engine::announceBossPhases(std::int64_t slot, TickContext& ctx) {
    auto& run = state.run;
    const Monster& monster = run.monsters[static_cast<std::size_t>(slot)];
    if (!monster.isBoss || !(monster.health > 0) || !run.bossFight.has_value()) {
        return;
    }
    auto& announced = run.bossFight->phasesAnnounced;
    // A single hit from 80% to 40% announces 75 and then 50. The remembered list stops a repeat if
    // the boss heals and drops past the same mark again.
    for (std::int64_t threshold : {75, 50, 25}) {
        if (monster.health / monster.maxHealth <= static_cast<double>(threshold) / 100 &&
            std::find(announced.begin(), announced.end(), threshold) == announced.end()) {
            announced.push_back(threshold);
            ctx.events.push_back(event::BossPhase{threshold});
        }
    }
}

void Engine::crackTower(std::int64_t slot, TickContext& ctx) {
    auto& run = state.run;
    const Monster& monster = run.monsters[static_cast<std::size_t>(slot)];
    // The threshold mirrors `stoneskinScaled`, which reduces damage strictly above it; at exactly
    // the threshold the skin counts as cracked. An unset flag means not cracked yet.
    if (monster.bossKind != BossKind::walkingTower || !(monster.health > 0) || !run.bossFight.has_value() ||
        run.bossFight->cracked.value_or(false) || !(monster.health <= monster.maxHealth * rules.stoneskinUntil)) {
        return;
    }
    run.bossFight->cracked = true;
    ctx.events.push_back(event::BossCracked{});
}

void Engine::callBrood(std::int64_t slot, TickContext& ctx) {
    auto& run = state.run;
    const Monster& monster = run.monsters[static_cast<std::size_t>(slot)];
    if (monster.bossKind != BossKind::oldMossback || !(monster.health > 0) || !run.bossFight.has_value() ||
        run.bossFight->brooded.value_or(false) || !(monster.health <= monster.maxHealth * rules.broodAt)) {
        return;
    }
    // Set at the moment of calling, not on arrival, so further hits below the threshold cannot
    // call a second brood in this fight.
    run.bossFight->brooded = true;
    ctx.pendingBrood = true;
}

}  // namespace kestrovan
