#include <algorithm>
#include <map>

#include "core/Engine.h"
#include "core/EngineCache.h"

namespace kestrovan {

namespace {

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

void Engine::stun(std::int64_t index, std::int64_t attacks) {
    Monster& monster = state.run.monsters[static_cast<std::size_t>(index)];
    const std::int64_t given = monster.isBoss && attacks > 0 ? 1 : attacks;
    monster.stunnedAttacks = std::max(monster.stunnedAttacks, given);
}

namespace {

/// An explosion's hits have no event of their own; it records the caps.
struct RecordCaps {
    std::map<std::int64_t, double>* caps;
    void operator()(std::int64_t slot, double damage, bool capped) const {
        if (capped) {
            (*caps)[slot] = damage;
        }
    }
};

}  // namespace

void Engine::apply(const Effect& effect, const ImpactSource& source, std::optional<std::int64_t> target,
                   double hitDamage, std::int64_t depth, TickContext& ctx) {
    auto& run = state.run;
    const auto slotCount = static_cast<std::int64_t>(run.monsters.size());
    const auto alive = [&](std::int64_t slot) {
        return slot >= 0 && slot < slotCount && run.monsters[static_cast<std::size_t>(slot)].health > 0;
    };
    const bool targetInRange = target.has_value() && *target >= 0 && *target < slotCount;

    std::visit(
        Overloaded{
            [&](const action::Chain& chain) {
                if (!targetInRange) {
                    return;
                }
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
                for (std::int64_t slot = *target + 1; slot < slotCount && candidates.size() < count; ++slot) {
                    if (alive(slot)) {
                        candidates.push_back(slot);
                    }
                }
                for (std::size_t k = 0; k < candidates.size(); ++k) {
                    effectHit(candidates[k], d, source, killcause::Strike{}, ctx,
                              AnnounceWith<event::ChainHit>{&ctx.events});
                }
            },
            [&](const action::SplashAll& splash) {
                if (!targetInRange) {
                    return;
                }
                const double d = hitDamage * splash.fraction;
                for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                    if (slot != *target) {
                        effectHit(slot, d, source, killcause::Splash{}, ctx, AnnounceWith<event::Splash>{&ctx.events});
                    }
                }
            },
            [&](const action::Stun& stunAction) {
                if (!targetInRange || !alive(*target)) {
                    return;
                }
                stun(*target, stunAction.attacks);
                ctx.events.push_back(event::Stunned{*target});
            },
            [&](const action::Poison& poison) {
                if (!targetInRange || !alive(*target)) {
                    return;
                }
                Monster& monster = run.monsters[static_cast<std::size_t>(*target)];
                const double perSecond = ctx.stats.attack * poison.fraction;
                const bool wasPoisoned = monster.poisonSeconds != 0;
                if (monster.poisonPerSecond < perSecond) {
                    monster.poisonSource = source;
                }
                monster.poisonPerSecond = std::max(monster.poisonPerSecond, perSecond);
                monster.poisonSeconds = poison.seconds;
                ctx.events.push_back(event::PoisonApplied{*target});
                if (!wasPoisoned && monster.bossKind == BossKind::unthawed && rules.trollRegenShare > 0) {
                    ctx.events.push_back(event::RegenerationStopped{*target});
                }
            },
            [&](const action::Execute& execute) {
                if (!targetInRange || !alive(*target)) {
                    return;
                }
                Monster& monster = run.monsters[static_cast<std::size_t>(*target)];
                if (monster.isBoss || !(monster.health <= monster.maxHealth * execute.fraction)) {
                    return;
                }
                const double health = monster.health;
                damageTotal += health;
                creditDamage(health, source, ctx);
                monster.health = 0;
                ctx.events.push_back(event::Executed{*target});
                kill(*target, killcause::Execute{}, ctx);
            },
            [&](const action::Explode& explode) {
                if (!targetInRange) {
                    return;
                }
                const double blast = run.monsters[static_cast<std::size_t>(*target)].maxHealth * explode.fraction;
                const std::size_t insertAt = ctx.events.size();
                std::map<std::int64_t, double> caps;
                const KillCause cause = killcause::Explosion{depth + 1, source};
                for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                    if (slot != *target) {
                        effectHit(slot, blast, source, cause, ctx, RecordCaps{&caps});
                    }
                }
                ctx.events.insert(ctx.events.begin() + static_cast<std::ptrdiff_t>(insertAt),
                                  event::Exploded{*target, blast, std::move(caps)});
            },
            [&](const action::Heal& heal) {
                const double maximum = currentStats().maxHealth;
                const double healed = std::min(run.heroHealth + maximum * heal.fraction, maximum);
                const double rise = healed - run.heroHealth;
                const bool rose = healed > run.heroHealth;
                run.heroHealth = healed;
                if (rose) {
                    ctx.events.push_back(event::Healed{rise});
                    creditSupport(rise, source);
                }
            },
            [&](const action::Shield& shield) {
                const double amount = currentStats().maxHealth * shield.fraction;
                if (amount > run.shield) {
                    run.shield = amount;
                    run.shieldSource = source;
                    ctx.events.push_back(event::Shielded{amount});
                }
            },
            [&](const action::DamageAll& damageAll) {
                const double d = ctx.stats.attack * damageAll.fraction;
                for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                    effectHit(slot, d, source, killcause::DamageAll{}, ctx, AnnounceWith<event::Splash>{&ctx.events});
                }
            },
            [&](const action::StunAll& stunAll) {
                for (std::int64_t slot = 0; slot < slotCount; ++slot) {
                    if (alive(slot)) {
                        stun(slot, stunAll.attacks);
                        ctx.events.push_back(event::Stunned{slot});
                    }
                }
            },
            [&](const action::Thorns& thorns) {
                if (!targetInRange) {
                    return;
                }
                effectHit(*target, hitDamage * thorns.fraction, source, killcause::Thorns{}, ctx,
                          AnnounceWith<event::Thorns>{&ctx.events});
            },
            [](const auto&) {
                // Modifiers shape the hero numbers and never act.
            },
        },
        effect.action);
}

}  // namespace kestrovan
