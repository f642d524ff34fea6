/*
 * Advances the game by one second. tick runs a fixed sequence of respawn, spirits, boss start,
 * wave, combat, death, progress, offers and rebirth, and gathers the events in a TickContext
 * shared by all steps. The context holds the effect table and stats taken at the start of the
 * second, while currentStats is asked again where a step needs present values. spawnWave fills the
 * monster list, and fire and fireEvery run the triggered effects from the table. The order
 * matters, because later steps read what earlier ones left behind.
 */
#include <algorithm>

#include "base/Saturating.h"
#include "core/Engine.h"
#include "core/EngineCache.h"
#include "core/Waves.h"

namespace kestrovan {

namespace {

/// The automatic choice answers at most this many offers in one second; every pick consumes
/// the offer, so the bound only guards against a damaged game.
constexpr int maxAutomaticChoices = 512;

}  // namespace

GameEvents Engine::tick(bool restBonus) {
    return tick(restBonus, {});
}

GameEvents Engine::tick(bool restBonus, const std::vector<SpiritID>& spirits) {
    auto& run = state.run;

    // 1. Respawn wait. A wait below 0 (a damaged save) counts as over.
    bool respawns = false;
    if (run.respawnIn.has_value()) {
        if (*run.respawnIn > 0) {
            *run.respawnIn -= 1;
            // A waiting second counts towards the total but not towards run.ticks, so periodic
            // effects and the stuck timer stand still. A wait of 2 gives two empty seconds, and
            // the hero returns in the third.
            state.totalTicks = saturatingAdd(state.totalTicks, 1);
            return {};
        }
        run.respawnIn.reset();
        respawns = true;
    }

    // 2. The context of this second. Until the engine itself changes what the effects depend
    // on, the effects just checked stay current for the rest of the second.
    std::shared_ptr<const EffectTable> table = effectTable();
    trustEffects(true);
    trustRules(true);
    TickContext ctx(restBonus, std::move(table), currentStats());
    // The destructor withdraws the trust however the function is left, so no effects or rules pass
    // as checked after this second.
    struct Distrust {
        const Engine* engine;
        ~Distrust() {
            engine->trustEffects(false);
            engine->trustRules(false);
        }
    } distrust{this};
    // Most seconds bring fewer than 15 events; 14 of them (1,008 bytes) still come from the C
    // library's per-thread cache of small blocks, a larger first block would not.
    ctx.events.reserve(14);

    // 3.
    if (respawns) {
        ctx.events.push_back(event::HeroRespawned{});
    }

    // 4. Spirits.
    std::vector<SpiritID>& fighting = cache().fighting;
    // Without duplicates, a spirit named twice still strikes only once. The list lives in the
    // cache, so its memory is reused.
    distinct(spirits, fighting);
    updateActiveSpirits(fighting, ctx);

    // 5.
    const std::int64_t t0 = run.ticks;

    // 6.
    autoFightBoss(ctx.events);

    // 7. Wave start.
    if (run.monsters.empty()) {
        spawnWave(ctx);
        fire(triggerKind<trigger::WaveStart>(), std::nullopt, 0, 0, ctx);
    } else if (run.bossFight.has_value() && run.bossFight->waveStartPending) {
        // Cleared before firing, so a boss fight triggers its wave start once.
        run.bossFight->waveStartPending = false;
        fire(triggerKind<trigger::WaveStart>(), std::nullopt, 0, 0, ctx);
    }

    // 8. Periodic effects.
    fireEvery(t0, ctx);

    // 9. The fight.
    if (const std::optional<std::int64_t> front = frontSlot()) {
        mainHit(*front, ctx);
        regenerate(ctx);
        tickPoison(ctx);
        spiritStep(fighting, ctx);
        counterAttack(ctx);
    }

    // 10.
    tickSpores(ctx);
    tickVenom(ctx);

    // 11. Death.
    bool died = false;
    // A boss beaten in the same second outranks the hero's death: the fight counts as won.
    if (run.heroHealth <= 0 && !bossDefeatedThisTick()) {
        // The save works once per wave; spawnWave makes it available again.
        if (ctx.stats.lethalSave.has_value() && !run.lethalSaveUsed) {
            run.lethalSaveUsed = true;
            const double old = run.heroHealth;
            run.heroHealth = *ctx.stats.lethalSave * currentStats().maxHealth;
            // Health is at or below 0 here, so the whole restored amount is credited: a save of
            // 0.3 with 200 maximum health credits 60, even from -40.
            creditSupport(run.heroHealth - std::max(old, 0.0), ImpactSource::evolution(EvolutionID::rollback));
            ctx.events.push_back(event::RolledBack{});
        } else if (!run.bossFight.has_value()) {
            const std::int64_t newStage = std::max<std::int64_t>(saturatingSub(run.stage, 1), 1);
            run.stage = newStage;
            // Until this tick the hero repeats the lower stage, since step 13 advances only once
            // the block has passed.
            run.blockedUntilTick = saturatingAdd(t0, rules.retreatTicks);
            run.monsters.clear();
            run.wave = 0;
            run.heroHealth = currentStats().maxHealth;
            // The second of the death itself counts as the first of the wait.
            run.respawnIn = std::max<std::int64_t>(saturatingSub(rules.respawnTicks, 1), 0);
            cureHero();
            // Dropped so that step 15 does not poison the hero who is about to respawn.
            ctx.pendingSpores.reset();
            ctx.pendingVenom.reset();
            run.deaths = saturatingAdd(run.deaths.value_or(0), 1);
            ctx.events.push_back(event::HeroDied{newStage});
            died = true;
        } else {
            loseBossFight(false, ctx);
            run.respawnIn = std::max<std::int64_t>(saturatingSub(rules.respawnTicks, 1), 0);
            died = true;
        }
    }

    // 12. Joiners.
    if (!died) {
        if (!run.bossFight.has_value()) {
            // Joiners come before the victory test, so one that arrives as the last monster falls
            // keeps the wave going.
            joinRoachlings(ctx);
        } else if (!bossDefeatedThisTick()) {
            joinBrood(ctx);
        }
    }

    // 13. Victory and progress.
    if (bossDefeatedThisTick()) {
        winBossFight(ctx);
    } else if (!died && std::none_of(run.monsters.begin(), run.monsters.end(),
                                     [](const Monster& monster) { return monster.health > 0; })) {
        // Deaths are excluded above because a retreat empties the list, and an empty list would
        // also pass as a cleared wave.
        run.monsters.clear();
        run.wave = saturatingAdd(run.wave, 1);
        run.heroHealth = currentStats().maxHealth;
        ctx.events.push_back(event::WaveCleared{});
        if (run.wave >= rules.wavesPerStage) {
            // The wave count restarts even when the stage cannot advance, so a blocked stage or
            // one with an unbeaten boss is played again.
            run.wave = 0;
            const bool unbeatenBossStage = run.stage > run.bossGate && rules.isBossStage(run.stage);
            if (!unbeatenBossStage && run.blockedUntilTick <= t0) {
                run.stage = saturatingAdd(run.stage, 1);
                if (run.stage > run.maxStage) {
                    run.maxStage = run.stage;
                    // Only a new maximum counts as progress. Regaining a stage after a retreat
                    // does not reset the timer autoRebirth reads.
                    run.lastProgressTick = t0;
                }
                ctx.events.push_back(event::StageAdvanced{run.stage});
                if (rules.isBossStage(run.stage) && run.bossGate < run.stage) {
                    ctx.events.push_back(event::BossAwaits{run.stage});
                }
            }
        }
    }

    // 14.
    if (run.bossFight.has_value()) {
        tickBossTimer(ctx);
    }

    // 15. Afflictions released this tick; the hero suffers them from the next tick on.
    const auto afflict = [](const std::optional<double>& released, std::int64_t lasts,
                            std::optional<std::int64_t>& seconds, std::optional<double>& perSecond) {
        if (released.has_value() && lasts > 0) {
            seconds = lasts;
            // A new affliction restarts the duration but never weakens the running one: 3 released
            // on top of 4 per second stays at 4.
            perSecond = std::max(*released, perSecond.value_or(0));
        }
    };
    afflict(ctx.pendingSpores, rules.sporeSeconds, run.sporeSeconds, run.sporePerSecond);
    afflict(ctx.pendingVenom, rules.venomSeconds, run.venomSeconds, run.venomPerSecond);

    // 16. Offers.
    drawOfferIfNeeded(ctx.events);
    if (state.preferences.autoChoose) {
        for (int picks = 0; picks < maxAutomaticChoices; ++picks) {
            if (!run.currentOffer.has_value() || run.currentOffer->empty()) {
                break;
            }
            const std::int64_t pick = autoPick(*run.currentOffer);
            // choose draws the next offer itself, so the loop goes on until no offer is left or
            // the bound is reached.
            GameEvents chosen = choose(pick, true);
            ctx.events.insert(ctx.events.end(), std::make_move_iterator(chosen.begin()),
                              std::make_move_iterator(chosen.end()));
        }
    }

    // 17.
    autoRebirth(ctx.events);
    checkAchievements(ctx.events);

    // 18.
    state.run.ticks = saturatingAdd(state.run.ticks, 1);
    state.totalTicks = saturatingAdd(state.totalTicks, 1);
    // The events are a member of ctx, which a plain return would copy, so the move is written out.
    return std::move(ctx.events);
}

void Engine::spawnWave(TickContext& ctx) {
    auto& run = state.run;
    // Counts from the highest stage reached, not the current one: maximum stage 25 with a boss
    // every 10 gives 24 / 10 = 2. Both floors of 1 guard against damaged numbers, the second
    // against dividing by zero.
    const std::int64_t chapter =
        (std::max<std::int64_t>(run.maxStage, 1) - 1) / std::max<std::int64_t>(rules.bossEvery, 1);
    // The kinds depend only on these numbers; a stage's waves repeat, so they are kept.
    Cache& c = cache();
    if (c.wavesChapter != chapter || c.wavesStage != run.stage || c.wavesSize != rules.monstersPerWave) {
        c.waveKinds.clear();
        c.wavesChapter = chapter;
        c.wavesStage = run.stage;
        c.wavesSize = rules.monstersPerWave;
    }
    auto [known, fresh] = c.waveKinds.try_emplace(run.wave);
    if (fresh) {
        for (std::int64_t slot = 0; slot < rules.monstersPerWave; ++slot) {
            known->second.push_back(Waves::kind(chapter, run.stage, run.wave, slot));
        }
    }
    // A copy, because the event takes the list by move and the cached one must survive for the
    // next visit.
    std::vector<MonsterKind> kinds = known->second;
    const double stageHealth = rules.monsterHealth(run.stage);
    run.monsters.clear();
    for (MonsterKind kind : kinds) {
        run.monsters.emplace_back(stageHealth * traitsOf(kind).healthScale, kind, std::nullopt);
    }
    run.lethalSaveUsed = false;
    ctx.events.push_back(event::WaveSpawned{run.stage, std::move(kinds)});
}

// Runs every active effect of one trigger kind. The table lists indices into effects and sources,
// which run in parallel. Each effect rolls its own chance, so the table's order also fixes the
// order of random draws.
void Engine::fire(std::size_t kind, std::optional<std::int64_t> target, double hitDamage, std::int64_t depth,
                  TickContext& ctx) {
    const EffectTable& table = *ctx.table;
    for (std::uint32_t i : table.firing[kind]) {
        const Effect& effect = table.active.effects[i];
        if (!state.rng.roll(effect.chance)) {
            continue;
        }
        apply(effect, table.active.sources[i], target, hitDamage, depth, ctx);
    }
}

void Engine::fireEvery(std::int64_t tick, TickContext& ctx) {
    const EffectTable& table = *ctx.table;
    for (std::uint32_t i : table.firing[triggerKind<trigger::Every>()]) {
        const Effect& effect = table.active.effects[i];
        const std::int64_t seconds = std::get<trigger::Every>(effect.trigger).seconds;
        // With 5 seconds, an effect is due at ticks 0, 5 and 10. Effects that are not due are
        // skipped before the roll and use up no random number; an interval below 1 never fires.
        if (seconds < 1 || tick % seconds != 0) {
            continue;
        }
        if (!state.rng.roll(effect.chance)) {
            continue;
        }
        apply(effect, table.active.sources[i], std::nullopt, 0, 0, ctx);
    }
}

}  // namespace kestrovan
