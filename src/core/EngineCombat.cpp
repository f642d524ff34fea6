/*
 * Resolves the blows of a fight in both directions and what follows from a death. The hero's hit
 * and the hits of effects end in dealDamage, which books the damage and hands a monster that has
 * just died to kill; kill pays the reward and fires on-kill effects, whose hits can come back to
 * dealDamage. The monsters' turn gathers its blows first and takes them from shield and health as
 * one sum. Roachlings, spores and venom are queued in the tick context. Random draws share one
 * generator, so reordering steps changes which draw each gets.
 */
#include <algorithm>
#include <string>

#include "base/Saturating.h"
#include "core/Engine.h"
#include "core/EngineCache.h"

namespace kestrovan {

namespace {

/// Level-ups paid by one kill at most; only a damaged game or extreme rules come near it.
constexpr int maxLevelUpsPerKill = 100000;

/// One second of a lasting harm on the hero (spores or venom), announced with a `Tick` event;
/// true when the harm runs out with this second.
template <typename Tick>
bool sufferHarm(std::optional<std::int64_t>& seconds, std::optional<double>& perSecond, double& heroHealth,
                TickContext& ctx) {
    if (!seconds.has_value() || *seconds <= 0 || !perSecond.has_value()) {
        return false;
    }
    // The stored rate is raw; the hero's damage multiplier is applied as each second passes, so a
    // change to it also affects a harm that is already running.
    const double damage = *perSecond * ctx.stats.damageTakenMultiplier;
    heroHealth -= damage;
    ctx.events.push_back(Tick{damage});
    *seconds -= 1;
    // A harm with 3 seconds left hurts on three calls: the first two leave 2 and 1 and return
    // false, the third reaches 0, clears both fields and returns true.
    if (*seconds != 0) {
        return false;
    }
    seconds.reset();
    perSecond.reset();
    return true;
}

}  // namespace

// Takes damage off one slot, books it and starts the death. Only health the monster still had is
// booked: at 30 health, a hit of 50 adds 30 to damageTotal and leaves the health at -20. A slot
// that was dead already books nothing and is not killed a second time, so its reward is not paid
// twice.
void Engine::dealDamage(std::int64_t slot, double damage, const std::optional<ImpactSource>& source,
                        const KillCause& cause, TickContext& ctx) {
    auto& monsters = state.run.monsters;
    const auto index = static_cast<std::size_t>(slot);
    const bool wasAlive = monsters[index].health > 0;
    if (wasAlive) {
        const double dealt = std::min(monsters[index].health, damage);
        damageTotal += dealt;
        if (source.has_value()) {
            creditTo(dealt, *source);
        } else {
            creditDamage(dealt, source, ctx);
        }
    }
    monsters[index].health -= damage;
    if (state.run.bossFight.has_value()) {  // the three checks act only during a fight
        announceBossPhases(slot, ctx);
        crackTower(slot, ctx);
        callBrood(slot, ctx);
    }
    // Health is read again after the boss checks above, so the decision rests on whatever they
    // left. The monster must still be in its slot when kill runs, because kill reads its traits,
    // kind and boss flag from there.
    if (wasAlive && monsters[index].health <= 0) {
        kill(slot, cause, ctx);
    }
}

void Engine::mainHit(std::int64_t target, TickContext& ctx) {
    auto& run = state.run;
    // 1. A frozen hero loses this hit.
    if (run.heroFrozen.value_or(false)) {
        run.heroFrozen.reset();
        ctx.events.push_back(event::HeroThawed{});
        return;
    }
    const auto index = static_cast<std::size_t>(target);
    const MonsterTraits& monsterTraits = traitsOf(run.monsters[index]);

    // 2. Miss.
    double missChance = monsterTraits.missChance;
    // Ink replaces the monster's own miss chance; the two are neither added nor compared.
    if (run.bossFight.has_value() && run.bossFight->inkSeconds.value_or(0) > 0) {
        missChance = rules.inkMissChance;
    }
    // No draw is spent when the monster cannot be missed. A miss ends the hit before the first-hit
    // flag, the shell and the triggers are touched.
    if (missChance > 0 && state.rng.next() < missChance) {
        ctx.events.push_back(event::Missed{target});
        return;
    }

    // 3. Both draws are always made from here on.
    const double critDraw = state.rng.next();
    const double varianceDraw = state.rng.next();

    // 4. Critical.
    Monster& monster = run.monsters[index];
    // The critical draw has been taken even when the first hit is critical anyway, so that bonus
    // does not shift later draws. The flag is set before the shell is checked: a first hit that
    // the shell blocks still uses up the guaranteed critical.
    const bool critical = (ctx.stats.firstHitCrit && !monster.hitOnce) || critDraw < ctx.stats.critChance;
    monster.hitOnce = true;

    // 5. Shell.
    ctx.gateCapped = false;
    // A blocked hit ends here, with no damage, no sting and no on-hit or on-crit effects.
    if (monsterTraits.shell && !monster.shellUsed.value_or(false)) {
        monster.shellUsed = true;
        ctx.events.push_back(event::Blocked{target, true});
        return;
    }

    // 6. Damage.
    const double v = rules.damageVariance;
    double damage =
        ((1 - v) + v * (varianceDraw + varianceDraw)) * ctx.stats.attack * (critical ? ctx.stats.critMultiplier : 1.0);
    // Stoneskin scales the damage before the cap is checked, so the cap bounds the final figure.
    // capHit lowers the variable in place, and the event, the damage and the triggers below all
    // use the lowered value.
    damage = stoneskinScaled(target, damage);

    // 7. Hit cap.
    capHit(target, monsterTraits, damage, ctx);

    // 8, 9.
    ctx.events.push_back(event::HeroAttacked{target, damage, critical});
    // Kept from before the hit, because dealDamage lowers the health and a revival may raise it
    // again; the sting needs what was there to lose.
    const double healthBefore = monster.health;
    dealDamage(target, damage, std::nullopt, killcause::Hit{}, ctx);

    // 10. Sting.
    if (monsterTraits.stingShare > 0) {
        // The sting is a share of the health really lost: 10 health hit for 25 with a share of 0.1
        // stings for 1, before the hero's damage multiplier. The limit from stingCapAttacks is
        // applied before that multiplier too.
        const double dealt = std::min(healthBefore, damage);
        if (dealt > 0) {
            const double sting =
                std::min(dealt * monsterTraits.stingShare, rules.stingCapAttacks * stageMonsterAttack());
            const double lost = ctx.stats.damageTakenMultiplier * sting;
            run.heroHealth -= lost;
            ctx.events.push_back(event::Stung{target, lost});
        }
    }

    // 11.
    if (critical) {
        fire(triggerKind<trigger::OnCrit>(), target, damage, 0, ctx);
    }
    // Runs after the critical effects and after any death the hit caused, so the target may
    // already be dead. The damage handed on is the full hit, including the part beyond the
    // monster's remaining health.
    fire(triggerKind<trigger::OnHit>(), target, damage, 0, ctx);
}

void Engine::tickPoison(TickContext& ctx) {
    auto& monsters = state.run.monsters;
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        Monster& monster = monsters[i];
        if (!(monster.health > 0) || monster.poisonSeconds <= 0) {
            continue;
        }
        // The second is spent before the hit, so it is gone even when a shell blocks the tick. The
        // hit goes through effectHit, so stoneskin and the hit cap apply to poison as well.
        monster.poisonSeconds -= 1;
        effectHit(static_cast<std::int64_t>(i), monster.poisonPerSecond,
                  monster.poisonSource.value_or(basicAttackSource()), killcause::Poison{}, ctx,
                  AnnounceWith<event::PoisonTick>{&ctx.events});
    }
}

