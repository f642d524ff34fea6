/*
 * Chooses the numbers that go into game texts and returns them as ordered lists of TextArgument.
 * Each public overload of of(), and effect(), obtains an effect list or the standard Rules, then
 * switches on the identifier to pick values through the small search helpers. A helper that finds
 * no matching action, trigger or stat yields 0, so a text still receives the argument it expects.
 * The order inside each textArguments call matters, because formatText hands arguments to
 * unnumbered placeholders in that order. Fractions stay fractions here and become percentages only
 * when formatted.
 */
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

// The first action of kind T among the effects.
template <class T>
std::optional<T> first(const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
        // get_if gives null when the action holds another alternative, so other kinds are passed
        // over. The match is returned as a copy and does not depend on the list staying alive.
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
            // The first timed effect decides; a later one with another period is never looked at.
            return every->seconds;
        }
    }
    // No timed trigger counts as a period of 0 seconds, which a text would show as "0".
    return 0;
}

// Reads the chance of the first effect, whatever its action or trigger, so it relies on the order
// of the effect list. The empty check is needed because front() on an empty vector is undefined.
double firstChance(const std::vector<Effect>& effects) {
    return effects.empty() ? 0 : effects.front().chance;
}

// T must have a `fraction` member. Only the first T counts: with fractions 0.2 and 0.5 in the list
// the result is 0.2, not their sum.
template <class T>
double fractionOf(const std::vector<Effect>& effects) {
    const auto action = first<T>(effects);
    return action ? action->fraction : 0;
}

// Halves away from zero, to two decimals.
double roundedToHundredths(double value) {
    // Leaves a whole number of percent: 0.125 becomes 12.5, rounds to 13 and returns as 0.13, so
    // the text shows "13%" instead of "12.5%".
    return std::round(value * 100) / 100;
}

}  // namespace

// Two types named Stat meet here: action::Stat is the effect's action, while the plain Stat says
// which value it changes. Values are not added up, so a second change of the same stat has no
// influence.
double stat(Stat wanted, const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
        if (const auto* change = std::get_if<action::Stat>(&effect.action); change && change->stat == wanted) {
            return change->value;
        }
    }
    return 0;
}

std::vector<TextArgument> of(UpgradeID upgrade) {
    // The level is fixed at 1, so these summaries stay the same however far the upgrade has risen;
    // effect() covers the numbers that depend on the level.
    const auto effects = Catalog::effects(upgrade, 1);
    switch (upgrade) {
        case UpgradeID::breakpoint: {
            const auto stun = first<action::Stun>(effects);
            // An upgrade without a Stun action still gets its one count, as 0, so the placeholder
            // in its text can be filled.
            return textArguments(A::count(stun ? stun->attacks : 0));
        }
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade: {
            const auto poison = first<action::Poison>(effects);
            return textArguments(A::count(poison ? poison->seconds : 0));
        }
        case UpgradeID::hotfix:
        case UpgradeID::smite:
            return textArguments(A::count(firstPeriod(effects)));
        // Upgrades not listed above have no numbers in their summary and give an empty list.
        default:
            return {};
    }
}

// Mirrors of(UpgradeID) but reads the effects at the given level, and often picks another number
// for the same upgrade: for hotfix the summary gives the period and this line gives the healed
// fraction.
std::vector<TextArgument> effect(UpgradeID upgrade, std::int64_t level) {
    const auto effects = Catalog::effects(upgrade, level);
    // Captures the local effects by reference, which is fine because the lambda is used only
    // within this call.
    const auto percentOf = [&effects](Stat which) { return A::percent(stat(which, effects)); };
    switch (upgrade) {
        case UpgradeID::overclock:
            return textArguments(percentOf(Stat::attackPercent));
        case UpgradeID::redundancy:
            return textArguments(percentOf(Stat::healthPercent));
        case UpgradeID::edgeCase:
            return textArguments(percentOf(Stat::critChance));
        case UpgradeID::criticalPath:
            return textArguments(percentOf(Stat::critDamage));
        case UpgradeID::cacheHit:
            return textArguments(percentOf(Stat::xpPercent));
        case UpgradeID::billableHours:
            return textArguments(percentOf(Stat::goldPercent));
        case UpgradeID::garbageCollector:
            return textArguments(percentOf(Stat::lootPercent));
        case UpgradeID::stackOverflow:
            // Chance first, chain fraction second. With 0.1 and 0.5 the text receives "10%" and
            // then "50%"; swapping them would swap the meaning of the sentence without any error,
            // as both are percentages.
            return textArguments(A::percent(firstChance(effects)), A::percent(fractionOf<action::Chain>(effects)));
        case UpgradeID::breakpoint:
        case UpgradeID::evasion:
        case UpgradeID::lullaby:
            // These three show how likely the effect is, not how strong, so the chance must sit on
            // the first effect in their lists.
            return textArguments(A::percent(firstChance(effects)));
        case UpgradeID::memoryLeak:
        case UpgradeID::poisonedBlade:
            return textArguments(A::percent(fractionOf<action::Poison>(effects)));
        case UpgradeID::hotfix:
            return textArguments(A::percent(fractionOf<action::Heal>(effects)));
        case UpgradeID::firewall:
        case UpgradeID::sanctuary:
            return textArguments(A::percent(fractionOf<action::Shield>(effects)));
        case UpgradeID::cleave:
            return textArguments(A::percent(fractionOf<action::Chain>(effects)));
        case UpgradeID::ironSkin:
            return textArguments(percentOf(Stat::damageReduction));
        case UpgradeID::retaliate:
            return textArguments(A::percent(fractionOf<action::Thorns>(effects)));
        case UpgradeID::fireball:
            return textArguments(A::percent(fractionOf<action::Explode>(effects)));
        case UpgradeID::frostNova:
            // A whole number of seconds, so the text needs "%lld" here, unlike the percentages
            // around it.
            return textArguments(A::count(firstPeriod(effects)));
        case UpgradeID::arcaneEcho: {
            // One lookup supplies both numbers, so the fraction and the number of targets come
            // from the same ClassChain action.
            const auto chain = first<action::ClassChain>(effects);
            return textArguments(A::percent(chain ? chain->fraction : 0), A::count(chain ? chain->targets : 0));
        }
        case UpgradeID::smite:
            return textArguments(A::percent(fractionOf<action::DamageAll>(effects)));
        case UpgradeID::renew:
            return textArguments(A::percent(fractionOf<action::ClassHeal>(effects)));
        case UpgradeID::backstab:
            return textArguments(A::percent(fractionOf<action::Execute>(effects)));
        case UpgradeID::songOfFortune:
            return textArguments(percentOf(Stat::goldPercent), percentOf(Stat::lootPercent));
        case UpgradeID::battleHymn:
            return textArguments(percentOf(Stat::attackPercent), percentOf(Stat::healthPercent));
    }
    // Reached only by a value that has no case above. The switch has no default, which lets
    // compilers that check enum switches warn when a new upgrade is not handled.
    return {};
}

