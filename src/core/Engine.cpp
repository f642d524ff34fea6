/*
 * Derives the hero's current numbers from the game state and the rules, and carries out forging
 * and preference changes. The active effects are gathered with their sources, condensed into an
 * EffectTable and turned into HeroStats by statsFrom. The cache keeps derived values beside the
 * inputs they came from, and the getters compare those inputs before reusing a value. trustEffects
 * and trustRules switch part of that comparison off, which holds good only while the inputs
 * concerned stay unchanged.
 */
#include "core/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "base/Fatal.h"
#include "base/Saturating.h"
#include "core/Catalog.h"
#include "core/ClassStats.h"
#include "core/EngineCache.h"

namespace kestrovan {

// The parameters share their names with the members and have been moved from when the body runs,
// so the body has to reach the members through this->.
Engine::Engine(GameState state, Rules rules) : rules(std::move(rules)), state(std::move(state)) {
    if (!this->rules.problems().empty()) {
        // Invalid rules are a programming error, never a recoverable failure.
        std::string problems;
        for (const auto& problem : this->rules.problems()) {
            problems += (problems.empty() ? "" : "; ") + problem;
        }
        fatal("Engine: the rules have problems: " + problems);
    }
    // Worked out only after the rules have passed the check, because the maximum depends on them.
    const double maximum = currentStats().maxHealth;
    auto& run = this->state.run;
    // Health of 0 or below becomes full health and health above the maximum is cut to it. With a
    // maximum of 80, both -5 and 95 become 80, while 30 stays.
    if (run.heroHealth <= 0) {
        run.heroHealth = maximum;
    } else if (run.heroHealth > maximum) {
        run.heroHealth = maximum;
    }
    sanitizeOffer();
}

Engine Engine::newGame(HeroClass heroClass, std::uint32_t seed, const Rules& rules) {
    GameState state(heroClass, seed);
    state.grimoire.insert("class-" + std::string(rawValue(heroClass)));
    return Engine(std::move(state), rules);
}

// The cache and the traits pointer are left out because they hold derived values: two engines with
// the same contents are equal whether or not either has filled its cache.
bool operator==(const Engine& a, const Engine& b) {
    return a.rules == b.rules && a.state == b.state && a.extraEffects == b.extraEffects &&
           a.damageTotal == b.damageTotal;
}

// Returns two parallel lists in which the source at an index belongs to the effect at the same
// index. The order is class passive, upgrades, evolutions, runes, rune power, extra effects. It
// matters because the last class modifier in the list wins.
ActiveEffects Engine::activeEffectsAndSources() const {
    const auto& run = state.run;
    ActiveEffects collected;
    const auto push = [&collected](std::vector<Effect> effects, const ImpactSource& source) {
        for (Effect& effect : effects) {
            collected.effects.push_back(std::move(effect));
            collected.sources.push_back(source);
        }
    };
    const std::set<UpgradeID> consumed = consumedUpgrades();
    for (UpgradeID id : allCases<UpgradeID>()) {
        // Upgrades used up by an evolution are skipped; otherwise an evolution that includes its
        // recipe would make them count twice.
        if (consumed.contains(id)) {
            continue;
        }
        const auto found = run.upgradeLevels.find(id);
        if (found == run.upgradeLevels.end()) {
            continue;
        }
        push(Catalog::effects(id, found->second), sourceOf(id));
    }
    for (EvolutionID id : allCases<EvolutionID>()) {
        // Walking the identifiers rather than the run's own list gives an order that does not
        // depend on when each evolution was taken, and a repeated entry counts once.
        if (std::find(run.evolutions.begin(), run.evolutions.end(), id) != run.evolutions.end()) {
            push(Catalog::effects(id), sourceOf(id));
        }
    }
    for (RuneID id : allCases<RuneID>()) {
        const auto found = state.runeLevels.find(id);
        if (found != state.runeLevels.end() && found->second > 0) {
            push(effects(id, found->second), sourceOf(id));
        }
    }
    if (state.runesEarned > 0) {
        // The bonus follows the number of runes earned, separately from the rune levels above. If
        // runePower were 0.02, 3 runes would add 0.06 to both attack and health.
        const double value = rules.runePower * static_cast<double>(state.runesEarned);
        push({Effect(trigger::Passive{}, 1.0, action::Stat{Stat::attackPercent, value}),
              Effect(trigger::Passive{}, 1.0, action::Stat{Stat::healthPercent, value})},
             runePowerSource());
    }
    push(extraEffects, basicAttackSource());

    ActiveEffects result;
    // Has to run before the collected effects are moved out below, since the class passive
    // searches them for its modifiers.
    result.effects = effects(run.heroClass, collected.effects);
    result.sources.assign(result.effects.size(), sourceOf(run.heroClass));
    result.effects.insert(result.effects.end(), std::make_move_iterator(collected.effects.begin()),
                          std::make_move_iterator(collected.effects.end()));
    result.sources.insert(result.sources.end(), std::make_move_iterator(collected.sources.begin()),
                          std::make_move_iterator(collected.sources.end()));
    return result;
}

HeroStats Engine::heroStats(const std::vector<Effect>& effects) const {
    return statsFrom(EffectSums::of(effects));
}

HeroStats Engine::statsFrom(const EffectSums& sums) const {
    const auto& run = state.run;
    const ClassStats base = stats(run.heroClass);
    const double forgeFactor = 1 + rules.forgeBonus * static_cast<double>(run.forgeLevel);
    // Growth counts from level 1, which adds no steps. A warrior at level 10 without equipment has
    // 6.0 + 0.8 * 9 = 13.2 attack before the bonuses.
    const double levelSteps = static_cast<double>(saturatingSub(run.level, 1));
    const double weapon = run.equipment.power(Slot::weapon);
    const double armor = run.equipment.power(Slot::armor);
    const double amulet = run.equipment.power(Slot::amulet);

    HeroStats result;
    // Percentages are summed before they multiply: bonuses of 0.4 and 0.3 give a factor of 1.7,
    // not 1.82. The forge factor then multiplies the result separately.
    result.attack = (1 + sums.total(Stat::attackPercent)) *
                    (base.attackBase + base.attackPerLevel * levelSteps + weapon * rules.weaponAttack +
                     amulet * rules.amuletAttack) *
                    forgeFactor;
    result.maxHealth =
        (base.healthBase + base.healthPerLevel * levelSteps + armor * rules.armorHealth + amulet * rules.amuletHealth) *
        forgeFactor * (1 + sums.total(Stat::healthPercent));
    result.critChance = std::min(rules.critChance + sums.total(Stat::critChance), 1.0);
    result.critMultiplier = rules.critMultiplier + sums.total(Stat::critDamage);
    // The cap keeps at least a quarter of the damage: a total reduction of 0.9 still gives a
    // multiplier of 0.25.
    result.damageTakenMultiplier = 1 - std::min(sums.total(Stat::damageReduction), 0.75);
    result.xpMultiplier = 1 + sums.total(Stat::xpPercent);
    result.goldMultiplier = 1 + sums.total(Stat::goldPercent);
    result.lootMultiplier = 1 + sums.total(Stat::lootPercent);
    result.dodgeChance = std::min(sums.dodge, 0.75);
    result.firstHitCrit = sums.firstHitCrit;
    result.executeRewardMultiplier = sums.executeRewardMultiplier;
    result.rarityRolls = sums.rarityRolls;
    result.explosionDepth = sums.explosionDepth;
    result.lethalSave = sums.lethalSave;
    return result;
}

double Engine::heroMaxHealth() const {
    return currentStats().maxHealth;
}

double Engine::heroAttack() const {
    return currentStats().attack;
}

// Being a set, the result lists an upgrade once even if two evolutions share it, as raceCondition
// and forkBomb share stackOverflow.
std::set<UpgradeID> Engine::consumedUpgrades() const {
    std::set<UpgradeID> consumed;
    for (EvolutionID id : state.run.evolutions) {
        const auto [first, second] = Catalog::recipe(id);
        consumed.insert(first);
        consumed.insert(second);
    }
    return consumed;
}

bool Engine::atBossGate() const {
    const auto& run = state.run;
    // On a boss stage numbered 10, a bossGate of 9 answers true and one of 10 answers false.
    return rules.isBossStage(run.stage) && run.bossGate < run.stage;
}

bool Engine::nextTickIsSilent() const {
    // An absent countdown and one that has reached 0 both answer false.
    return state.run.respawnIn.has_value() && *state.run.respawnIn > 0;
}

// Does not test whether the gold suffices; the caller does that first, as forge does. The cost
// must be read before the forge level rises, because the price depends on the level.
void Engine::payForge(GameEvents& events) {
    auto& run = state.run;
    const double cost = forgeCostNow();
    run.gold -= cost;
    run.goldSpent = run.goldSpent.value_or(0) + cost;
    run.forgeLevel = saturatingAdd(run.forgeLevel, 1);
    events.push_back(event::Forged{run.forgeLevel});
}

GameEvents Engine::forge() {
    GameEvents events;
    // Too little gold is not an error: the state stays as it was and the event list is empty. Gold
    // equal to the price is enough.
    if (state.run.gold < rules.forgeCost(state.run.forgeLevel)) {
        return events;
    }
    payForge(events);
    return events;
}

GameEvents Engine::setPreferences(const Preferences& preferences) {
    state.preferences = preferences;
    return {};
}

// ---- Cache ------------------------------------------------------------------------------------

const std::string& monsterKey(MonsterKind kind) {
    // Built once, on the first call, so the returned reference stays valid until the program ends.
    static const auto keys = [] {
        std::array<std::string, kindCount> result;
        for (MonsterKind each : allCases<MonsterKind>()) {
            result[static_cast<std::size_t>(each)] = "monster-" + std::string(rawValue(each));
        }
        return result;
    }();
    return keys[static_cast<std::size_t>(kind)];
}

// The rules hold only 8-byte numbers, so their bytes have no padding to compare.
static_assert(sizeof(Rules) == 117 * 8 + 2 * sizeof(PerRarity));

// Rebuilds the traits of all monster kinds when the part of the rules they are made from has
// changed. That part is compared as raw bytes, so the range has to cover every rule that traits()
// reads, or a change to one outside it would go unnoticed.
void Engine::refreshTraits() const {
    Cache& c = cache();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rules) + traitsRulesBegin;
    // Trust skips the byte comparison but not the validity test, so a table that was never filled
    // is still built.
    if (c.traitsValid && (c.rulesTrusted || std::memcmp(c.traitsRules.data(), bytes, traitsRulesSize) == 0)) {
        return;
    }
    for (MonsterKind kind : allCases<MonsterKind>()) {
        c.traitsTable[static_cast<std::size_t>(kind)] = traits(rules, kind);
    }
    std::memcpy(c.traitsRules.data(), bytes, traitsRulesSize);
    c.traitsValid = true;
}

