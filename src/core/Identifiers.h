/*
 * Fixes the sets of names the rest of the game is keyed by and works out which land a stage
 * belongs to. Each enumeration is paired with a KESTROVAN_ENUM_INFO line that repeats its cases as
 * strings, so the two lists have to change together. A land is found in two steps: landChapter
 * turns a stage into a chapter number, and landOf wraps that number around landOrder. The
 * functions are constexpr and keep no state, so equal arguments give equal results.
 */
#pragma once

// The closed enumerations that name the game's things. Each case is written
// outside memory (save file, agents file, defaults keys, text keys) as its raw
// value, which is exactly the case name.

#include "base/Enum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kestrovan {

// EnumIndex and ImpactIndex use the numeric value of a case as an array position, so cases used as
// map keys must run from 0 without gaps. Giving a case an explicit value such as 10 would put it
// outside the positions and make a map insert throw.
enum class HeroClass { warrior, mage, cleric, rogue, bard };
enum class Land { ruins, forest, mountain, beach, dungeon };
enum class MonsterKind {
    rat,
    roach,
    roachling,
    skeleton,
    bat,
    slime,
    ghost,
    goblin,
    wolf,
    mushroom,
    beetle,
    broodBeetle,
    orc,
    harpy,
    yeti,
    crab,
    pirate,
    jellyfish,
    spider,
    mimic,
    cultist
};
enum class BossKind { walkingTower, bugBoss, oldMossback, unthawed, undertow, lichQueen };
// A new slot also needs a row in Item::typeIDs(), because Item::typeID() looks the slot up with
// at(), which throws std::out_of_range when the row is absent.
enum class Slot { weapon, armor, amulet };
enum class Rarity { common, rare, epic, legendary };
enum class UpgradeTag { attack, defense, economy };
// Upgrades share one 64-bit mask with the other impact sources in ImpactMap: 5 classes, 27
// upgrades, 6 evolutions, 4 runes, 8 spirits and 2 single cases make 52. Past 64 the static_assert
// in IndexedMap stops the build.
enum class UpgradeID {
    overclock,
    redundancy,
    edgeCase,
    criticalPath,
    cacheHit,
    billableHours,
    garbageCollector,
    stackOverflow,
    breakpoint,
    memoryLeak,
    hotfix,
    firewall,
    cleave,
    ironSkin,
    retaliate,
    fireball,
    frostNova,
    arcaneEcho,
    smite,
    sanctuary,
    renew,
    backstab,
    evasion,
    poisonedBlade,
    songOfFortune,
    battleHymn,
    lullaby
};
enum class EvolutionID { raceCondition, kernelPanic, forkBomb, rollback, zeroDay, viralLoop };
enum class RuneID { might, vigor, insight, fortune };
enum class SpiritID { emberwisp, shardpoint, knotling, twinmote, wingmate, moonsliver, driftsail, boxwick };
enum class AchievementID {
    helloWorld,
    bugBash,
    zeroBugs,
    legendaryCommit,
    halfCoverage,
    fullCoverage,
    refactor,
    fullStack,
    freshInstall,
    deepDive
};
enum class Agent { claudeCode, codex, cursor, geminiCLI, antigravity, copilot, kimi, windsurf, openCode };
enum class AutoChooseProfile { attack, defense, economy, classFirst };
enum class BossLossTier { far, close, almost };
enum class Stat {
    attackPercent,
    healthPercent,
    critChance,
    critDamage,
    xpPercent,
    goldPercent,
    lootPercent,
    damageReduction
};

using namespace std::string_view_literals;
// The sv suffix used in these lists comes from the using-directive above, which therefore has to
// stay ahead of the first one.
KESTROVAN_ENUM_INFO(HeroClass, true, "warrior"sv, "mage"sv, "cleric"sv, "rogue"sv, "bard"sv);
KESTROVAN_ENUM_INFO(Land, true, "ruins"sv, "forest"sv, "mountain"sv, "beach"sv, "dungeon"sv);
KESTROVAN_ENUM_INFO(MonsterKind, true, "rat"sv, "roach"sv, "roachling"sv, "skeleton"sv, "bat"sv, "slime"sv, "ghost"sv,
                    "goblin"sv, "wolf"sv, "mushroom"sv, "beetle"sv, "broodBeetle"sv, "orc"sv, "harpy"sv, "yeti"sv,
                    "crab"sv, "pirate"sv, "jellyfish"sv, "spider"sv, "mimic"sv, "cultist"sv);
KESTROVAN_ENUM_INFO(BossKind, true, "walkingTower"sv, "bugBoss"sv, "oldMossback"sv, "unthawed"sv, "undertow"sv,
                    "lichQueen"sv);
