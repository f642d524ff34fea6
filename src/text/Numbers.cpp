#include "text/Numbers.h"

#include "core/Catalog.h"
#include "core/ClassStats.h"
#include "core/Rules.h"

#include <cmath>
#include <optional>

namespace kestrovan::Numbers {

namespace {

using A = TextArgument;

// The first action of kind T among the effects.
template <class T>
std::optional<T> first(const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
        if (const auto* action = std::get_if<T>(&effect.action)) {
            return *action;
        }
    }
    return std::nullopt;
}

// The period of the first effect with a timed trigger.
std::int64_t firstPeriod(const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
        if (const auto* every = std::get_if<trigger::Every>(&effect.trigger)) {
            return every->seconds;
        }
    }
    return 0;
}

double firstChance(const std::vector<Effect>& effects) {
    return effects.empty() ? 0 : effects.front().chance;
}

template <class T>
double fractionOf(const std::vector<Effect>& effects) {
    const auto action = first<T>(effects);
    return action ? action->fraction : 0;
}

// Halves away from zero, to two decimals.
double roundedToHundredths(double value) {
    return std::round(value * 100) / 100;
}

}  // namespace

double stat(Stat wanted, const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
        if (const auto* change = std::get_if<action::Stat>(&effect.action); change && change->stat == wanted) {
            return change->value;
        }
    }
    return 0;
}

std::vector<TextArgument> of(UpgradeID upgrade) {
    const auto effects = Catalog::effects(upgrade, 1);
    switch (upgrade) {
        case UpgradeID::breakpoint: {
            const auto stun = first<action::Stun>(effects);
            return {A::count(stun ? stun->attacks : 0)};
        }
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade: {
            const auto poison = first<action::Poison>(effects);
            return {A::count(poison ? poison->seconds : 0)};
        }
        case UpgradeID::hotfix:
        case UpgradeID::smite:
            return {A::count(firstPeriod(effects))};
        default:
            return {};
    }
}

std::vector<TextArgument> effect(UpgradeID upgrade, std::int64_t level) {
    const auto effects = Catalog::effects(upgrade, level);
    const auto percentOf = [&effects](Stat which) { return A::percent(stat(which, effects)); };
    switch (upgrade) {
        case UpgradeID::overclock:
            return {percentOf(Stat::attackPercent)};
        case UpgradeID::redundancy:
            return {percentOf(Stat::healthPercent)};
        case UpgradeID::edgeCase:
            return {percentOf(Stat::critChance)};
        case UpgradeID::criticalPath:
            return {percentOf(Stat::critDamage)};
        case UpgradeID::cacheHit:
            return {percentOf(Stat::xpPercent)};
        case UpgradeID::billableHours:
            return {percentOf(Stat::goldPercent)};
        case UpgradeID::garbageCollector:
            return {percentOf(Stat::lootPercent)};
        case UpgradeID::stackOverflow:
            return {A::percent(firstChance(effects)), A::percent(fractionOf<action::Chain>(effects))};
        case UpgradeID::breakpoint:
        case UpgradeID::evasion:
        case UpgradeID::lullaby:
            return {A::percent(firstChance(effects))};
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade:
            return {A::percent(fractionOf<action::Poison>(effects))};
        case UpgradeID::hotfix:
            return {A::percent(fractionOf<action::Heal>(effects))};
        case UpgradeID::firewall:
        case UpgradeID::sanctuary:
            return {A::percent(fractionOf<action::Shield>(effects))};
        case UpgradeID::cleave:
            return {A::percent(fractionOf<action::Chain>(effects))};
        case UpgradeID::ironSkin:
            return {percentOf(Stat::damageReduction)};
        case UpgradeID::retaliate:
            return {A::percent(fractionOf<action::Thorns>(effects))};
        case UpgradeID::fireball:
            return {A::percent(fractionOf<action::Explode>(effects))};
        case UpgradeID::frostNova:
            return {A::count(firstPeriod(effects))};
        case UpgradeID::arcaneEcho: {
            const auto chain = first<action::ClassChain>(effects);
            return {A::percent(chain ? chain->fraction : 0), A::count(chain ? chain->targets : 0)};
        }
        case UpgradeID::smite:
            return {A::percent(fractionOf<action::DamageAll>(effects))};
        case UpgradeID::renew:
            return {A::percent(fractionOf<action::ClassHeal>(effects))};
        case UpgradeID::backstab:
            return {A::percent(fractionOf<action::Execute>(effects))};
        case UpgradeID::songOfFortune:
            return {percentOf(Stat::goldPercent), percentOf(Stat::lootPercent)};
        case UpgradeID::battleHymn:
            return {percentOf(Stat::attackPercent), percentOf(Stat::healthPercent)};
    }
    return {};
}