// Picks the most wounded living monster by share of health, not by points: 50 of 200 (0.25) is
// chosen over 40 of 100 (0.4). On a tie the lower slot stays, since only a strictly smaller share
// replaces it. Gives nothing when no other monster is wounded.
std::optional<std::int64_t> Engine::healTarget(std::int64_t besides) const {
    const auto& monsters = state.run.monsters;
    std::optional<std::int64_t> best;
    double bestShare = 0;
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        const auto slot = static_cast<std::int64_t>(i);
        const Monster& monster = monsters[i];
        // Whatever passes has health above 0 and below its maximum, so the maximum is positive and
        // the division below cannot be by zero.
        if (slot == besides || !(monster.health > 0) || !(monster.health < monster.maxHealth)) {
            continue;
        }
        const double share = monster.health / monster.maxHealth;
        if (!best.has_value() || share < bestShare) {
            best = slot;
            bestShare = share;
        }
    }
    return best;
}

// Plays the monsters' turn: fixes who is alive, runs the countdowns, picks the actors, and lets
// each one heal, prepare or strike. Strikes are only recorded during that loop; shield and health
// are charged afterwards, and on-hurt effects fire last, so nothing they do can change who struck
// this turn.
void Engine::counterAttack(TickContext& ctx) {
    auto& run = state.run;
    auto& monsters = run.monsters;

    // 1. Alive.
    SlotList alive;
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        if (monsters[i].health > 0) {
            alive.push_back(static_cast<std::int64_t>(i));
        }
    }
    // 2. Countdowns.
    for (std::size_t k = 0; k < alive.size(); ++k) {
        Monster& monster = monsters[static_cast<std::size_t>(alive[k])];
        // An empty countdown means ready. One set to 4 falls to 3, 2 and 1 on the next three turns
        // and is cleared on the fourth, before actors are chosen, so the monster can use it again
        // that same turn. Stunned monsters count down too.
        if (monster.reloadSeconds.has_value()) {
            if (*monster.reloadSeconds < 2) {
                monster.reloadSeconds.reset();
            } else {
                *monster.reloadSeconds -= 1;
            }
        }
        if (monster.castSeconds.has_value()) {
            if (*monster.castSeconds < 2) {
                monster.castSeconds.reset();
            } else {
                *monster.castSeconds -= 1;
            }
        }
    }
    // 3. Wounded: the alive slots below their maximum health, looked at only for healers
    // (nothing heals or dies before the actors are chosen).
    const auto woundedOtherThan = [&](std::int64_t slot) {
        for (std::size_t k = 0; k < alive.size(); ++k) {
            const Monster& other = monsters[static_cast<std::size_t>(alive[k])];
            if (alive[k] != slot && other.health < other.maxHealth) {
                return true;
            }
        }
        return false;
    };
    // 4. Actors: the front, then the divers, loaded shooters and ready healers behind it.
    const std::size_t frontCount =
        std::min(alive.size(), static_cast<std::size_t>(std::max<std::int64_t>(rules.attackersAtOnce, 0)));
    // The front comes first in this list, and the main loop relies on that: an index below
    // frontCount means the actor stands in front.
    SlotList actors;
    for (std::size_t k = 0; k < frontCount; ++k) {
        actors.push_back(alive[k]);
    }
    // With attackersAtOnce at 2 and slots 0, 3 and 5 alive, 0 and 3 act whatever they are, while 5
    // acts only if its kind can do something from behind. A monster without a kind has no such
    // trait and waits.
    for (std::size_t k = frontCount; k < alive.size(); ++k) {
        const Monster& monster = monsters[static_cast<std::size_t>(alive[k])];
        if (!monster.kind.has_value()) {
            continue;
        }
        const MonsterTraits& t = traitsOf(*monster.kind);
        if (t.dives || (t.shoots && !monster.reloadSeconds.has_value()) ||
            (t.healShare > 0 && !monster.castSeconds.has_value() && woundedOtherThan(alive[k]))) {
            actors.push_back(alive[k]);
        }
    }
    // 5. Kind counts, taken over the monsters alive at the start (counted when a pack needs them).
    const auto aliveOfKind = [&](MonsterKind kind) {
        std::int64_t count = 0;
        for (std::size_t k = 0; k < alive.size(); ++k) {
            if (monsters[static_cast<std::size_t>(alive[k])].kind == kind) {
                ++count;
            }
        }
        return count;
    };
    // 6.
    const double base = stageMonsterAttack();
    const double bossFactor = run.bossFight.has_value() ? rules.bossAttackMultiplier : 1.0;

    // Scale and base stay apart so that the total can add up the scales before multiplying by a
    // common base.
    struct Blow {
        std::int64_t slot;
        double scale;
        double base;
    };
    std::array<Blow, 16> inlineBlows;
    std::vector<Blow> moreBlows;
    std::size_t blowCount = 0;
    const auto recordBlow = [&](const Blow& blow) {
        if (blowCount < inlineBlows.size()) {
            inlineBlows[blowCount] = blow;
        } else {
            // The first 16 blows need no allocation. The 17th finds the vector empty, copies the
            // 16 over and is appended, and from then on blowAt reads the vector, so the index of a
            // blow stays the same on both sides of the switch.
            if (moreBlows.empty()) {
                moreBlows.assign(inlineBlows.begin(), inlineBlows.end());
            }
            moreBlows.push_back(blow);
        }
        ++blowCount;
    };
    const auto blowAt = [&](std::size_t i) -> const Blow& {
        return blowCount <= inlineBlows.size() ? inlineBlows[i] : moreBlows[i];
    };

    // 7. Each actor in order.
    for (std::size_t a = 0; a < actors.size(); ++a) {
        const std::int64_t slot = actors[a];
        const bool inFront = a < frontCount;
        Monster& monster = monsters[static_cast<std::size_t>(slot)];
        if (!(monster.health > 0)) {
            continue;
        }
        // 1. Stun.
        if (monster.stunnedAttacks >= 1) {
            // A stun costs the whole turn, including a heal or a raised axe's blow. Only actors
            // reach this line, so a monster waiting behind the front keeps its stun for later.
            monster.stunnedAttacks -= 1;
            continue;
        }
        // 2. Traits (a boss has the plain ones).
        const MonsterTraits& t = traitsOf(monster);
        // In a boss fight the boss multiplier goes to every attacker but the brood beetle, so one
        // turn can hold blows with two different bases.
        const double factor = monster.kind == MonsterKind::broodBeetle ? 1.0 : bossFactor;
        // 3. Healer.
        if (t.healShare > 0 && !monster.castSeconds.has_value()) {
            // The patient is looked up again because an earlier healer may have filled the last
            // wounded monster. Without a patient the countdown stays clear; a healer in front then
            // strikes, and one behind does nothing.
            if (const auto j = healTarget(slot)) {
                monster.castSeconds = rules.healEverySeconds;
                Monster& patient = monsters[static_cast<std::size_t>(*j)];
                // Healing stops at the maximum: a share of 0.2 on a patient at 95 of 100 restores
                // 5, not 20.
                const double amount = std::min(t.healShare * patient.maxHealth, patient.maxHealth - patient.health);
                patient.health += amount;
                ctx.events.push_back(event::MonsterHealed{slot, *j, amount});
                continue;
            }
            if (!inFront) {
                continue;
            }
        }
        // 4. Dive.
        if (t.dives && !inFront) {
            ctx.events.push_back(event::Dove{slot});
        }
        // 5. Per-strike scale.
        double scale = t.attackScale / static_cast<double>(t.strikes);
        // 6. Pack.
        if (t.packBonus > 0 && monster.kind.has_value()) {
            // The count includes the actor itself, hence n - 1. Four of a kind with a bonus of 0.1
            // and a cap of 0.25 give min(0.3, 0.25), so each strike is scaled by 1.25.
            const std::int64_t n = aliveOfKind(*monster.kind);
            scale *= 1 + std::min(t.packBonus * static_cast<double>(n - 1), t.packCap);
        }
        // 7. Soul bolt.
        if (const std::int64_t every = monster.bossKind ? boltEvery(rules, *monster.bossKind) : 0;
            every > 0 && !monster.castSeconds.has_value()) {
            monster.castSeconds = every;
            scale *= rules.boltMultiplier;
            ctx.events.push_back(event::SoulBolt{slot});
        }
        // 8. First attack.
        if (t.firstAttackMultiplier != 1 && !monster.pounced.value_or(false)) {
            monster.pounced = true;
            scale *= t.firstAttackMultiplier;
            ctx.events.push_back(event::Pounced{slot});
        }
        // 9. Heavy blow.
        if (t.heavyBlowMultiplier != 1) {
            // A heavy blow takes two turns: the first raises the axe and strikes nothing, the
            // second lowers it and strikes with the multiplier. A stun in between leaves the axe
            // raised.
            if (!monster.axeRaised.value_or(false)) {
                monster.axeRaised = true;
                ctx.events.push_back(event::Windup{slot});
                continue;
            }
            monster.axeRaised.reset();
            scale *= t.heavyBlowMultiplier;
            ctx.events.push_back(event::HeavyBlow{slot});
        }
        // 10. Pistol.
        if (t.shoots && !monster.reloadSeconds.has_value()) {
            // Only a loaded pistol adds its multiplier. A shooter in front that is still reloading
            // goes on to strike at its ordinary scale.
            monster.reloadSeconds = rules.pistolEverySeconds;
            scale *= t.pistolMultiplier;
            ctx.events.push_back(event::PistolShot{slot});
        }
        // 11. Strikes.
        const double blowBase = base * factor;
        for (std::int64_t s = 0; s < t.strikes; ++s) {
            // Each strike is dodged on its own, and a dodged one brings no freeze, no venom and no
            // blow. With a dodge chance of 0 no draw is spent.
            if (ctx.stats.dodgeChance > 0 && state.rng.next() < ctx.stats.dodgeChance) {
                ctx.events.push_back(event::Dodged{slot});
                continue;
            }
            // The monster's single freeze is kept while the hero is already frozen, so it is not
            // wasted.
            if (t.freezes && !monster.freezeUsed.value_or(false) && !run.heroFrozen.value_or(false)) {
                monster.freezeUsed = true;
                run.heroFrozen = true;
                ctx.events.push_back(event::Froze{slot});
            }
            if (t.venomShare > 0) {
                ctx.events.push_back(event::Envenomed{slot});
                // Venom from several strikes does not add up; the strongest one counts. It is
                // taken from the stage attack without the boss factor.
                ctx.pendingVenom = std::max(ctx.pendingVenom.value_or(0), base * t.venomShare);
            }
            recordBlow(Blow{slot, scale, blowBase});
            // The event shows the strike before the shield, which is only charged against the sum
            // of all blows further down.
            ctx.events.push_back(event::HeroHit{slot, blowBase * ctx.stats.damageTakenMultiplier * scale});
        }
    }

    // 8. Total.
    if (blowCount == 0) {
        return;
    }
    // With one common base the scales are summed and multiplied once, which avoids rounding each
    // product. Blows with differing bases are multiplied one by one.
    bool oneBase = true;
    for (std::size_t i = 1; i < blowCount; ++i) {
        if (!(blowAt(i).base == blowAt(0).base)) {
            oneBase = false;
            break;
        }
    }
    double raw = 0;
    if (oneBase) {
        double scales = 0;
        for (std::size_t i = 0; i < blowCount; ++i) {
            scales += blowAt(i).scale;
        }
        raw = blowAt(0).base * scales;
    } else {
        for (std::size_t i = 0; i < blowCount; ++i) {
            raw += blowAt(i).scale * blowAt(i).base;
        }
    }
    double total = raw * ctx.stats.damageTakenMultiplier;

    // 9. Shield.
    if (run.shield > 0) {
        // A shield of 30 against a total of 50 absorbs 30, breaks, and lets 20 through to the
        // hero's health.
        const double absorbed = std::min(total, run.shield);
        run.shield -= absorbed;
        creditSupport(absorbed, run.shieldSource.value_or(basicAttackSource()));
        ctx.events.push_back(event::ShieldAbsorbed{absorbed});
        total -= absorbed;
        if (run.shield <= 0) {
            run.shield = 0;
            ctx.events.push_back(event::ShieldBroken{});
            // Fires after the shield is set to 0 and before the rest reaches the hero's health. A
            // shield raised by one of these effects does not absorb the remainder of this turn.
            fire(triggerKind<trigger::OnShieldBroken>(), std::nullopt, 0, 0, ctx);
        }
    }
    // 10.
    run.heroHealth -= total;
    // 11.
    for (std::size_t i = 0; i < blowCount; ++i) {
        // One firing per blow that landed, with its damage before the shield, so an on-hurt effect
        // works in full even when the shield took everything.
        const Blow blow = blowAt(i);
        fire(triggerKind<trigger::OnHurt>(), blow.slot, blow.scale * blow.base * ctx.stats.damageTakenMultiplier, 0,
             ctx);
    }
}

