#include "core/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace kestrovan;

/// A mid-game hero: well past stage 50, with upgrades, an evolution, runes, gear, spirits and
/// every automation switched on. Reached by playing, so every number is one the game produces.
Engine midGame() {
    Engine engine = Engine::newGame(HeroClass::mage, 424242);
    Preferences preferences;
    preferences.autoEquip = true;
    preferences.autoChoose = true;
    preferences.autoChooseProfile = AutoChooseProfile::attack;
    preferences.autoFightBoss = true;
    preferences.autoRebirth = true;
    engine.setPreferences(preferences);
    engine.state.runesEarned = 400;
    engine.state.runeLevels = {{RuneID::might, 6}, {RuneID::vigor, 5}, {RuneID::insight, 3}, {RuneID::fortune, 2}};
    auto& run = engine.state.run;
    run.stage = 55;
    run.maxStage = 55;
    run.startStage = 41;
    run.bossGate = 40;
    run.level = 60;
    run.forgeLevel = 14;
    run.upgradeLevels = {{UpgradeID::overclock, 5},  {UpgradeID::edgeCase, 5},     {UpgradeID::stackOverflow, 5},
                         {UpgradeID::fireball, 5},   {UpgradeID::arcaneEcho, 4},   {UpgradeID::memoryLeak, 3},
                         {UpgradeID::firewall, 3},   {UpgradeID::hotfix, 2},       {UpgradeID::frostNova, 2},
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

const std::vector<SpiritID> spirits{SpiritID::emberwisp, SpiritID::knotling, SpiritID::twinmote};

/// Ticks a mid-game state for a fixed number of seconds per iteration.
void engineTick(benchmark::State& bench) {
    const Engine start = midGame();
    constexpr int ticksPerRound = 10000;
    for (auto _ : bench) {
        bench.PauseTiming();
        Engine engine = start;
        bench.ResumeTiming();
        std::size_t events = 0;
        for (int i = 0; i < ticksPerRound; ++i) {
            events += engine.tick(i % 5 == 0, spirits).size();
        }
        benchmark::DoNotOptimize(events);
    }
    bench.SetItemsProcessed(bench.iterations() * ticksPerRound);
    bench.counters["ns_per_tick"] = benchmark::Counter(static_cast<double>(bench.iterations()) * ticksPerRound,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(engineTick)->Unit(benchmark::kMillisecond);
// The same work exactly once: the fixed workload for instruction counts under callgrind.
BENCHMARK(engineTick)->Name("engineTickFixed")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
