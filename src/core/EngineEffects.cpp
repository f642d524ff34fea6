/*
 * Carries out a single effect once it has fired. The kind of action selects one branch, which
 * either changes the state directly (stun, poison, heal, shield) or sends hits through effectHit,
 * where shells, stoneskin and hit caps apply. Such a hit can kill, and the death can fire further
 * effects that enter apply again before the first call is done, so branches fix their damage up
 * front and check slots as they go.
 */
#include <algorithm>
#include <map>

#include "core/Engine.h"
#include "core/EngineCache.h"

namespace kestrovan {

namespace {

/// The position of action case T in the action variant.
template <typename T>
constexpr std::size_t actionKind() {
    // Builds an empty case only to ask for its index. Being constexpr, the result can serve as a
    // case label, so the switch follows the variant even if its cases are reordered.
    return Action::variant(std::in_place_type<T>).index();
}

}  // namespace

void Engine::stun(std::int64_t index, std::int64_t attacks) {
    Monster& monster = state.run.monsters[static_cast<std::size_t>(index)];
    // A boss loses at most one attack per stun. Stuns do not add up either: with 2 attacks left to
    // lose, a stun of 3 makes it 3, not 5.
    const std::int64_t given = monster.isBoss && attacks > 0 ? 1 : attacks;
    monster.stunnedAttacks = std::max(monster.stunnedAttacks, given);
}

namespace {

/// An explosion's hits have no event of their own; it records the caps.
struct RecordCaps {
    // Points at the caller's map, since effectHit takes the announcer by value and a map held here
    // would be lost with the copy.
    std::map<std::int64_t, double>* caps;
    void operator()(std::int64_t slot, double damage, bool capped) const {
        if (capped) {
            (*caps)[slot] = damage;
        }
    }
};

}  // namespace

// Applies the effect without looking at its chance; fireOnKill rolls that before calling. Chain,
// splash and thorns scale hitDamage, while poison and DamageAll start from the hero's attack. Only
// an explosion uses depth.
void Engine::apply(const Effect& effect, const ImpactSource& source, std::optional<std::int64_t> target,
                   double hitDamage, std::int64_t depth, TickContext& ctx) {
    auto& run = state.run;
    const auto slotCount = static_cast<std::int64_t>(run.monsters.size());
    const auto alive = [&](std::int64_t slot) {
        return slot >= 0 && slot < slotCount && run.monsters[static_cast<std::size_t>(slot)].health > 0;
    };
    // In range does not mean alive. An explosion starts from a monster that has just died, so only
    // the branches that need a living target test for that as well.
    const bool targetInRange = target.has_value() && *target >= 0 && *target < slotCount;
    const Action& action = effect.action;

    // One case per acting kind; modifiers shape the hero numbers and never act.
    switch (action.index()) {
        case actionKind<action::Chain>(): {
            if (!targetInRange) {
                return;
            }
            // Every link of the chain takes the same damage; it does not fade from one to the
            // next.
            const auto& chain = *std::get_if<action::Chain>(&action);
            const double d = hitDamage * chain.fraction;
            const auto count = static_cast<std::size_t>(std::max<std::int64_t>(chain.targets, 0));
            if (run.bossFight.has_value()) {
                const SlotList order = frontToBackSlots();
                SlotList candidates;
                for (std::size_t k = 0; k < order.size(); ++k) {
                    if (order[k] != *target) {
                        candidates.push_back(order[k]);
                    }
                }
                for (std::size_t k = 0; k < candidates.size() && k < count; ++k) {
                    effectHit(candidates[k], d, source, killcause::Strike{}, ctx,
                              AnnounceWith<event::ChainHit>{&ctx.events});
                }
                return;
            }
            // Outside a fight: the living slots after the target, as they stood when the chain began.
            SlotList candidates;
            // With 2 targets, the hit on slot 1, slot 2 dead and slots 3 and 4 alive, the chain
            // goes to 3 and 4. Slots before the target are not reached. The list is fixed first,
            // so a candidate that dies meanwhile is not replaced.
            for (std::int64_t slot = *target + 1; slot < slotCount && candidates.size() < count; ++slot) {
                if (alive(slot)) {
                    candidates.push_back(slot);
                }
            }
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                effectHit(candidates[k], d, source, killcause::Strike{}, ctx,
                          AnnounceWith<event::ChainHit>{&ctx.events});
            }
            return;
        }
        case actionKind<action::SplashAll>(): {
            if (!targetInRange) {
                return;
            }
            const double d = hitDamage * std::get_if<action::SplashAll>(&action)->fraction;
            for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                if (slot != *target) {
                    effectHit(slot, d, source, killcause::Splash{}, ctx, AnnounceWith<event::Splash>{&ctx.events});
                }
            }
            return;
        }
        case actionKind<action::Stun>(): {
            if (!targetInRange || !alive(*target)) {
                return;
            }
            stun(*target, std::get_if<action::Stun>(&action)->attacks);
            ctx.events.push_back(event::Stunned{*target});
            return;
        }
        case actionKind<action::Poison>(): {
            if (!targetInRange || !alive(*target)) {
                return;
            }
            const auto& poison = *std::get_if<action::Poison>(&action);
            Monster& monster = run.monsters[static_cast<std::size_t>(*target)];
            const double perSecond = ctx.stats.attack * poison.fraction;
            const bool wasPoisoned = monster.poisonSeconds != 0;
            // A weaker poison renews the time but not the rate or the credit: 5 per second on top
            // of 8 stays at 8 under the old source. The comparison must come before the rate is
            // raised below.
            if (monster.poisonPerSecond < perSecond) {
                monster.poisonSource = source;
            }
            monster.poisonPerSecond = std::max(monster.poisonPerSecond, perSecond);
            monster.poisonSeconds = poison.seconds;
            ctx.events.push_back(event::PoisonApplied{*target});
            if (!wasPoisoned && monster.bossKind == BossKind::unthawed && rules.trollRegenShare > 0) {
                ctx.events.push_back(event::RegenerationStopped{*target});
            }
            return;
        }
        case actionKind<action::Execute>(): {
            if (!targetInRange || !alive(*target)) {
                return;
            }
            Monster& monster = run.monsters[static_cast<std::size_t>(*target)];
            // The limit is inclusive: at a fraction of 0.1, a monster with a maximum of 200 is
            // executed at 20 health or less.
            if (monster.isBoss ||
                !(monster.health <= monster.maxHealth * std::get_if<action::Execute>(&action)->fraction)) {
                return;
            }
            const double health = monster.health;
            // This path does not use dealDamage, so the remaining health is booked by hand and no
            // shell, stoneskin or cap can stop it. Health must be 0 before kill runs.
            damageTotal += health;
            creditTo(health, source);
            monster.health = 0;
            ctx.events.push_back(event::Executed{*target});
            kill(*target, killcause::Execute{}, ctx);
            return;
        }
        case actionKind<action::Explode>(): {
            if (!targetInRange) {
                return;
            }
            const double blast = run.monsters[static_cast<std::size_t>(*target)].maxHealth *
                                 std::get_if<action::Explode>(&action)->fraction;
            // The explosion's event needs the caps, which are known only after its hits, yet it
            // has to stand before the events those hits cause. The position is kept as an index
            // because growing the vector would invalidate an iterator.
            const std::size_t insertAt = ctx.events.size();
            std::map<std::int64_t, double> caps;
            // Kills by this blast carry the next depth and the same source, which fireOnKill reads
            // to limit and credit chained explosions.
            const KillCause cause = killcause::Explosion{depth + 1, source};
            for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                if (slot != *target) {
                    effectHit(slot, blast, source, cause, ctx, RecordCaps{&caps});
                }
            }
            ctx.events.insert(ctx.events.begin() + static_cast<std::ptrdiff_t>(insertAt),
                              event::Exploded{*target, blast, std::move(caps)});
            return;
        }
        case actionKind<action::Heal>(): {
            const double maximum = currentStats().maxHealth;
            // At 90 of 100 with a fraction of 0.2 the hero ends at 100, and only the 10 really
            // gained are announced and credited.
            const double healed =
                std::min(run.heroHealth + maximum * std::get_if<action::Heal>(&action)->fraction, maximum);
            const double rise = healed - run.heroHealth;
            const bool rose = healed > run.heroHealth;
            run.heroHealth = healed;
            if (rose) {
                ctx.events.push_back(event::Healed{rise});
                creditSupport(rise, source);
            }
            return;
        }
        case actionKind<action::Shield>(): {
            const double amount = currentStats().maxHealth * std::get_if<action::Shield>(&action)->fraction;
            // Shields do not add up: 30 on top of 40 changes nothing, while 50 replaces it and
            // takes over the credit for what is absorbed later.
            if (amount > run.shield) {
                run.shield = amount;
                run.shieldSource = source;
                ctx.events.push_back(event::Shielded{amount});
            }
            return;
        }
        case actionKind<action::DamageAll>(): {
            const double d = ctx.stats.attack * std::get_if<action::DamageAll>(&action)->fraction;
            for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                effectHit(slot, d, source, killcause::DamageAll{}, ctx, AnnounceWith<event::Splash>{&ctx.events});
            }
            return;
        }
        case actionKind<action::StunAll>(): {
            const std::int64_t attacks = std::get_if<action::StunAll>(&action)->attacks;
            for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                if (alive(slot)) {
                    stun(slot, attacks);
                    ctx.events.push_back(event::Stunned{slot});
                }
            }
            return;
        }
        case actionKind<action::Thorns>(): {
            if (!targetInRange) {
                return;
            }
            // The target here is the monster that struck. A blow of 20 with a fraction of 0.5
            // returns 10.
            effectHit(*target, hitDamage * std::get_if<action::Thorns>(&action)->fraction, source, killcause::Thorns{},
                      ctx, AnnounceWith<event::Thorns>{&ctx.events});
            return;
        }
        default:
            return;
    }
}

}  // namespace kestrovan