void Engine::tickSpores(TickContext& ctx) {
    auto& run = state.run;
    sufferHarm<event::SporeTick>(run.sporeSeconds, run.sporePerSecond, run.heroHealth, ctx);
}

// Clears the harms already in the run, each pair together because sufferHarm needs both halves.
// Venom or spores still pending in a tick context are not touched.
void Engine::cureHero() {
    auto& run = state.run;
    run.sporeSeconds.reset();
    run.sporePerSecond.reset();
    run.venomSeconds.reset();
    run.venomPerSecond.reset();
    run.heroFrozen.reset();
}

void Engine::tickVenom(TickContext& ctx) {
    auto& run = state.run;
    if (sufferHarm<event::VenomTick>(run.venomSeconds, run.venomPerSecond, run.heroHealth, ctx)) {
        ctx.events.push_back(event::VenomCleared{});
    }
}

// Settles a monster whose health has run out. A revival comes first and returns, so rewards,
// counts, drops and on-kill effects wait for the final death.
void Engine::kill(std::int64_t index, const KillCause& cause, TickContext& ctx) {
    auto& run = state.run;
    const auto i = static_cast<std::size_t>(index);
    // 1.
    const MonsterTraits& monsterTraits = traitsOf(run.monsters[i]);
    // 2. Revive.
    if (monsterTraits.revive.has_value() && !run.monsters[i].revived.value_or(false)) {
        // The health is set, not added to, so overkill is forgotten: a share of 0.5 on a maximum
        // of 200 gives 100 however hard the last hit was.
        run.monsters[i].health = *monsterTraits.revive * run.monsters[i].maxHealth;
        run.monsters[i].revived = true;
        ctx.events.push_back(event::MonsterRevived{index});
        return;
    }
    const std::optional<MonsterKind> kind = run.monsters[i].kind;
    const bool isBoss = run.monsters[i].isBoss;
    // 3. Count.
    if (monsterTraits.countsAsKill) {
        state.totalKills = saturatingAdd(state.totalKills, 1);
        run.kills = saturatingAdd(run.kills, 1);
        if (kind.has_value()) {
            const std::string& key = monsterKey(*kind);
            if (!state.grimoire.contains(key)) {
                state.grimoire.insert(key);
            }
            if (!run.killsByKind.has_value()) {
                run.killsByKind.emplace();
            }
            auto& count = (*run.killsByKind)[*kind];
            count = saturatingAdd(count, 1);
        }
    }
    // 4. Rewards.
    double multiplier = 1;
    if (isBoss) {
        multiplier = rules.bossRewardMultiplier;
    } else if (std::holds_alternative<killcause::Execute>(cause)) {
        multiplier = ctx.stats.executeRewardMultiplier;
    }
    reward(index, multiplier * monsterTraits.rewardShare, ctx);
    // 5. Drop.
    if (monsterTraits.countsAsKill) {
        // The draw is made for each counted kill whatever the chance, which keeps the random
        // sequence independent of loot bonuses. Chances multiply: 0.1 with factors 2 and 1.5 drops
        // at 0.3.
        const double draw = state.rng.next();
        if (draw < rules.dropChance * monsterTraits.dropMultiplier * ctx.stats.lootMultiplier) {
            dropLoot(saturatingAdd(ctx.stats.rarityRolls, monsterTraits.extraRarityRolls), Rarity::common, ctx.events);
        }
    }
    // 6.
    if (monsterTraits.spawnsRoachling) {
        // Only the slot is noted. Filling it now would put a living monster in the way of a splash
        // or explosion still running over the slots.
        ctx.pendingRoachlings.push_back(index);
    }
    // 7. Spores.
    if (monsterTraits.sporeShare > 0) {
        ctx.events.push_back(event::SporesReleased{index});
        ctx.pendingSpores = std::max(ctx.pendingSpores.value_or(0), monsterTraits.sporeShare * stageMonsterAttack());
    }
    // 8. Boss.
    if (isBoss) {
        // A boss drops this one without a chance draw, in addition to whatever the ordinary drop
        // above gave.
        dropLoot(ctx.stats.rarityRolls, Rarity::rare, ctx.events);
        run.bossesDefeated = saturatingAdd(run.bossesDefeated, 1);
        state.bossesDefeatedTotal = saturatingAdd(state.bossesDefeatedTotal, 1);
        state.highestBossDefeated = std::max(state.highestBossDefeated, run.stage);
        run.lastProgressTick = run.ticks;
        state.grimoire.insert("boss-" + std::to_string(run.stage));
        ctx.events.push_back(event::BossDefeated{run.stage});
    }
    // 9. On-kill effects.
    fireOnKill(index, cause, ctx);
}

