#pragma once

// Games, snapshots and a controller for the panel's tests and its review
// sheet: a run with figures worth drawing in every screen the panel shows.

#include "core/Engine.h"
#include "core/GameState.h"
#include "core/SaveFile.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Snapshot.h"

#include <chrono>
#include <memory>
#include <optional>

namespace kestrovan::fixtures {

// A cleric deep in a run who has beaten a boss: the rebirth is open and
// worth it, two runes have levels (too dear for the four runes left), three offers wait (one an evolution), six
// upgrades and an evolution are owned and another evolution is in reach.
inline GameState panelGame() {
    GameState state = Engine::newGame(HeroClass::cleric, 7).state;
    state.bestStage = 40;
    state.run.maxStage = 35;
    state.run.stage = 35;
    state.highestBossDefeated = 20;
    state.bossesDefeatedTotal = 1;
    state.runes = 4;
    state.runesEarned = 12;
    state.runeLevels[RuneID::might] = 2;
    state.runeLevels[RuneID::fortune] = 1;
    state.run.level = 14;
    state.run.pendingChoices = 3;
    state.run.upgradeLevels[UpgradeID::overclock] = 3;
    state.run.upgradeLevels[UpgradeID::smite] = 5;
    state.run.upgradeLevels[UpgradeID::stackOverflow] = 5;
    state.run.upgradeLevels[UpgradeID::edgeCase] = 5;
    state.run.upgradeLevels[UpgradeID::retaliate] = 2;
    state.run.upgradeLevels[UpgradeID::firewall] = 1;
    state.run.evolutions = {EvolutionID::rollback};
    state.run.currentOffer =
        std::vector<Choice>{choice::Upgrade{UpgradeID::overclock}, choice::Upgrade{UpgradeID::sanctuary},
                            choice::Evolution{EvolutionID::raceCondition}};
    return state;
}

// The panel game with a weapon and an armour worn, the amulet slot empty and
// a full backpack of twenty: some better than what their slot holds, the
// amulets all better than nothing. Its book knows items, an evolution, two
// classes, three monsters and the bosses of stages 20 and 40.
inline GameState gearGame() {
    GameState state = panelGame();
    state.run.gold = 120;
    state.run.forgeLevel = 2;
    state.run.equipment.set(Slot::weapon, Item{1, Slot::weapon, 2, Rarity::rare, 20});
    state.run.equipment.set(Slot::armor, Item{2, Slot::armor, 1, Rarity::common, 15});
    const Rarity rarities[] = {Rarity::common, Rarity::rare, Rarity::epic, Rarity::legendary};
    const Slot slots[] = {Slot::weapon, Slot::armor, Slot::amulet};
    state.run.backpack.clear();
    for (std::int64_t i = 0; i < 20; ++i) {
        const Slot slot = slots[i % 3];
        state.run.backpack.push_back(Item{10 + i, slot, (i * 5) % 6, rarities[(i / 3) % 4], 8.0 + 1.5 * i});
        state.grimoire.insert(state.run.backpack.back().grimoireKey());
    }
    for (const char* key :
         {"evolution-rollback", "class-mage", "monster-rat", "monster-bat", "monster-slime", "boss-20", "boss-40"}) {
        state.grimoire.insert(key);
    }
    return state;
}

// A warrior at the very start of the first run.
inline GameState freshGame() {
    return Engine::newGame(HeroClass::warrior, 3).state;
}

// The cleric of panelGame at the stage-40 gate, its boss ready and not yet
// fought, the hero at half health behind a shield.
inline GameState bossGateGame() {
    GameState state = panelGame();
    state.run.stage = 40;
    state.run.maxStage = 40;
    state.run.bossGate = 20;
    state.run.wave = 17;
    state.run.shield = 35;
    return state;
}

// The cleric of panelGame five hours without progress, a rebirth worth it.
inline GameState stalledGame() {
    GameState state = panelGame();
    state.run.lastProgressTick = state.run.ticks;
    state.run.ticks += 5 * 3600 + 120;
    return state;
}

inline Snapshot snapshotOf(const GameState& state) {
    return Snapshot(Engine(state, Rules::standard()), 0, ManaLedger{}, {});
}

// A controller over a game (none: the class is still to be chosen) with
// `rest` seconds banked, never saving.
inline std::unique_ptr<GameController> controllerOf(std::optional<GameState> state, double rest = 0) {
    const auto now = [] { return Date(std::chrono::seconds(1'800'000'000)); };
    StartState start = start_state::ChooseClass{};
    if (state) {
        start =
            start_state::Run{SaveFile(now(), std::move(*state), RestLedger(rest), {}, {}, ManaLedger{}), std::nullopt};
    }
    return std::make_unique<GameController>(nullptr, std::make_shared<ManualMonotonicClock>(), now, std::move(start));
}

}  // namespace kestrovan::fixtures
