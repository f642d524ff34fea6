#pragma once

#include <cstdint>
#include <variant>

#include "core/Identifiers.h"

namespace kestrovan {

/// When an effect acts. The cases carry their payloads as small structs.
namespace trigger {
/// On each tick whose run tick count is a multiple of `seconds` (at least 1), with no target.
struct Every {
    std::int64_t seconds = 1;
    bool operator==(const Every&) const = default;
};
/// Never fires; its stat actions and modifiers shape the hero numbers.
struct Passive {
    bool operator==(const Passive&) const = default;
};
/// After each main hit that lands, aimed at the struck monster.
struct OnHit {
    bool operator==(const OnHit&) const = default;
};
/// After each critical main hit, before the on-hit effects.
struct OnCrit {
    bool operator==(const OnCrit&) const = default;
};
/// When a monster dies, aimed at the dead monster's slot.
struct OnKill {
    bool operator==(const OnKill&) const = default;
};
/// Once per landed monster blow, aimed at the attacker.
struct OnHurt {
    bool operator==(const OnHurt&) const = default;
};
/// When a wave spawns or a boss fight's first wave start is due, with no target.
struct WaveStart {
    bool operator==(const WaveStart&) const = default;
};
/// When the hero's shield breaks, with no target.
struct OnShieldBroken {
    bool operator==(const OnShieldBroken&) const = default;
};
}  // namespace trigger

struct Trigger : std::variant<trigger::Every, trigger::Passive, trigger::OnHit, trigger::OnCrit, trigger::OnKill,
                              trigger::OnHurt, trigger::WaveStart, trigger::OnShieldBroken> {
    using variant::variant;
};

/// What an effect does. "Fraction" payloads scale a base that the effect's use names.
namespace action {
/// Modifier: adds `value` to `stat` when the trigger is passive.
struct Stat {
    kestrovan::Stat stat = kestrovan::Stat::attackPercent;
    double value = 0;
    bool operator==(const Stat&) const = default;
};
/// Hits up to `targets` further monsters for fraction × the triggering hit's damage.
struct Chain {
    std::int64_t targets = 0;
    double fraction = 0;
    bool operator==(const Chain&) const = default;
};
/// Hits every other living monster for fraction × the triggering hit's damage.
struct SplashAll {
    double fraction = 0;
    bool operator==(const SplashAll&) const = default;
};
/// The target loses its next `attacks` attacks (bosses at most 1).
struct Stun {
    std::int64_t attacks = 0;
    bool operator==(const Stun&) const = default;
};
/// Poisons the target for fraction × hero attack per second, for `seconds`.
struct Poison {
    double fraction = 0;
    std::int64_t seconds = 0;
    bool operator==(const Poison&) const = default;
};
/// Kills a non-boss target whose health is at most fraction × its max health.
struct Execute {
    double fraction = 0;
    bool operator==(const Execute&) const = default;
};
/// The target explodes for fraction × its max health on every other living monster.
struct Explode {
    double fraction = 0;
    bool operator==(const Explode&) const = default;
};
/// Heals the hero by fraction × max health.
struct Heal {
    double fraction = 0;
    bool operator==(const Heal&) const = default;
};
/// Gives the hero a shield of fraction × max health, if larger than the current one.
struct Shield {
    double fraction = 0;
    bool operator==(const Shield&) const = default;
};
/// Hits every living monster for fraction × hero attack.
struct DamageAll {
    double fraction = 0;
    bool operator==(const DamageAll&) const = default;
};
/// Stuns every living monster (bosses at most 1 attack).
struct StunAll {
    std::int64_t attacks = 0;
    bool operator==(const StunAll&) const = default;
};
/// Strikes the attacking monster back for fraction × the blow's damage.
struct Thorns {
    double fraction = 0;
    bool operator==(const Thorns&) const = default;
};
/// Modifier: factor on the rewards of executed monsters (several multiply).
struct ExecuteRewardMultiplier {
    double multiplier = 1;
    bool operator==(const ExecuteRewardMultiplier&) const = default;
};
/// Modifier: rarity rolls per item drop (the largest counts).
struct RarityRolls {
    std::int64_t rolls = 1;
    bool operator==(const RarityRolls&) const = default;
};
/// Modifier: how many links an explosion chain may have (the largest counts).
struct ExplosionDepth {
    std::int64_t depth = 1;
    bool operator==(const ExplosionDepth&) const = default;
};
/// Modifier: once per wave the hero survives a lethal blow with fraction × max health.
struct LethalSave {
    double fraction = 0;
    bool operator==(const LethalSave&) const = default;
};
/// Modifier: replaces the targets and fraction of the mage's class chain.
struct ClassChain {
    std::int64_t targets = 0;
    double fraction = 0;
    bool operator==(const ClassChain&) const = default;
};
/// Modifier: replaces the fraction of the cleric's class heal.
struct ClassHeal {
    double fraction = 0;
    bool operator==(const ClassHeal&) const = default;
};
/// Modifier: with an on-hurt trigger, the effect's chance is added to the dodge chance.
struct Dodge {
    bool operator==(const Dodge&) const = default;
};
/// Modifier: with a passive trigger, the first hero hit on each monster is critical.
struct FirstHitCrit {
    bool operator==(const FirstHitCrit&) const = default;
};
}  // namespace action

struct Action
    : std::variant<action::Stat, action::Chain, action::SplashAll, action::Stun, action::Poison, action::Execute,
                   action::Explode, action::Heal, action::Shield, action::DamageAll, action::StunAll, action::Thorns,
                   action::ExecuteRewardMultiplier, action::RarityRolls, action::ExplosionDepth, action::LethalSave,
                   action::ClassChain, action::ClassHeal, action::Dodge, action::FirstHitCrit> {
    using variant::variant;

    /// Modifiers never fire, whatever their trigger; they shape the hero numbers instead.
    bool isModifier() const;
};

/// When an effect acts, how likely it is per trigger, and what it does.
struct Effect {
    Trigger trigger;
    /// Probability per trigger; 1 or more always fires without drawing a random number.
    double chance = 1;
    Action action;

    /// A trigger `every` with fewer than 1 second is a programming error and stops the program.
    Effect(Trigger trigger, double chance, Action action);

    bool operator==(const Effect&) const = default;
};

}  // namespace kestrovan