std::vector<TextArgument> of(RuneID rune) {
    const auto effects = kestrovan::effects(rune, 1);
    switch (rune) {
        case RuneID::might:
            return {A::percent(stat(Stat::attackPercent, effects))};
        case RuneID::vigor:
            return {A::percent(stat(Stat::healthPercent, effects))};
        case RuneID::insight:
            return {A::percent(stat(Stat::xpPercent, effects))};
        case RuneID::fortune:
            return {A::percent(stat(Stat::lootPercent, effects))};
    }
    return {};
}

std::vector<TextArgument> of(HeroClass heroClass) {
    const auto effects = kestrovan::effects(heroClass, {});
    switch (heroClass) {
        case HeroClass::warrior:
            return {A::percent(stat(Stat::damageReduction, effects))};
        case HeroClass::mage:
            return {A::percent(fractionOf<action::Chain>(effects))};
        case HeroClass::cleric:
            return {A::percent(fractionOf<action::Heal>(effects))};
        case HeroClass::rogue:
            return {A::percent(stat(Stat::critChance, effects)), A::percent(stat(Stat::critDamage, effects))};
        case HeroClass::bard:
            return {A::percent(stat(Stat::xpPercent, effects))};
    }
    return {};
}

std::vector<TextArgument> of(SpiritID spirit) {
    const Rules& rules = Rules::standard();
    switch (spirit) {
        case SpiritID::emberwisp:
            return {A::count(2), A::percent(rules.emberwispFraction)};
        case SpiritID::knotling:
            return {A::count(3), A::count(2), A::percent(rules.knotlingFraction)};
        default:
            return {};
    }
}

std::vector<TextArgument> of(MonsterKind kind) {
    const Rules& r = Rules::standard();
    switch (kind) {
        case MonsterKind::rat:
            return {A::count(r.ratStrikes)};
        case MonsterKind::roach:
            return {A::percent(r.roachlingHealthShare)};
        case MonsterKind::skeleton:
            return {A::percent(r.skeletonRevive)};
        case MonsterKind::bat:
            return {A::percent(r.batMissChance)};
        case MonsterKind::goblin:
            return {A::percent(r.packBonus), A::percent(r.packCap)};
        case MonsterKind::wolf:
            return {A::percent(r.pounceMultiplier)};
        case MonsterKind::mushroom:
            return {A::percent(roundedToHundredths(r.sporeShare)), A::count(r.sporeSeconds)};
        case MonsterKind::orc:
            return {A::percent(r.heavyBlowMultiplier)};
        case MonsterKind::crab:
            return {A::percent(r.crabHitCap)};
        case MonsterKind::pirate:
            return {A::percent(r.pistolMultiplier), A::count(r.pistolEverySeconds)};
        case MonsterKind::jellyfish:
            return {A::percent(r.stingShare)};
        case MonsterKind::spider:
            return {A::percent(r.venomShare), A::count(r.venomSeconds)};
        case MonsterKind::mimic:
            return {A::percent(r.mimicSurpriseMultiplier)};
        case MonsterKind::cultist:
            return {A::count(r.healEverySeconds), A::percent(r.healShare)};
        default:
            return {};
    }
}

}  // namespace kestrovan::Numbers
