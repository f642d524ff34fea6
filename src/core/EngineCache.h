#pragma once

// Internal to the engine's sources: the derived values an engine keeps between calls, and small
// helpers shared by the engine's parts.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "core/Engine.h"

namespace kestrovan {

inline constexpr std::size_t kindCount = allCases<MonsterKind>().size();

/// The monster traits read only the rules from ratStrikes to lichHealthScale, which stand
/// together in the rules.
inline constexpr std::size_t traitsRulesBegin = offsetof(Rules, ratStrikes);
inline constexpr std::size_t traitsRulesSize = offsetof(Rules, lichHealthScale) + sizeof(double) - traitsRulesBegin;

/// What the hero numbers depend on besides the active effects.
struct StatsKey {
    HeroClass heroClass{};
    std::int64_t level = 0;
    std::int64_t forgeLevel = 0;
    double weapon = 0;
    double armor = 0;
    double amulet = 0;
    double critChance = 0;
    double critMultiplier = 0;
    double forgeBonus = 0;
    double weaponAttack = 0;
    double amuletAttack = 0;
    double armorHealth = 0;
    double amuletHealth = 0;

    bool operator==(const StatsKey&) const = default;
};

struct Engine::Cache {
    // What the active effects were built from.
    HeroClass heroClass{};
    std::int64_t runesEarned = 0;
    double runePower = 0;
    decltype(RunState::upgradeLevels) upgradeLevels;
    decltype(GameState::runeLevels) runeLevels;
    decltype(RunState::evolutions) evolutions;
    std::vector<Effect> extraEffects;
    std::shared_ptr<const EffectTable> table;
    /// Set while a tick runs: nothing outside the engine can change the state then, and the
    /// engine's own changes to what the effects depend on clear it.
    bool trusted = false;

    // The rules the traits table was built from, compared byte for byte: equal bytes give equal
    // traits; unequal bytes only cost a rebuild.
    std::array<unsigned char, traitsRulesSize> traitsRules{};
    bool traitsValid = false;
    bool rulesTrusted = false;
    std::array<MonsterTraits, kindCount> traitsTable;
    MonsterTraits plainTraits;

    // Stage powers, each with the numbers it was computed from.
    std::int64_t attackStage = 0;
    double attackBase = 0;
    double attackGrowth = 0;
    double stageAttack = -1;
    std::int64_t rewardStage = 0;
    double rewardGrowth = 0;
    double stageRewardGrowth = -1;

    // The kinds of the waves of one stage and chapter, by wave.
    std::int64_t wavesChapter = -1;
    std::int64_t wavesStage = 0;
    std::int64_t wavesSize = 0;
    std::map<std::int64_t, std::vector<MonsterKind>> waveKinds;

    // The experience for the next level and the price of the next forge level, each with the
    // numbers it was computed from.
    std::int64_t xpLevel = 0;
    double xpBase = -1;
    double xpGrowth = 0;
    double xpNeeded = 0;
    std::int64_t forgeLevel = 0;
    double forgeBase = -1;
    double forgeGrowth = 0;
    double forgePrice = 0;

    // The runes a rebirth would give now, with the numbers they were computed from.
    std::int64_t runesMaxStage = 0;
    std::int64_t runesStartStage = 0;
    std::int64_t runesBosses = 0;
    double runesDivisor = 0;
    double runesExponent = 0;
    std::int64_t runesPerBoss = 0;
    std::int64_t runesOffset = 0;
    std::int64_t runes = -1;

    // Whether every class key was in the grimoire when it held this many keys.
    std::size_t fullStackGrimoire = static_cast<std::size_t>(-1);
    std::int64_t fullStackTicks = 0;
    bool fullStackMet = false;

    // The spirits fighting in the current tick.
    std::vector<SpiritID> fighting;

    // The hero numbers for the current table and key.
    const EffectTable* statsTable = nullptr;
    StatsKey statsKey;
    HeroStats stats;
};

inline Engine::Cache& Engine::cache() const {
    if (!cache_.cache) {
        cache_.cache = std::make_shared<Cache>();
    }
    return *cache_.cache;
}

inline ImpactSource sourceOf(HeroClass id) {
    return ImpactSource::heroClass(id);
}
inline ImpactSource sourceOf(UpgradeID id) {
    return ImpactSource::upgrade(id);
}
inline ImpactSource sourceOf(EvolutionID id) {
    return ImpactSource::evolution(id);
}
inline ImpactSource sourceOf(RuneID id) {
    return ImpactSource::rune(id);
}
inline ImpactSource basicAttackSource() {
    return ImpactSource::basicAttack();
}
inline ImpactSource runePowerSource() {
    return ImpactSource::runePower();
}

/// The grimoire key of a monster kind, "monster-" + raw value, built once.
const std::string& monsterKey(MonsterKind kind);

inline bool Engine::capHit(std::int64_t slot, const MonsterTraits& traits, double& damage, TickContext& ctx) {
    if (traits.hitCap < 1) {
        const double cap = traits.hitCap * state.run.monsters[static_cast<std::size_t>(slot)].maxHealth;
        if (damage > cap) {
            ctx.gateCapped = true;
            ctx.events.push_back(event::Capped{slot, cap});
            damage = cap;
            return true;
        }
    }
    return false;
}

template <typename Announce>
void Engine::effectHit(std::int64_t slot, double damage, const ImpactSource& source, const KillCause& cause,
                       TickContext& ctx, Announce announce) {
    // 1.
    Monster& monster = state.run.monsters[static_cast<std::size_t>(slot)];
    if (!(monster.health > 0)) {
        return;
    }
    ctx.gateCapped = false;
    // 2. Shell.
    const MonsterTraits& monsterTraits = traitsOf(monster);
    if (monster.kind.has_value() && monsterTraits.shell && !monster.shellUsed.value_or(false)) {
        monster.shellUsed = true;
        ctx.events.push_back(event::Blocked{slot, false});
        return;
    }
    // 3. Stoneskin.
    double d = stoneskinScaled(slot, damage);
    // 4. Hit cap.
    const bool capped = capHit(slot, monsterTraits, d, ctx);
    // 5.
    announce(slot, d, capped);
    dealDamage(slot, d, source, cause, ctx);
}

/// Announces a hit with an event built from the slot and the damage.
template <typename Event>
struct AnnounceWith {
    std::vector<GameEvent>* events;
    void operator()(std::int64_t slot, double damage, bool) const { events->push_back(Event{slot, damage}); }
};

}  // namespace kestrovan
