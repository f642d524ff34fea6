/*
 * Fills game objects by hand with fixed values, so two calls give equal states and a decoded copy
 * can be compared with a fresh one. The full state takes its items and its one history record from
 * the two helpers, and the even-numbered saves of makeSave are built from it. The values need not
 * make sense in play; several are hard to store exactly, such as long fractions and the largest
 * integers.
 */
#pragma once

// A game state with every optional field present and every nested type in
// use, for the codec tests.

#include "core/GameState.h"

#include <limits>

namespace kestrovan::fixtures {

// Fields not set here keep the defaults of Item.
inline Item item(std::int64_t id, Slot slot, std::int64_t typeIndex, Rarity rarity, double power) {
    Item made;
    made.id = id;
    made.slot = slot;
    made.typeIndex = typeIndex;
    made.rarity = rarity;
    made.power = power;
    return made;
}

inline RunRecord finishedRun() {
    RunRecord record;
    record.number = 1;
    record.heroClass = HeroClass::mage;
    record.startStage = 1;
    record.maxStage = 34;
    record.heroLevel = 27;
    record.ticks = 86400;
    record.kills = 4321;
    record.bossesDefeated = 1;
    record.runes = 12;
    // The offer holds an upgrade and an evolution, so both kinds of choice appear in one decision.
    record.decisions.push_back(
        Decision{{choice::Upgrade{UpgradeID::fireball}, choice::Evolution{EvolutionID::forkBomb}}, 1, 9, 300, true});
    // The sources differ in form: one carries a class, one nothing and one a spirit. The amount
    // 0.1 has no exact binary form.
    record.damageBySource = {{ImpactSource::heroClass(HeroClass::mage), 1234.5},
                             {ImpactSource::basicAttack(), 0.1},
                             {ImpactSource::spirit(SpiritID::boxwick), 7}};
    record.supportBySource = {{ImpactSource::runePower(), 3}};
    record.deaths = 0;
    record.goldSpent = 99.25;
    record.killsByKind = EnumMap<MonsterKind, std::int64_t>{{MonsterKind::goblin, 40}};
    return record;
}

inline GameState richState() {
    GameState state(HeroClass::rogue, 0xDEADBEEFu);
    RunState& run = state.run;
    run.level = 12;
    // In doubles this is 0.30000000000000004, not 0.3, so a codec that prints too few digits
    // changes it.
    run.xp = 0.1 + 0.2;
    run.gold = 1e-300;
    run.forgeLevel = 3;
    run.stage = 41;
    run.maxStage = 42;
    run.startStage = 11;
    run.wave = 17;
    // The wolf has a kind and no boss kind, the boss below the reverse, so each of the two is seen
    // both empty and filled.
    Monster wolf(93.6, MonsterKind::wolf, std::nullopt);
    wolf.health = 12.5;
    wolf.stunnedAttacks = 2;
    wolf.poisonPerSecond = 1.0 / 3.0;
    wolf.poisonSeconds = 4;
    wolf.poisonSource = ImpactSource::upgrade(UpgradeID::poisonedBlade);
    wolf.hitOnce = true;
    wolf.revived = false;
    wolf.pounced = true;
    wolf.shellUsed = true;
    wolf.axeRaised = true;
    wolf.freezeUsed = true;
    wolf.reloadSeconds = 7;
    wolf.castSeconds = -1;
    Monster boss(5000, std::nullopt, BossKind::lichQueen);
    boss.isBoss = true;
    run.monsters = {wolf, boss};
    run.heroHealth = 140.75;
    run.shield = 20;
    run.shieldSource = ImpactSource::evolution(EvolutionID::kernelPanic);
    run.lethalSaveUsed = true;
    run.bossGate = 40;
    run.blockedUntilTick = 900;
    run.respawnIn = 0;
    run.spiritTicks = EnumMap<SpiritID, std::int64_t>{{SpiritID::emberwisp, 61}, {SpiritID::knotling, 0}};
    // A vector keeps its order, and this one is not the order used for spiritTicks above, so
    // sorting it on the way would show.
    run.activeSpirits = std::vector<SpiritID>{SpiritID::knotling, SpiritID::emberwisp};
    run.deaths = 3;
    run.bossFights = 2;
    run.goldEarned = 123456.789;
    run.goldSpent = 0;
    run.killsByKind = EnumMap<MonsterKind, std::int64_t>{{MonsterKind::rat, 10}, {MonsterKind::cultist, 1}};
    run.sporeSeconds = 2;
    run.sporePerSecond = 0.7;
    run.venomSeconds = 1;
    run.venomPerSecond = 2.5;
    run.heroFrozen = true;
    // The largest 64-bit value, 9223372036854775807, lies beyond 2^53, up to which doubles hold
    // every integer, so it must not pass through one.
    run.ticks = std::numeric_limits<std::int64_t>::max();
    // The slot is given twice, as the key and inside the item; keep the two the same.
    run.equipment.set(Slot::weapon, item(7, Slot::weapon, 4, Rarity::epic, 31.5));
    run.equipment.set(Slot::amulet, item(9, Slot::amulet, 5, Rarity::legendary, 80));
    run.backpack = {item(10, Slot::armor, 0, Rarity::common, 2), item(11, Slot::weapon, 6, Rarity::rare, 5)};
    run.upgradeLevels = {{UpgradeID::backstab, 5}, {UpgradeID::edgeCase, 2}};
    run.evolutions = {EvolutionID::zeroDay};
    run.pendingChoices = 2;
    run.currentOffer =
        std::vector<Choice>{choice::Upgrade{UpgradeID::evasion}, choice::Evolution{EvolutionID::raceCondition}};
    BossFight fight(42);
    fight.phasesAnnounced = {75, 50};
    fight.enraged = true;
    fight.waveStartPending = false;
    fight.cracked = true;
    fight.brooded = false;
    fight.inkSeconds = 2;
    run.bossFight = fight;
    run.lastBossLoss = BossLoss(0.15, true);
    run.bossesDefeated = 2;
    run.nextBossAttempt = 1800;
    run.lastProgressTick = 1500;
    run.decisions = {Decision{{choice::Upgrade{UpgradeID::backstab}}, 0, 2, 60, false}};
    run.kills = 5000;
    run.damageBySource = {{ImpactSource::heroClass(HeroClass::rogue), 10},
                          {ImpactSource::rune(RuneID::might), 2.5},
                          {ImpactSource::basicAttack(), 1e12}};
    run.supportBySource = {{ImpactSource::spirit(SpiritID::moonsliver), 0.5}};

    state.totalTicks = 100000;
    state.totalKills = 9000;
    state.grimoire = {"class-rogue", "monster-wolf", "boss-20", "weapon-4-epic"};
    state.legendaryPity = 0.0007 * 3;
    // One above the highest item id used here, which is 11. Raise it when adding items with higher
    // ids.
    state.nextItemID = 12;
    // The largest 32-bit state, which would not fit a signed 32-bit integer.
    state.rng.state = 4294967295u;
    state.preferences.autoEquip = true;
    state.preferences.autoForge = false;
    state.preferences.autoChooseProfile = AutoChooseProfile::economy;
    state.runes = 5;
    state.runesEarned = 17;
    state.runeLevels = {{RuneID::might, 2}, {RuneID::fortune, 1}};
    state.rebirths = 1;
    state.bossesDefeatedTotal = 3;
    state.achievements = {AchievementID::bugBash, AchievementID::helloWorld};
    state.itemsDiscovered = 4;
    state.legendaryFound = true;
    state.bestStage = 34;
    state.highestBossDefeated = 40;
    state.history = {fixtures::finishedRun()};
    // One finished run in the history plus the current one.
    state.runsStarted = 2;
    state.spiritsAwakened = std::set<SpiritID>{SpiritID::driftsail, SpiritID::emberwisp};
    return state;
}

}  // namespace kestrovan::fixtures
