#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Identifiers.h"

namespace kestrovan {

/// One value per rarity, indexed by `index(Rarity)` (common, rare, epic, legendary).
using PerRarity = std::array<double, allCases<Rarity>().size()>;

/// Every tunable number of the game, each with its default. `Rules{}` holds the
/// defaults; callers that want other tunings change fields one by one.
struct Rules {
    // Monster scaling and waves.
    double monsterHealthBase = 80.0;
    double monsterHealthGrowth = 1.17;
    double monsterAttackBase = 1.5;
    double monsterAttackGrowth = 1.15;
    std::int64_t monstersPerWave = 4;
    std::int64_t attackersAtOnce = 2;
    std::int64_t wavesPerStage = 18;
    std::int64_t bossEvery = 20;

    // Monster and boss kinds.
    std::int64_t ratStrikes = 2;
    double roachHealthShare = 0.8;
    double roachlingHealthShare = 0.2;
    double roachlingAttackScale = 0.5;
    double roachRewardShare = 0.8;
    double roachlingRewardShare = 0.2;
    double skeletonRevive = 0.3;
    double skeletonHealthScale = 1.0 / 1.3;
    double batMissChance = 0.25;
    double batHealthScale = 0.8;
    double stoneskinFactor = 0.5;
    double stoneskinUntil = 0.5;
    double towerHealthScale = 2.0 / 3.0;
    double packBonus = 0.25;
    double packCap = 0.5;
    double goblinAttackScale = 0.75;
    double pounceMultiplier = 2.0;
    double wolfAttackScale = 0.8;
    double sporeShare = 1.0 / 3.0;
    std::int64_t sporeSeconds = 3;
    double mushroomHealthScale = 0.8;
    double beetleHealthScale = 0.8;
    double broodAt = 0.5;
    std::int64_t broodCount = 2;
    double kingHealthScale = 0.75;
    double broodHealthShare = 0.5;
    double broodAttackScale = 0.5;
    double broodRewardShare = 0.2;
    double heavyBlowMultiplier = 2.0;
    double orcHealthScale = 1.0;
    double harpyHealthScale = 0.8;
    double harpyAttackScale = 0.7;
    double yetiHealthScale = 0.85;
    double trollHealthScale = 0.7;
    double trollRegenShare = 0.01;
    double crabHitCap = 0.25;
    double crabHealthScale = 1.0;
    double pistolMultiplier = 1.5;
    std::int64_t pistolEverySeconds = 10;
    double pirateHealthScale = 0.85;
    double stingShare = 0.03;
    double stingCapAttacks = 2.0;
    double jellyHealthScale = 0.8;
    std::int64_t inkEverySeconds = 10;
    std::int64_t inkDurationSeconds = 3;
    double inkMissChance = 0.5;
    double octopusHealthScale = 0.88;
    double healShare = 0.06;
    std::int64_t healEverySeconds = 6;
    double cultistHealthScale = 0.7;
    double venomShare = 0.25;
    std::int64_t venomSeconds = 3;
    double spiderAttackScale = 0.85;
    double mimicSurpriseMultiplier = 2.0;
    double mimicAttackScale = 0.8;
    double mimicDropMultiplier = 5.0;
    std::int64_t mimicExtraRarityRolls = 1;
    std::int64_t boltEverySeconds = 10;
    double boltMultiplier = 3.0;
    double lichHealthScale = 0.9;

    // Rewards and levelling.
    double xpPerKill = 3.0;
    double goldPerKill = 2.0;
    double rewardGrowth = 1.05;
    double xpBase = 65.0;
    double xpGrowth = 1.229;

    // Combat.
    double critChance = 0.05;
    double critMultiplier = 2.0;
    double damageVariance = 0.1;
    std::int64_t retreatTicks = 600;
    std::int64_t respawnTicks = 3;

    // Items.
    double weaponAttack = 0.8;
    double amuletAttack = 0.3;
    double armorHealth = 7.0;
    double amuletHealth = 3.0;
    double dropChance = 0.008;
    PerRarity rarityWeights = {75.0, 20.0, 4.5, 0.08};
    double legendaryPityStep = 0.0007;
    PerRarity rarityPower = {1.0, 1.5, 2.2, 3.5};
    std::int64_t typesPerSlot = 6;
    std::int64_t backpackCapacity = 20;
    double sellGoldPerPower = 2.0;

    // Forge.
    double forgeCostBase = 25.0;
    double forgeCostGrowth = 1.8;
    double forgeBonus = 0.05;

    // Rest.
    double restRate = 0.25;
    double restCapSeconds = 14400.0;
    double restMultiplier = 2.0;

    // Bosses.
    double bossHealthMultiplier = 4.5;
    double bossAttackMultiplier = 2.4;
    std::int64_t bossTimerSeconds = 60;
    std::int64_t bossEnrageSeconds = 10;
    double bossRewardMultiplier = 30.0;
    std::int64_t bossRetryTicks = 1800;
    double bossLossFarShare = 0.5;
    double bossLossAlmostShare = 0.15;

    // Runes and rebirth.
    double runeStageDivisor = 5.0;
    double runeStageExponent = 1.6;
    std::int64_t runesPerBoss = 10;
    std::int64_t runeOffset = 8;
    double runeCostBase = 3.0;
    double runeCostGrowth = 1.5;
    double runePower = 0.25;
    double rebirthStartFraction = 0.5;
    std::int64_t rebirthStuckTicks = 14400;

    // Mana and spirits.
    double manaTokenScale = 30000.0;
    double manaCap = 100.0;
    std::int64_t manaSecondsPerPoint = 60;
    std::int64_t maxActiveSpirits = 3;
    double emberwispFraction = 0.45;
    double knotlingFraction = 0.2;

    // History.
    std::int64_t historyLimit = 50;

    /// Upper bound of `broodCount`: the places beside a boss where brood can stand.
    static constexpr std::int64_t broodPositions = 2;

    /// The shared default value, built once on first use and never changed.
    static const Rules& standard();

    /// monsterHealthBase × monsterHealthGrowth ^ (stage − 1).
    double monsterHealth(std::int64_t stage) const;
    /// monsterAttackBase × monsterAttackGrowth ^ (stage − 1).
    double monsterAttack(std::int64_t stage) const;
    /// xpPerKill × rewardGrowth ^ (stage − 1).
    double xpReward(std::int64_t stage) const;
    /// goldPerKill × rewardGrowth ^ (stage − 1).
    double goldReward(std::int64_t stage) const;
    /// Experience that takes the hero from `level` to `level + 1`.
    double xpToNextLevel(std::int64_t level) const;
    /// Gold for the next forge step while the forge stands at `level` (level 0 costs forgeCostBase).
    double forgeCost(std::int64_t level) const;
    /// True when `stage` is an exact multiple of `bossEvery`.
    bool isBossStage(std::int64_t stage) const;
    /// The smallest multiple of `bossEvery` that is at least max(stage, bossGate + 1).
    std::int64_t nextBossStage(std::int64_t stage, std::int64_t bossGate) const;

    /// The violated bounds, one English sentence each, in check order; empty when usable.
    std::vector<std::string> problems() const;

    bool operator==(const Rules&) const = default;
};

}  // namespace kestrovan
