/*
 * Ends a run and starts the next one, and handles what carries over: runes, rune levels, history
 * and achievements. runesForRebirth prices the current run; rebirth pays that out, archives the
 * run through record, replaces it and places the new one at its starting stage. autoRebirth
 * triggers the same path when the run is stuck and the payout is worth it. creditDamage and
 * creditSupport keep the per-source totals that record later copies into the history.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Saturating.h"
#include "core/Achievements.h"
#include "core/Engine.h"
#include "core/EngineCache.h"

namespace kestrovan {

std::int64_t Engine::runesForRebirth() const {
    const auto& run = state.run;
    // Asked every second while automatic rebirth waits; the two powers change only with the run.
    Cache& c = cache();
    if (c.runes >= 0 && c.runesMaxStage == run.maxStage && c.runesStartStage == run.startStage &&
        c.runesBosses == run.bossesDefeated && c.runesDivisor == rules.runeStageDivisor &&
        c.runesExponent == rules.runeStageExponent && c.runesPerBoss == rules.runesPerBoss &&
        c.runesOffset == rules.runeOffset) {
        return c.runes;
    }
    const double divisor = rules.runeStageDivisor;
    const double exponent = rules.runeStageExponent;
    // Only progress beyond the starting stage pays. With divisor 10, exponent 2, maximum stage 50
    // and start 20, the two terms are 25 and 4, leaving 21; three bosses at 2 runes make 27, and
    // an offset of 5 leaves 22.
    const std::int64_t reached = saturatingToInt64(std::pow(static_cast<double>(run.maxStage) / divisor, exponent));
    const std::int64_t started = saturatingToInt64(std::pow(static_cast<double>(run.startStage) / divisor, exponent));
    std::int64_t runes = saturatingSub(reached, started);
    runes = saturatingAdd(runes, saturatingMul(run.bossesDefeated, rules.runesPerBoss));
    runes = saturatingSub(runes, rules.runeOffset);
    // The floor of 0 also keeps the cached value valid, because the lookup above treats a negative
    // number as not yet computed.
    runes = std::max<std::int64_t>(runes, 0);
    // Every input compared in the lookup has to be stored here; one left out would make the cache
    // miss or return an outdated payout.
    c.runesMaxStage = run.maxStage;
    c.runesStartStage = run.startStage;
    c.runesBosses = run.bossesDefeated;
    c.runesDivisor = divisor;
    c.runesExponent = exponent;
    c.runesPerBoss = rules.runesPerBoss;
    c.runesOffset = rules.runeOffset;
    c.runes = runes;
    return runes;
}

// Describes the run still in progress as if it ended now, without changing any state.
RunRecord Engine::currentRunRecord() const {
    return record(runesForRebirth());
}

bool Engine::canRebirth() const {
    return state.bossesDefeatedTotal > 0;
}

bool Engine::rebirthWorthIt() const {
    const std::int64_t runes = runesForRebirth();
    // Needs at least 10 runes and at least half of all runes earned so far: after 100 earned, 50
    // are required; after none, 10.
    return runes >= 10 && static_cast<double>(state.runesEarned) * 0.5 <= static_cast<double>(runes);
}

GameEvents Engine::rebirth(HeroClass heroClass) {
    // 1.
    if (state.bossesDefeatedTotal < 1) {
        return {};
    }
    // 2, 3.
    const std::int64_t runes = runesForRebirth();
    // Taken while the old run and the old runsStarted are in place; both change below, and the
    // record's number comes from runsStarted.
    RunRecord ending = record(runes);
    const std::int64_t number = ending.number;
    const std::int64_t endingMaxStage = state.run.maxStage;
    // 4.
    state.history.push_back(std::move(ending));
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(rules.historyLimit, 0));
    if (state.history.size() > limit) {
        // The oldest records sit at the front and go first: 52 records with a limit of 50 lose the
        // first two. A negative limit counts as 0 and keeps none.
        state.history.erase(state.history.begin(),
                            state.history.begin() + static_cast<std::ptrdiff_t>(state.history.size() - limit));
    }
    // 5.
    state.runsStarted = saturatingAdd(state.runsStarted, 1);
    state.runes = saturatingAdd(state.runes, runes);
    state.runesEarned = saturatingAdd(state.runesEarned, runes);
    state.rebirths = saturatingAdd(state.rebirths, 1);
    // Updated before the new start is computed, so the run just ended already counts towards it.
    state.bestStage = std::max(state.bestStage, endingMaxStage);
    // 6.
    trustEffects(false);
    // Replaces the whole run, including any stored offer, equipment and gold. References to
    // state.run remain valid, since the object is assigned to and not moved elsewhere.
    state.run = RunState(heroClass);
    auto& run = state.run;
    // 7.
    std::int64_t start = saturatingToInt64(rules.rebirthStartFraction * static_cast<double>(state.bestStage));
    // The start lies at most one boss interval past the highest boss beaten. With best stage 80,
    // fraction 0.5, highest boss 20 and an interval of 10, min(40, 30) gives 30.
    start = std::min(start, saturatingAdd(state.highestBossDefeated, rules.bossEvery));
    start = std::max<std::int64_t>(start, 1);
    run.stage = start;
    run.maxStage = start;
    run.startStage = start;
    // Bosses beaten in earlier runs do not block the way again; tick compares the stage with this
    // gate.
    run.bossGate = state.highestBossDefeated;
    // 8.
    run.heroHealth = currentStats().maxHealth;
    // 9.
    state.grimoire.insert("class-" + std::string(rawValue(heroClass)));
    // 10.
    GameEvents events;
    events.push_back(event::RunEnded{number});
    events.push_back(event::Rebirthed{runes, heroClass});
    if (rules.isBossStage(start) && state.highestBossDefeated < start) {
        events.push_back(event::BossAwaits{start});
    }
    checkAchievements(events);
    return events;
}

// A run counts as stuck when no new maximum stage has come for rebirthStuckTicks. A boss fight in
// progress is never cut short.
void Engine::autoRebirth(GameEvents& events) {
    const auto& run = state.run;
    // The stuck test comes before the worth test: it is the cheaper one and mostly fails.
    if (!state.preferences.autoRebirth || state.bossesDefeatedTotal < 1 || run.bossFight.has_value() ||
        saturatingSub(run.ticks, run.lastProgressTick) < rules.rebirthStuckTicks || !rebirthWorthIt()) {
        return;
    }
    GameEvents reborn = rebirth(run.heroClass);
    events.insert(events.end(), std::make_move_iterator(reborn.begin()), std::make_move_iterator(reborn.end()));
}

std::int64_t Engine::runeCost(RuneID rune) const {
    const auto found = state.runeLevels.find(rune);
    const std::int64_t level = found == state.runeLevels.end() ? 0 : found->second;
    // Rounded up, so a fractional price costs the next whole rune: base 5, growth 1.5 and level 2
    // give 11.25, hence 12. At level 0 the price is the base itself.
    return saturatingToInt64(
        std::ceil(rules.runeCostBase * std::pow(rules.runeCostGrowth, static_cast<double>(level))));
}

GameEvents Engine::buyRune(RuneID rune) {
    // 1.
    const std::int64_t cost = runeCost(rune);
    if (state.runes < cost) {
        return {};
    }
    // 2.
    state.runes -= cost;
    trustEffects(false);
    // Creates the entry at 0 for a first purchase. The price was computed earlier, from the level
    // before the increase.
    auto& level = state.runeLevels[rune];
    level = saturatingAdd(level, 1);
    // 3.
    GameEvents events{event::RuneBought{rune, level}};
    checkAchievements(events);
    return events;
}

void Engine::checkAchievements(GameEvents& events) {
    std::uint32_t unlocked = 0;
    for (AchievementID id : state.achievements) {
        // One bit per unlocked achievement replaces a search of the list for each id. The
        // enumerator values must stay below 32 to fit the mask.
        unlocked |= std::uint32_t{1} << static_cast<unsigned>(id);
    }
    // Each achievement in declaration order, its condition resolved at compile time.
    const auto check = [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                constexpr AchievementID id = allCases<AchievementID>()[I];
                if ((unlocked & (std::uint32_t{1} << static_cast<unsigned>(id))) != 0) {
                    return;
                }
                bool met = false;
                if constexpr (id == AchievementID::fullStack) {
                    // Class keys only ever join the grimoire and nothing in the game removes a
                    // key, so within one game the answer changes only when the grimoire grows.
                    // The answer is reused for the same second or the next one only.
                    Cache& c = cache();
                    const std::int64_t ticks = state.totalTicks;
                    if (c.fullStackGrimoire != state.grimoire.size() ||
                        (ticks != c.fullStackTicks && ticks != saturatingAdd(c.fullStackTicks, 1))) {
                        c.fullStackMet = isMet(state, id);
                        c.fullStackGrimoire = state.grimoire.size();
                    }
                    // Moved on at every check, so the cached answer lasts through an unbroken run
                    // of seconds; a gap in totalTicks forces a new evaluation.
                    c.fullStackTicks = ticks;
                    met = c.fullStackMet;
                } else {
                    met = isMet(state, id);
                }
                if (met) {
                    state.achievements.push_back(id);
                    events.push_back(event::AchievementUnlocked{id});
                }
            }(),
            ...);
    };
    check(std::make_index_sequence<allCases<AchievementID>().size()>{});
}

void Engine::creditDamage(double amount, const std::optional<ImpactSource>& source, const TickContext& ctx) {
    // Written as a negation so that NaN is rejected along with zero and negative amounts.
    if (!(amount > 0)) {
        return;
    }
    if (source.has_value()) {
        creditTo(amount, *source);
        return;
    }
    auto& damage = state.run.damageBySource;
    // The extra 1 stands for the basic attack. With 120 damage, two shares of 0.5 and a share
    // total of 1, the weight is 2: each share gets 30 and the basic attack the remaining 60.
    const double weight = ctx.attackShareTotal() + 1;
    double parts = 0;
    for (const AttackShare& share : ctx.attackShares()) {
        const double part = amount * share.value / weight;
        damage[share.source] += part;
        parts += part;
    }
    // Taken as the remainder and not as its own fraction, so rounding in the parts does not lose
    // damage from the total.
    damage[basicAttackSource()] += amount - parts;
}

void Engine::creditSupport(double amount, const ImpactSource& source) {
    if (!(amount > 0)) {
        return;
    }
    state.run.supportBySource[source] += amount;
}

// Copies the run's figures and leaves the run untouched. The payout is passed in, so callers can
// reuse a value they already have.
RunRecord Engine::record(std::int64_t runes) const {
    const auto& run = state.run;
    RunRecord result;
    result.number = state.runsStarted;
    result.heroClass = run.heroClass;
    result.startStage = run.startStage;
    result.maxStage = run.maxStage;
    result.heroLevel = run.level;
    result.ticks = run.ticks;
    result.kills = run.kills;
    result.bossesDefeated = run.bossesDefeated;
    result.runes = runes;
    result.decisions = run.decisions;
    result.damageBySource = run.damageBySource;
    result.supportBySource = run.supportBySource;
    result.deaths = run.deaths;
    result.bossFights = run.bossFights;
    result.goldEarned = run.goldEarned;
    result.goldSpent = run.goldSpent;
    result.killsByKind = run.killsByKind;
    return result;
}

}  // namespace kestrovan