// Runs the on-kill effects of the current table. The depth stops endless explosions: with
// explosionDepth at 2, a plain kill has depth 0 and may explode, kills by that blast have depth 1
// and may explode again, and kills at depth 2 may not.
void Engine::fireOnKill(std::int64_t index, const KillCause& cause, TickContext& ctx) {
    const auto* explosion = std::get_if<killcause::Explosion>(&cause);
    const std::int64_t depth = explosion != nullptr ? explosion->depth : 0;
    const EffectTable& table = *ctx.table;
    for (std::uint32_t i : table.firing[triggerKind<trigger::OnKill>()]) {
        const Effect& effect = table.active.effects[i];
        const bool explodes = std::holds_alternative<action::Explode>(effect.action);
        // Checked before the chance is rolled, so an explosion that is too deep spends no draw.
        if (explodes && !(depth < ctx.stats.explosionDepth)) {
            continue;
        }
        if (!state.rng.roll(effect.chance)) {
            continue;
        }
        // A chained explosion is credited to the source of the one that caused the kill, not to
        // the effect now firing.
        const ImpactSource& source = explodes && explosion != nullptr ? explosion->source : table.active.sources[i];
        apply(effect, source, index, 0, depth, ctx);
    }
}

void Engine::reward(std::int64_t target, double multiplier, TickContext& ctx) {
    auto& run = state.run;
    // 1.
    const double restFactor = ctx.restBonus ? rules.restMultiplier : 1.0;
    const double growth = stageRewardGrowth();
    // 2.
    const double xp = ctx.stats.xpMultiplier * rules.xpPerKill * growth * restFactor * multiplier;
    const double gold = ctx.stats.goldMultiplier * rules.goldPerKill * growth * restFactor * multiplier;
    // 3.
    run.xp += xp;
    run.gold += gold;
    run.goldEarned = run.goldEarned.value_or(0) + gold;
    ctx.events.push_back(event::MonsterKilled{target, xp, gold});
    // 4. Level-ups.
    for (int levels = 0; levels < maxLevelUpsPerKill; ++levels) {
        // The need is asked for again after every level, as it changes with the level. With 250
        // experience and needs of 100 and then 120, the hero gains two levels and keeps 30.
        const double needed = xpToNextLevelNow();
        if (!(run.xp >= needed)) {
            break;
        }
        run.xp -= needed;
        run.level = saturatingAdd(run.level, 1);
        run.pendingChoices = saturatingAdd(run.pendingChoices, 1);
        ctx.events.push_back(event::LevelUp{run.level});
    }
    // 5. Auto-forge, at most one level per kill.
    if (state.preferences.autoForge && run.gold >= forgeCostNow()) {
        payForge(ctx.events);
    }
}

void Engine::joinRoachlings(TickContext& ctx) {
    auto& run = state.run;
    for (std::int64_t slot : ctx.pendingRoachlings) {
        // Skips a slot that is out of range or holds a living monster. The latter also covers a
        // slot queued twice: the second entry finds the first roachling alive.
        if (slot < 0 || static_cast<std::size_t>(slot) >= run.monsters.size() ||
            run.monsters[static_cast<std::size_t>(slot)].health > 0) {
            continue;
        }
        const double health = rules.monsterHealth(run.stage) * traitsOf(MonsterKind::roachling).healthScale;
        run.monsters[static_cast<std::size_t>(slot)] = Monster(health, MonsterKind::roachling, std::nullopt);
        ctx.events.push_back(event::MonsterJoined{slot, MonsterKind::roachling});
    }
    ctx.pendingRoachlings.clear();
}

}  // namespace kestrovan