const MonsterTraits& Engine::checkedTraitsOf(MonsterKind kind) const {
    refreshTraits();
    return cache().traitsTable[static_cast<std::size_t>(kind)];
}

const MonsterTraits& Engine::plainTraits() const {
    return cache().plainTraits;
}

double Engine::stageMonsterAttack() const {
    Cache& c = cache();
    const std::int64_t stage = state.run.stage;
    // A negative stageAttack marks the entry as empty. The other tests make sure that the stage
    // and both rules are still those the value was computed from.
    if (!(c.stageAttack >= 0 && c.attackStage == stage && c.attackBase == rules.monsterAttackBase &&
          c.attackGrowth == rules.monsterAttackGrowth)) {
        c.stageAttack = rules.monsterAttack(stage);
        c.attackStage = stage;
        c.attackBase = rules.monsterAttackBase;
        c.attackGrowth = rules.monsterAttackGrowth;
        // A negative result could not be told from the empty mark, so it is returned without being
        // kept and the next call computes it again. The negated comparison also catches NaN.
        if (!(c.stageAttack >= 0)) {
            const double value = c.stageAttack;
            c.stageAttack = -1;
            return value;
        }
    }
    return c.stageAttack;
}

double Engine::stageRewardGrowth() const {
    Cache& c = cache();
    const std::int64_t stage = state.run.stage;
    if (!(c.stageRewardGrowth >= 0 && c.rewardStage == stage && c.rewardGrowth == rules.rewardGrowth)) {
        // Stage 1 has exponent 0 and so a factor of 1; with a growth of 1.1, stage 3 gives 1.21.
        // Storing and rejecting the value works as in stageMonsterAttack.
        c.stageRewardGrowth = std::pow(rules.rewardGrowth, static_cast<double>(stage - 1));
        c.rewardStage = stage;
        c.rewardGrowth = rules.rewardGrowth;
        if (!(c.stageRewardGrowth >= 0)) {
            const double value = c.stageRewardGrowth;
            c.stageRewardGrowth = -1;
            return value;
        }
    }
    return c.stageRewardGrowth;
}