KESTROVAN_ENUM_INFO(Slot, true, "weapon"sv, "armor"sv, "amulet"sv);
KESTROVAN_ENUM_INFO(Rarity, true, "common"sv, "rare"sv, "epic"sv, "legendary"sv);
KESTROVAN_ENUM_INFO(UpgradeTag, false, "attack"sv, "defense"sv, "economy"sv);
// Renaming a case changes its key: ImpactSource::fromEncoded would no longer recognise
// "upgrade.cleave" in data already written if cleave had another name.
KESTROVAN_ENUM_INFO(UpgradeID, true, "overclock"sv, "redundancy"sv, "edgeCase"sv, "criticalPath"sv, "cacheHit"sv,
                    "billableHours"sv, "garbageCollector"sv, "stackOverflow"sv, "breakpoint"sv, "memoryLeak"sv,
                    "hotfix"sv, "firewall"sv, "cleave"sv, "ironSkin"sv, "retaliate"sv, "fireball"sv, "frostNova"sv,
                    "arcaneEcho"sv, "smite"sv, "sanctuary"sv, "renew"sv, "backstab"sv, "evasion"sv, "poisonedBlade"sv,
                    "songOfFortune"sv, "battleHymn"sv, "lullaby"sv);
KESTROVAN_ENUM_INFO(EvolutionID, true, "raceCondition"sv, "kernelPanic"sv, "forkBomb"sv, "rollback"sv, "zeroDay"sv,
                    "viralLoop"sv);
KESTROVAN_ENUM_INFO(RuneID, true, "might"sv, "vigor"sv, "insight"sv, "fortune"sv);
KESTROVAN_ENUM_INFO(SpiritID, true, "emberwisp"sv, "shardpoint"sv, "knotling"sv, "twinmote"sv, "wingmate"sv,
                    "moonsliver"sv, "driftsail"sv, "boxwick"sv);
KESTROVAN_ENUM_INFO(AchievementID, true, "helloWorld"sv, "bugBash"sv, "zeroBugs"sv, "legendaryCommit"sv,
                    "halfCoverage"sv, "fullCoverage"sv, "refactor"sv, "fullStack"sv, "freshInstall"sv, "deepDive"sv);
KESTROVAN_ENUM_INFO(Agent, true, "claudeCode"sv, "codex"sv, "cursor"sv, "geminiCLI"sv, "antigravity"sv, "copilot"sv,
                    "kimi"sv, "windsurf"sv, "openCode"sv);
KESTROVAN_ENUM_INFO(AutoChooseProfile, true, "attack"sv, "defense"sv, "economy"sv, "classFirst"sv);
KESTROVAN_ENUM_INFO(BossLossTier, true, "far"sv, "close"sv, "almost"sv);
KESTROVAN_ENUM_INFO(Stat, false, "attackPercent"sv, "healthPercent"sv, "critChance"sv, "critDamage"sv, "xpPercent"sv,
                    "goldPercent"sv, "lootPercent"sv, "damageReduction"sv);

// Position of a rarity: 0 for common up to 3 for legendary. Rarities compare
// with < in this order.
constexpr int index(Rarity rarity) {
    return static_cast<int>(rarity);
}

// The order in which the lands follow one another.
constexpr std::array<Land, 5> landOrder() {
    // Declaration order in Land is the order of play, so moving a case there moves the land. The
    // size 5 is written out in the return type and must follow the number of cases.
    return allCases<Land>();
}

// How many boss gates lie below the highest stage reached: stages 1..b are
// chapter 0, b+1..2b chapter 1, and so on. Stages and gap below 1 count as 1.
constexpr std::int64_t landChapter(std::int64_t maxStage, std::int64_t bossEvery) {
    // Raising both values to at least 1 keeps the result from going negative and rules out a
    // division by zero.
    const std::int64_t m = maxStage < 1 ? 1 : maxStage;
    const std::int64_t b = bossEvery < 1 ? 1 : bossEvery;
    // Subtracting 1 keeps a boss stage in the chapter it closes: with a gap of 10, stage 10 gives
    // 9 / 10 = 0 and stage 11 gives 10 / 10 = 1.
    return (m - 1) / b;
}

// The land of a stage; the lands repeat after the last one.
constexpr Land landOf(std::int64_t maxStage, std::int64_t bossEvery) {
    constexpr auto order = landOrder();
    // The chapter is never negative, so the remainder is a valid index. With a gap of 10, stage 51
    // is chapter 5, and 5 % 5 = 0 leads back to ruins.
    return order[static_cast<std::size_t>(landChapter(maxStage, bossEvery) % static_cast<std::int64_t>(order.size()))];
}

}  // namespace kestrovan
