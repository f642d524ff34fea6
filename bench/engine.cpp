#include "core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace kestrovan;

Preferences fullAutomation() {
    Preferences preferences;
    preferences.autoEquip = true;
    preferences.autoForge = true;
    preferences.autoChoose = true;
    preferences.autoChooseProfile = AutoChooseProfile::attack;
    preferences.autoFightBoss = true;
    preferences.autoRebirth = true;
    return preferences;
}

/// A mid-game mage: well past stage 50, with upgrades, an evolution, runes, gear, spirits and
/// every automation switched on.
Engine midGame() {
    Engine engine = Engine::newGame(HeroClass::mage, 424242);
    engine.setPreferences(fullAutomation());
    engine.state.runesEarned = 400;
    engine.state.runeLevels = {{RuneID::might, 6}, {RuneID::vigor, 5}, {RuneID::insight, 3}, {RuneID::fortune, 2}};
    auto& run = engine.state.run;
    run.stage = 55;
    run.maxStage = 55;
    run.startStage = 41;
    run.bossGate = 40;
    run.level = 60;
    run.forgeLevel = 14;
    run.upgradeLevels = {{UpgradeID::overclock, 5},    {UpgradeID::edgeCase, 5},   {UpgradeID::stackOverflow, 5},
                         {UpgradeID::fireball, 5},     {UpgradeID::arcaneEcho, 4}, {UpgradeID::memoryLeak, 3},
                         {UpgradeID::firewall, 3},     {UpgradeID::hotfix, 2},     {UpgradeID::frostNova, 2},
                         {UpgradeID::criticalPath, 4}, {UpgradeID::redundancy, 3}, {UpgradeID::cacheHit, 2}};
    run.evolutions = {EvolutionID::raceCondition};
    run.equipment.set(Slot::weapon, Item{1, Slot::weapon, 4, Rarity::epic, 120});
    run.equipment.set(Slot::armor, Item{2, Slot::armor, 1, Rarity::rare, 80});
    run.equipment.set(Slot::amulet, Item{3, Slot::amulet, 5, Rarity::rare, 75});
    engine.state.nextItemID = 4;
    run.heroHealth = 0;
    engine = Engine(engine.state, engine.rules);
    return engine;
}

/// A late-game warrior: stage 94 of a fifth run, both warrior evolutions, every upgrade it can
/// hold near the top, a full backpack, a huge rune power and every automation switched on. Over
/// 100,000 seconds it beats the boss of stage 100, climbs past stage 110, dies there now and
/// then, and sees about ten events a second.
Engine lateGame() {
    Engine engine = Engine::newGame(HeroClass::warrior, 9401);
    engine.setPreferences(fullAutomation());
    auto& state = engine.state;
    state.runesEarned = 200000;
    state.runeLevels = {{RuneID::might, 9}, {RuneID::vigor, 8}, {RuneID::insight, 5}, {RuneID::fortune, 4}};
    state.rebirths = 4;
    state.runsStarted = 5;
    state.bestStage = 90;
    state.highestBossDefeated = 80;
    state.bossesDefeatedTotal = 9;
    auto& run = state.run;
    run.stage = 94;
    run.maxStage = 94;
    run.startStage = 72;
    run.bossGate = 80;
    run.level = 140;
    run.forgeLevel = 20;
    run.upgradeLevels = {{UpgradeID::overclock, 5},        {UpgradeID::redundancy, 5},    {UpgradeID::edgeCase, 5},
                         {UpgradeID::criticalPath, 5},     {UpgradeID::cacheHit, 3},      {UpgradeID::billableHours, 2},
                         {UpgradeID::garbageCollector, 2}, {UpgradeID::stackOverflow, 5}, {UpgradeID::breakpoint, 3},
                         {UpgradeID::memoryLeak, 4},       {UpgradeID::hotfix, 4},        {UpgradeID::firewall, 5},
                         {UpgradeID::cleave, 5},           {UpgradeID::ironSkin, 5},      {UpgradeID::retaliate, 5}};
    run.evolutions = {EvolutionID::raceCondition, EvolutionID::kernelPanic};
    std::int64_t id = 1;
    run.equipment.set(Slot::weapon, Item{id++, Slot::weapon, 2, Rarity::legendary, 3.5 * 94});
    run.equipment.set(Slot::armor, Item{id++, Slot::armor, 4, Rarity::epic, 2.2 * 94});
    run.equipment.set(Slot::amulet, Item{id++, Slot::amulet, 1, Rarity::epic, 2.2 * 94});
    for (std::int64_t n = 0; n < engine.rules.backpackCapacity; ++n) {
        const Slot slot = allCases<Slot>()[static_cast<std::size_t>(n % 3)];
        const Rarity rarity = n % 5 == 0 ? Rarity::rare : Rarity::common;
        run.backpack.push_back(Item{id++, slot, n % 6, rarity, 70 + static_cast<double>(n)});
    }
    state.nextItemID = id;
    run.heroHealth = 0;
    return Engine(engine.state, engine.rules);
}

const std::vector<SpiritID> spirits{SpiritID::emberwisp, SpiritID::knotling, SpiritID::twinmote};

/// Plays `ticks` seconds from the start state per iteration, one second in five rested.
void engineTick(benchmark::State& bench, Engine (*make)(), int ticks) {
    const Engine start = make();
    for (auto _ : bench) {
        bench.PauseTiming();
        Engine engine = start;
        bench.ResumeTiming();
        std::size_t events = 0;
        for (int i = 0; i < ticks; ++i) {
            events += engine.tick(i % 5 == 0, spirits).size();
        }
        benchmark::DoNotOptimize(events);
    }
    bench.counters["ticks"] = ticks;
    bench.counters["ns_per_tick"] = benchmark::Counter(static_cast<double>(bench.iterations()) * ticks,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(engineTick, midGame, midGame, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineTick, lateGame, lateGame, 100000)->Unit(benchmark::kMillisecond);
// The same work exactly once: the fixed workloads for instruction counts under callgrind.
BENCHMARK_CAPTURE(engineTick, midGame, midGame, 10000)
    ->Name("engineTickFixed/midGame")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineTick, lateGame, lateGame, 100000)
    ->Name("engineTickFixed/lateGame")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// A fresh warrior facing a wave of four monsters too tough to fall in one second; with
/// `poisoned`, each of them carries poison, so the tick also runs the poison damage of four hits.
Engine probe(bool poisoned) {
    Engine engine = Engine::newGame(HeroClass::warrior, 7);
    auto& run = engine.state.run;
    for (MonsterKind kind : {MonsterKind::goblin, MonsterKind::goblin, MonsterKind::orc, MonsterKind::goblin}) {
        Monster monster(1e9, kind, std::nullopt);
        if (poisoned) {
            monster.poisonPerSecond = 5;
            monster.poisonSeconds = 5;
        }
        run.monsters.push_back(monster);
    }
    return engine;
}

/// The same second from the same state, `ticks` times: the instruction count of one tick that
/// does or does not poison.
void engineTickProbe(benchmark::State& bench, bool poisoned) {
    constexpr int ticks = 1000;
    const Engine start = probe(poisoned);
    Engine engine = start;
    for (auto _ : bench) {
        for (int i = 0; i < ticks; ++i) {
            engine.state = start.state;
            benchmark::DoNotOptimize(engine.tick(false, {}));
        }
    }
    bench.counters["ticks"] = ticks;
}
BENCHMARK_CAPTURE(engineTickProbe, poisoned, true)->Iterations(1);
BENCHMARK_CAPTURE(engineTickProbe, clean, false)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