double Engine::xpToNextLevelNow() const {
    Cache& c = cache();
    const std::int64_t level = state.run.level;
    // There is no empty mark here: matching inputs alone make the entry valid, so the cache has to
    // start with keys that real inputs do not match. forgeCostNow works the same way.
    if (!(c.xpBase == rules.xpBase && c.xpGrowth == rules.xpGrowth && c.xpLevel == level)) {
        c.xpNeeded = rules.xpToNextLevel(level);
        c.xpLevel = level;
        c.xpBase = rules.xpBase;
        c.xpGrowth = rules.xpGrowth;
    }
    return c.xpNeeded;
}

double Engine::forgeCostNow() const {
    Cache& c = cache();
    const std::int64_t level = state.run.forgeLevel;
    if (!(c.forgeBase == rules.forgeCostBase && c.forgeGrowth == rules.forgeCostGrowth && c.forgeLevel == level)) {
        c.forgePrice = rules.forgeCost(level);
        c.forgeLevel = level;
        c.forgeBase = rules.forgeCostBase;
        c.forgeGrowth = rules.forgeCostGrowth;
    }
    return c.forgePrice;
}

namespace {

/// Whether two maps of levels are equal. Asked at the start of every second, so equal bytes
/// answer first: the keys sit at fixed places and the levels are plain integers, so equal bytes
/// are equal maps, while unequal bytes (a difference in padding, say) only cost the full test.
template <class Levels>
bool sameLevels(const Levels& a, const Levels& b) {
    static_assert(std::is_standard_layout_v<Levels> && std::is_integral_v<typename Levels::mapped_type>);
    return std::memcmp(&a, &b, sizeof(Levels)) == 0 || a == b;
}

}  // namespace

