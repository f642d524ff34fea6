#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/Effect.h"
#include "core/GameEvent.h"
#include "core/HeroStats.h"
#include "core/ImpactSource.h"

namespace kestrovan {

/// Every effect that shapes the hero, with a parallel list of equal length naming each one's source.
struct ActiveEffects {
    std::vector<Effect> effects;
    std::vector<ImpactSource> sources;

    bool operator==(const ActiveEffects&) const = default;
};

/// A passive attack-percent effect's source and value; plain hits are credited by these shares.
struct AttackShare {
    ImpactSource source;
    double value = 0;

    bool operator==(const AttackShare&) const = default;
};

/// The active effects prepared for a tick: the effects and sources, the attack shares, the sums
/// that shape the hero numbers, and for each trigger kind the positions of the effects that can
/// fire (modifiers never fire), in list order. Immutable once built and shared between ticks.
struct EffectTable {
    static constexpr std::size_t triggerKinds = std::variant_size_v<Trigger::variant>;

    ActiveEffects active;
    std::vector<AttackShare> attackShares;
    double attackShareTotal = 0;
    EffectSums sums;
    std::array<std::vector<std::uint32_t>, triggerKinds> firing;

    static std::shared_ptr<const EffectTable> build(ActiveEffects active);
};

/// The position of trigger case T in the trigger variant.
template <typename T>
constexpr std::size_t triggerKind() {
    return Trigger::variant(std::in_place_type<T>).index();
}

/// The working state of one tick, passed to every step of it.
struct TickContext {
    /// Events of this tick in order of occurrence; the tick's result.
    std::vector<GameEvent> events;
    /// This second is a rested second (kill rewards use the rest multiplier).
    bool restBonus = false;
    /// The active effects at the start of the tick.
    std::shared_ptr<const EffectTable> table;
    /// The hero numbers at the start of the tick; every step uses these.
    HeroStats stats;
    /// Slots of monsters killed this tick whose kind spawns a roachling.
    std::vector<std::int64_t> pendingRoachlings;
    /// Strongest spore damage per second released this tick.
    std::optional<double> pendingSpores;
    /// Strongest venom damage per second applied this tick.
    std::optional<double> pendingVenom;
    /// A brood call waits to be served.
    bool pendingBrood = false;
    /// Whether the most recent hit-cap check capped the damage.
    bool gateCapped = false;

    TickContext(bool restBonus, std::vector<Effect> effects, std::vector<ImpactSource> sources, HeroStats stats);
    TickContext(bool restBonus, std::shared_ptr<const EffectTable> table, HeroStats stats);

    const std::vector<AttackShare>& attackShares() const { return table->attackShares; }
    double attackShareTotal() const { return table->attackShareTotal; }
};

}  // namespace kestrovan
