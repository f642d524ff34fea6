/*
 * Builds run records by hand from fixed numbers, so that tests can state exact expected results.
 * The runs make their decisions from choices through the small helpers, except for one written out
 * whole because its pick must fall outside its offers. Both runs are returned by value, so a test
 * may edit its copy without touching another's. Counters that a run leaves unset keep the record's
 * defaults.
 */
#pragma once

// Finished runs for the history and share-card tests and review sheets: a
// short run with a couple of picks, and a long one with more picks than the
// card keeps, three evolutions and every counter filled in.

#include "core/RunRecord.h"

#include <cstdint>
#include <vector>

namespace kestrovan::fixtures {

inline Choice up(UpgradeID id) {
    return choice::Upgrade{id};
}
inline Choice evo(EvolutionID id) {
    return choice::Evolution{id};
}

// A decision with `picked` among three offers, the pick first.
inline Decision decision(Choice picked, std::int64_t level, bool automatic = false) {
    // The pick takes index 0 and two fixed upgrades follow. When the pick is itself one of those
    // two, a substitute takes that place, so the three offers stay distinct: picking firewall
    // gives firewall, overclock, cacheHit.
    std::vector<Choice> offered{picked, up(UpgradeID::overclock), up(UpgradeID::firewall)};
    if (picked == offered[1]) {
        offered[1] = up(UpgradeID::redundancy);
    }
    if (picked == offered[2]) {
        offered[2] = up(UpgradeID::cacheHit);
    }
    // The 0 is the pick's index. The fourth value grows by 60 a level, so a pick at level 3 gets
    // 180.
    return Decision{offered, 0, level, level * 60, automatic};
}

inline RunRecord shortRun() {
    RunRecord run;
    run.number = 3;
    run.heroClass = HeroClass::mage;
    run.maxStage = 12;
    run.heroLevel = 4;
    run.ticks = 1500;
    run.kills = 1;
    run.bossesDefeated = 0;
    run.runes = 0;
    // The third decision points at offer 5 of two, which the helper cannot express because it puts
    // the pick at 0. Tests rely on it counting as no pick.
    run.decisions = {decision(up(UpgradeID::fireball), 2), decision(up(UpgradeID::cacheHit), 3),
                     Decision{{up(UpgradeID::overclock), up(UpgradeID::hotfix)}, 5, 4, 240, true}};
    run.damageBySource[ImpactSource::heroClass(HeroClass::mage)] = 120;
    run.damageBySource[ImpactSource::upgrade(UpgradeID::fireball)] = 300;
    run.damageBySource[ImpactSource::spirit(SpiritID::emberwisp)] = 80;
    return run;
}

// 26 picks (the card keeps the latest 24) with raceCondition, forkBomb and
// zeroDay after their upgrades, some picks the automation's.
inline RunRecord longRun() {
    RunRecord run;
    run.number = 27;
    run.heroClass = HeroClass::rogue;
    run.maxStage = 140;
    run.heroLevel = 61;
    run.ticks = 7325;
    run.kills = 123456;
    run.bossesDefeated = 1;
    run.runes = 1;
    const std::vector<Choice> picks{
        up(UpgradeID::overclock),        up(UpgradeID::redundancy),    up(UpgradeID::edgeCase),
        up(UpgradeID::backstab),         up(UpgradeID::stackOverflow), up(UpgradeID::evasion),
        evo(EvolutionID::raceCondition), up(UpgradeID::fireball),      up(UpgradeID::poisonedBlade),
        up(UpgradeID::criticalPath),     evo(EvolutionID::forkBomb),   up(UpgradeID::cacheHit),
        up(UpgradeID::billableHours),    up(UpgradeID::backstab),      up(UpgradeID::garbageCollector),
        evo(EvolutionID::zeroDay),       up(UpgradeID::breakpoint),    up(UpgradeID::memoryLeak),
        up(UpgradeID::hotfix),           up(UpgradeID::firewall),      up(UpgradeID::evasion),
        up(UpgradeID::songOfFortune),    up(UpgradeID::ironSkin),      up(UpgradeID::edgeCase),
        up(UpgradeID::poisonedBlade),    up(UpgradeID::redundancy)};
    // Levels run from 2 to 27, and i = 4, 9, 14, 19 and 24 are automatic, five picks of the 26.
    for (std::size_t i = 0; i < picks.size(); ++i) {
        run.decisions.push_back(decision(picks[i], static_cast<std::int64_t>(i) + 2, i % 5 == 4));
    }
    // The amounts are not entered in order of size (4000 comes before 9000); they add up to
    // 110500.
    run.damageBySource[ImpactSource::evolution(EvolutionID::zeroDay)] = 52000;
    run.damageBySource[ImpactSource::upgrade(UpgradeID::backstab)] = 31000;
    run.damageBySource[ImpactSource::heroClass(HeroClass::rogue)] = 12000;
    run.damageBySource[ImpactSource::rune(RuneID::might)] = 4000;
    run.damageBySource[ImpactSource::spirit(SpiritID::knotling)] = 9000;
    run.damageBySource[ImpactSource::basicAttack()] = 2500;
    run.supportBySource[ImpactSource::upgrade(UpgradeID::ironSkin)] = 800;
    run.supportBySource[ImpactSource::runePower()] = 300;
    run.deaths = 2;
    run.bossFights = 3;
    run.goldEarned = 1'250'000;
    run.goldSpent = 98'000;
    EnumMap<MonsterKind, std::int64_t> kinds;
    kinds[MonsterKind::rat] = 900;
    kinds[MonsterKind::skeleton] = 400;
    kinds[MonsterKind::mimic] = 3;
    run.killsByKind = kinds;
    return run;
}

}  // namespace kestrovan::fixtures