std::vector<TextArgument> of(RuneID rune) {
    // The namespace must be spelled out: the variable being declared is already in scope in its
    // own initializer and would hide the function of the same name.
    const auto effects = kestrovan::effects(rune, 1);
    switch (rune) {
        case RuneID::might:
            return textArguments(A::percent(stat(Stat::attackPercent, effects)));
        case RuneID::vigor:
            return textArguments(A::percent(stat(Stat::healthPercent, effects)));
        case RuneID::insight:
            return textArguments(A::percent(stat(Stat::xpPercent, effects)));
        case RuneID::fortune:
            return textArguments(A::percent(stat(Stat::lootPercent, effects)));
    }
    return {};
}

std::vector<TextArgument> of(HeroClass heroClass) {
    // Qualified for the same reason as in the rune overload: the local variable hides the
    // function's name.
    const auto effects = kestrovan::effects(heroClass, {});
    switch (heroClass) {
        case HeroClass::warrior:
            return textArguments(A::percent(stat(Stat::damageReduction, effects)));
        case HeroClass::mage:
            return textArguments(A::percent(fractionOf<action::Chain>(effects)));
        case HeroClass::cleric:
            return textArguments(A::percent(fractionOf<action::Heal>(effects)));
        case HeroClass::rogue:
            // The rogue is the only class here with two numbers: critical chance first, then
            // critical damage.
            return textArguments(A::percent(stat(Stat::critChance, effects)),
                                 A::percent(stat(Stat::critDamage, effects)));
        case HeroClass::bard:
            return textArguments(A::percent(stat(Stat::xpPercent, effects)));
    }
    return {};
}

std::vector<TextArgument> of(SpiritID spirit) {
    const Rules& rules = Rules::standard();
    switch (spirit) {
        case SpiritID::emberwisp:
            return textArguments(A::count(2), A::percent(rules.emberwispFraction));
        case SpiritID::knotling:
            // Both counts come before the percentage, so in a positional text the fraction is
            // argument 3.
            return textArguments(A::count(3), A::count(2), A::percent(rules.knotlingFraction));
        default:
            return {};
    }
}

std::vector<TextArgument> of(MonsterKind kind) {
    const Rules& r = Rules::standard();
    switch (kind) {
        case MonsterKind::rat:
            return textArguments(A::count(r.ratStrikes));
        case MonsterKind::roach:
            return textArguments(A::percent(r.roachlingHealthShare));
        case MonsterKind::skeleton:
            return textArguments(A::percent(r.skeletonRevive));
        case MonsterKind::bat:
            return textArguments(A::percent(r.batMissChance));
        case MonsterKind::goblin:
            return textArguments(A::percent(r.packBonus), A::percent(r.packCap));
        case MonsterKind::wolf:
            return textArguments(A::percent(r.pounceMultiplier));
        case MonsterKind::mushroom:
            // The share is rounded to whole percents before it is shown; the other shares in this
            // switch keep up to one decimal.
            return textArguments(A::percent(roundedToHundredths(r.sporeShare)), A::count(r.sporeSeconds));
        case MonsterKind::orc:
            return textArguments(A::percent(r.heavyBlowMultiplier));
        case MonsterKind::crab:
            return textArguments(A::percent(r.crabHitCap));
        case MonsterKind::pirate:
            return textArguments(A::percent(r.pistolMultiplier), A::count(r.pistolEverySeconds));
        case MonsterKind::jellyfish:
            return textArguments(A::percent(r.stingShare));
        case MonsterKind::spider:
            return textArguments(A::percent(r.venomShare), A::count(r.venomSeconds));
        case MonsterKind::mimic:
            return textArguments(A::percent(r.mimicSurpriseMultiplier));
        case MonsterKind::cultist:
            // The count leads here, while the pirate, mushroom and spider give their percentage
            // first. Texts that use unnumbered placeholders depend on this order.
            return textArguments(A::count(r.healEverySeconds), A::percent(r.healShare));
        default:
            return {};
    }
}

}  // namespace kestrovan::Numbers