const EffectTable& Engine::currentEffectTable() const {
    Cache& cache = this->cache();
    // While trusted, a change to the upgrades, runes or other inputs goes unseen; only a missing
    // table is still built.
    if (cache.trusted && cache.table) {
        return *cache.table;
    }
    const auto& run = state.run;
    // These are all the inputs that activeEffectsAndSources reads. A new source of effects has to
    // join both this comparison and the copies below, or an outdated table would be returned.
    if (cache.table && cache.heroClass == run.heroClass && cache.runesEarned == state.runesEarned &&
        cache.runePower == rules.runePower && cache.evolutions == run.evolutions &&
        sameLevels(cache.upgradeLevels, run.upgradeLevels) && sameLevels(cache.runeLevels, state.runeLevels) &&
        cache.extraEffects == extraEffects) {
        return *cache.table;
    }
    cache.heroClass = run.heroClass;
    cache.runesEarned = state.runesEarned;
    cache.runePower = rules.runePower;
    cache.upgradeLevels = run.upgradeLevels;
    cache.runeLevels = state.runeLevels;
    cache.evolutions = run.evolutions;
    cache.extraEffects = extraEffects;
    cache.table = EffectTable::build(activeEffectsAndSources());
    // currentStats recognises a table by its address, and a later table may be placed where an
    // earlier one stood. Clearing the pointer forces the stats to be computed anew.
    cache.statsTable = nullptr;
    return *cache.table;
}

// The shared pointer keeps the table alive through a later rebuild, which the reference from
// currentEffectTable does not.
std::shared_ptr<const EffectTable> Engine::effectTable() const {
    currentEffectTable();
    return cache_.cache->table;
}

void Engine::trustEffects(bool trusted) const {
    if (cache_.cache) {
        cache_.cache->trusted = trusted;
    }
}

void Engine::trustRules(bool trusted) const {
    if (trusted) {
        // Trust is dropped first so that refreshTraits really compares the rules. If it were still
        // set from before, an outdated table would pass and then be handed out through
        // traitsTable_.
        cache().rulesTrusted = false;
        refreshTraits();
        traitsTable_.table = &cache().traitsTable;
    } else {
        traitsTable_.table = nullptr;
    }
    cache().rulesTrusted = trusted;
}

HeroStats Engine::currentStats() const {
    // Comes first because it creates the cache that the next line dereferences.
    const EffectTable& table = currentEffectTable();
    Cache& cache = *cache_.cache;
    const auto& run = state.run;
    // The same numbers as Equipment::power, read without the lookup by slot.
    const auto power = [](const std::optional<Item>& item) { return item ? item->power : 0.0; };
    // Together with the table's address, the key covers every input of statsFrom. A further rule
    // or state value used there has to be added here as well.
    const StatsKey key{run.heroClass,
                       run.level,
                       run.forgeLevel,
                       power(run.equipment.weapon),
                       power(run.equipment.armor),
                       power(run.equipment.amulet),
                       rules.critChance,
                       rules.critMultiplier,
                       rules.forgeBonus,
                       rules.weaponAttack,
                       rules.amuletAttack,
                       rules.armorHealth,
                       rules.amuletHealth};
    // Forging, for example, changes the key but not the table, so the stats are recomputed from
    // the sums already at hand.
    if (cache.statsTable != &table || !(cache.statsKey == key)) {
        cache.stats = statsFrom(table.sums);
        cache.statsKey = key;
        cache.statsTable = &table;
    }
    return cache.stats;
}

}  // namespace kestrovan
