#include "text/Numbers.h"

#include "core/Catalog.h"
#include "core/ClassStats.h"
#include "core/Rules.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kestrovan::Numbers {

namespace {

using A = TextArgument;

// The arguments in order. Built one by one: GCC's -Wmaybe-uninitialized misreads the
// destruction of a braced list of these variants.
template <class... Arguments>
std::vector<TextArgument> arguments(Arguments&&... values) {
    std::vector<TextArgument> list;
    list.reserve(sizeof...(values));
    (list.push_back(std::forward<Arguments>(values)), ...);
    return list;
}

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
            return arguments(A::count(stun ? stun->attacks : 0));
        }
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade: {
            const auto poison = first<action::Poison>(effects);
            return arguments(A::count(poison ? poison->seconds : 0));
        }
        case UpgradeID::hotfix:
        case UpgradeID::smite:
            return arguments(A::count(firstPeriod(effects)));
        default:
            return {};
    }
}

std::vector<TextArgument> effect(UpgradeID upgrade, std::int64_t level) {
    const auto effects = Catalog::effects(upgrade, level);
    const auto percentOf = [&effects](Stat which) { return A::percent(stat(which, effects)); };
    switch (upgrade) {
        case UpgradeID::overclock:
            return arguments(percentOf(Stat::attackPercent));
        case UpgradeID::redundancy:
            return arguments(percentOf(Stat::healthPercent));
        case UpgradeID::edgeCase:
            return arguments(percentOf(Stat::critChance));
        case UpgradeID::criticalPath:
            return arguments(percentOf(Stat::critDamage));
        case UpgradeID::cacheHit:
            return arguments(percentOf(Stat::xpPercent));
        case UpgradeID::billableHours:
            return arguments(percentOf(Stat::goldPercent));
        case UpgradeID::garbageCollector:
            return arguments(percentOf(Stat::lootPercent));
        case UpgradeID::stackOverflow:
            return arguments(A::percent(firstChance(effects)), A::percent(fractionOf<action::Chain>(effects)));
        case UpgradeID::breakpoint:
        case UpgradeID::evasion:
        case UpgradeID::lullaby:
            return arguments(A::percent(firstChance(effects)));
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade:
            return arguments(A::percent(fractionOf<action::Poison>(effects)));
        case UpgradeID::hotfix:
            return arguments(A::percent(fractionOf<action::Heal>(effects)));
        case UpgradeID::firewall:
        case UpgradeID::sanctuary:
            return arguments(A::percent(fractionOf<action::Shield>(effects)));
        case UpgradeID::cleave:
            return arguments(A::percent(fractionOf<action::Chain>(effects)));
        case UpgradeID::ironSkin:
            return arguments(percentOf(Stat::damageReduction));
        case UpgradeID::retaliate:
            return arguments(A::percent(fractionOf<action::Thorns>(effects)));
        case UpgradeID::fireball:
            return arguments(A::percent(fractionOf<action::Explode>(effects)));
        case UpgradeID::frostNova:
            return arguments(A::count(firstPeriod(effects)));
        case UpgradeID::arcaneEcho: {
            const auto chain = first<action::ClassChain>(effects);
            return arguments(A::percent(chain ? chain->fraction : 0), A::count(chain ? chain->targets : 0));
        }
        case UpgradeID::smite:
            return arguments(A::percent(fractionOf<action::DamageAll>(effects)));
        case UpgradeID::renew:
            return arguments(A::percent(fractionOf<action::ClassHeal>(effects)));
        case UpgradeID::backstab:
            return arguments(A::percent(fractionOf<action::Execute>(effects)));
        case UpgradeID::songOfFortune:
            return arguments(percentOf(Stat::goldPercent), percentOf(Stat::lootPercent));
        case UpgradeID::battleHymn:
            return arguments(percentOf(Stat::attackPercent), percentOf(Stat::healthPercent));
    }
    return {};
}

std::vector<TextArgument> of(RuneID rune) {
    const auto effects = kestrovan::effects(rune, 1);
    switch (rune) {
        case RuneID::might:
            return arguments(A::percent(stat(Stat::attackPercent, effects)));
        case RuneID::vigor:
            return arguments(A::percent(stat(Stat::healthPercent, effects)));
        case RuneID::insight:
            return arguments(A::percent(stat(Stat::xpPercent, effects)));
        case RuneID::fortune:
            return arguments(A::percent(stat(Stat::lootPercent, effects)));
    }
    return {};
}

std::vector<TextArgument> of(HeroClass heroClass) {
    const auto effects = kestrovan::effects(heroClass, {});
    switch (heroClass) {
        case HeroClass::warrior:
            return arguments(A::percent(stat(Stat::damageReduction, effects)));
        case HeroClass::mage:
            return arguments(A::percent(fractionOf<action::Chain>(effects)));
        case HeroClass::cleric:
            return arguments(A::percent(fractionOf<action::Heal>(effects)));
        case HeroClass::rogue:
            return arguments(A::percent(stat(Stat::critChance, effects)), A::percent(stat(Stat::critDamage, effects)));
        case HeroClass::bard:
            return arguments(A::percent(stat(Stat::xpPercent, effects)));
    }
    return {};
}

std::vector<TextArgument> of(SpiritID spirit) {
    const Rules& rules = Rules::standard();
    switch (spirit) {
        case SpiritID::emberwisp:
            return arguments(A::count(2), A::percent(rules.emberwispFraction));
        case SpiritID::knotling:
            return arguments(A::count(3), A::count(2), A::percent(rules.knotlingFraction));
        default:
            return {};
    }
}

std::vector<TextArgument> of(MonsterKind kind) {
    const Rules& r = Rules::standard();
    switch (kind) {
        case MonsterKind::rat:
            return arguments(A::count(r.ratStrikes));
        case MonsterKind::roach:
            return arguments(A::percent(r.roachlingHealthShare));
        case MonsterKind::skeleton:
            return arguments(A::percent(r.skeletonRevive));
        case MonsterKind::bat:
            return arguments(A::percent(r.batMissChance));
        case MonsterKind::goblin:
            return arguments(A::percent(r.packBonus), A::percent(r.packCap));
        case MonsterKind::wolf:
            return arguments(A::percent(r.pounceMultiplier));
        case MonsterKind::mushroom:
            return arguments(A::percent(roundedToHundredths(r.sporeShare)), A::count(r.sporeSeconds));
        case MonsterKind::orc:
            return arguments(A::percent(r.heavyBlowMultiplier));
        case MonsterKind::crab:
            return arguments(A::percent(r.crabHitCap));
        case MonsterKind::pirate:
            return arguments(A::percent(r.pistolMultiplier), A::count(r.pistolEverySeconds));
        case MonsterKind::jellyfish:
            return arguments(A::percent(r.stingShare));
        case MonsterKind::spider:
            return arguments(A::percent(r.venomShare), A::count(r.venomSeconds));
        case MonsterKind::mimic:
            return arguments(A::percent(r.mimicSurpriseMultiplier));
        case MonsterKind::cultist:
            return arguments(A::count(r.healEverySeconds), A::percent(r.healShare));
        default:
            return {};
    }
}

}  // namespace kestrovan::Numbers
