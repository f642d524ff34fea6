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
    double monsterHealthBase = 80.0;    // health of a monster at stage 1
    double monsterHealthGrowth = 1.17;  // factor on monster health per stage
    double monsterAttackBase = 1.5;     // attack of a monster at stage 1
    double monsterAttackGrowth = 1.15;  // factor on monster attack per stage
    std::int64_t monstersPerWave = 4;   // monsters spawned in one wave (at most 8)
    std::int64_t attackersAtOnce = 2;   // monsters, from the front, that strike back each second
    std::int64_t wavesPerStage = 18;    // waves to clear before the stage advances
    std::int64_t bossEvery = 20;        // every stage that is a multiple of this is a boss stage

    // Monster and boss kinds.
    std::int64_t ratStrikes = 2;             // rat: blows per attack (every other kind strikes once)
    double roachHealthShare = 0.8;           // roach: health scale
    double roachlingHealthShare = 0.2;       // roachling: health scale
    double roachlingAttackScale = 0.5;       // roachling: attack scale
    double roachRewardShare = 0.8;           // roach: share of the kill reward
    double roachlingRewardShare = 0.2;       // roachling: share of the kill reward (not counted as a kill)
    double skeletonRevive = 0.3;             // skeleton: share of its maximum health it comes back with, once
    double skeletonHealthScale = 1.0 / 1.3;  // skeleton: health scale
    double batMissChance = 0.25;             // bat: chance that the hero's main hit misses it
    double batHealthScale = 0.8;             // bat: health scale
    double stoneskinFactor = 0.5;            // walking tower: factor on damage taken while its skin is whole
    double stoneskinUntil = 0.5;             // walking tower: health share at or below which the skin cracks
    double towerHealthScale = 2.0 / 3.0;     // walking tower: health scale
    double packBonus = 0.25;                 // goblin: pack bonus
    double packCap = 0.5;                    // goblin: pack cap
    double goblinAttackScale = 0.75;         // goblin: attack scale
    double pounceMultiplier = 2.0;           // wolf: first-attack multiplier
    double wolfAttackScale = 0.8;            // wolf: attack scale
    double sporeShare = 1.0 / 3.0;           // mushroom: spore share
    std::int64_t sporeSeconds = 3;           // seconds that released spores keep hurting the hero
    double mushroomHealthScale = 0.8;        // mushroom: health scale
    double beetleHealthScale = 0.8;          // beetle: health scale
    double broodAt = 0.5;                    // old mossback: health share at or below which it calls its brood
    std::int64_t broodCount = 2;             // brood beetles that join when called (0 to broodPositions)
    double kingHealthScale = 0.75;           // old mossback: health scale
    double broodHealthShare = 0.5;           // brood beetle: health scale
    double broodAttackScale = 0.5;           // brood beetle: attack scale
    double broodRewardShare = 0.2;           // brood beetle: share of the kill reward
    double heavyBlowMultiplier = 2.0;        // orc: heavy blow multiplier
    double orcHealthScale = 1.0;             // orc: health scale
    double harpyHealthScale = 0.8;           // harpy: health scale
    double harpyAttackScale = 0.7;           // harpy: attack scale
    double yetiHealthScale = 0.85;           // yeti: health scale
    double trollHealthScale = 0.7;           // unthawed: health scale
    double trollRegenShare = 0.01;           // unthawed: share of its maximum health regenerated per second
    double crabHitCap = 0.25;                // crab: largest share of its maximum health one hit can take
    double crabHealthScale = 1.0;            // crab: health scale
    double pistolMultiplier = 1.5;           // pirate: pistol shot multiplier
    std::int64_t pistolEverySeconds = 10;    // pirate: seconds between pistol shots; no shots when 0
    double pirateHealthScale = 0.85;         // pirate: health scale
    double stingShare = 0.03;                // jellyfish: sting share
    double stingCapAttacks = 2.0;            // jellyfish: a sting never exceeds this many monster attacks of the stage
    double jellyHealthScale = 0.8;           // jellyfish: health scale
    std::int64_t inkEverySeconds = 10;       // undertow: seconds of the fight between two inkings
    std::int64_t inkDurationSeconds = 3;     // undertow: seconds an inking lasts
    double inkMissChance = 0.5;              // while inked, chance that the hero's main hit misses
    double octopusHealthScale = 0.88;        // undertow: health scale
    double healShare = 0.06;                 // cultist: heal share (only when healEverySeconds is above 0)
    std::int64_t healEverySeconds = 6;       // cultist: seconds between two heals
    double cultistHealthScale = 0.7;         // cultist: health scale
    double venomShare = 0.25;                // spider: venom share (only when venomSeconds is above 0)
    std::int64_t venomSeconds = 3;           // seconds that venom keeps hurting the hero
    double spiderAttackScale = 0.85;         // spider: attack scale
    double mimicSurpriseMultiplier = 2.0;    // mimic: first-attack multiplier
    double mimicAttackScale = 0.8;           // mimic: attack scale
    double mimicDropMultiplier = 5.0;        // mimic: drop multiplier
    std::int64_t mimicExtraRarityRolls = 1;  // mimic: extra rarity rolls
    std::int64_t boltEverySeconds = 10;      // lich queen: seconds between soul bolts
    double boltMultiplier = 3.0;             // lich queen: damage multiplier of a soul bolt
    double lichHealthScale = 0.9;            // lich queen: health scale

    // Rewards and levelling.
    double xpPerKill = 3.0;      // experience for a kill at stage 1
    double goldPerKill = 2.0;    // gold for a kill at stage 1
    double rewardGrowth = 1.05;  // factor on kill rewards per stage
    double xpBase = 65.0;        // experience needed to leave level 1
    double xpGrowth = 1.229;     // factor on the experience needed per level

    // Combat.
    double critChance = 0.05;         // the hero's base critical chance
    double critMultiplier = 2.0;      // the hero's base critical damage multiplier
    double damageVariance = 0.1;      // a hit is scaled by a uniform factor in [1 - v, 1 + v)
    std::int64_t retreatTicks = 600;  // ticks the hero cannot advance after dying outside a boss fight
    std::int64_t respawnTicks = 3;    // seconds from the hero's death to its respawn, the death second included

    // Items.
    double weaponAttack = 0.8;  // attack per point of the weapon's power
    double amuletAttack = 0.3;  // attack per point of the amulet's power
    double armorHealth = 7.0;   // maximum health per point of the armor's power
    double amuletHealth = 3.0;  // maximum health per point of the amulet's power
    double dropChance = 0.008;  // base chance that a kill drops an item
    // Relative weights of the rarities when an item is rolled.
    PerRarity rarityWeights = {75.0, 20.0, 4.5, 0.08};
    double legendaryPityStep = 0.0007;             // added to the legendary pity after each non-legendary drop
    PerRarity rarityPower = {1.0, 1.5, 2.2, 3.5};  // power factor of an item for each rarity
    std::int64_t typesPerSlot = 6;                 // item types per equipment slot
    std::int64_t backpackCapacity = 20;            // items the backpack holds
    double sellGoldPerPower = 2.0;                 // gold paid per point of power when an item is sold

    // Forge.
    double forgeCostBase = 25.0;   // gold for the first forge level
    double forgeCostGrowth = 1.8;  // factor on the forge cost per forge level
    double forgeBonus = 0.05;      // per forge level, attack and maximum health grow by this share

    // Rest.
    double restRate = 0.25;           // seconds of rest bonus banked per second away
    double restCapSeconds = 14400.0;  // most seconds of rest bonus the bank holds
    double restMultiplier = 2.0;      // factor on kill experience and gold while rest is spent

    // Bosses.
    double bossHealthMultiplier = 4.5;    // boss health = this x its kind's scale x monsterHealth(stage)
    double bossAttackMultiplier = 2.4;    // factor on monster attack during a boss fight
    std::int64_t bossTimerSeconds = 60;   // seconds a boss fight lasts before the boss escapes
    std::int64_t bossEnrageSeconds = 10;  // seconds left at which the boss enrages
    double bossRewardMultiplier = 30.0;   // factor on the kill rewards of a boss
    std::int64_t bossRetryTicks = 1800;   // ticks after a lost boss fight before the next automatic attempt
    double bossLossFarShare = 0.5;        // a loss with at least this share of boss health left is far
    double bossLossAlmostShare = 0.15;    // a loss with less than this share left is almost; between, close

    // Runes and rebirth.
    double runeStageDivisor = 5.0;           // stage divisor of the rune yield of a rebirth
    double runeStageExponent = 1.6;          // stage exponent of the rune yield
    std::int64_t runesPerBoss = 10;          // runes per boss defeated in the run
    std::int64_t runeOffset = 8;             // runes subtracted from the yield (never below 0)
    double runeCostBase = 3.0;               // rune cost at level 0: ceiling(base x growth ^ level)
    double runeCostGrowth = 1.5;             // factor on a rune's cost per level
    double runePower = 0.25;                 // attack and health percent added per rune earned in all
    double rebirthStartFraction = 0.5;       // the new run's start stage as a share
    std::int64_t rebirthStuckTicks = 14400;  // ticks without progress before an automatic rebirth

    // Mana and spirits.
    double manaTokenScale = 30000.0;        // output tokens of the day's mana curve
    double manaCap = 100.0;                 // mana points a day at most
    std::int64_t manaSecondsPerPoint = 60;  // spirit seconds bought by one mana point
    std::int64_t maxActiveSpirits = 3;      // spirits that may be active in the same second
    double emberwispFraction = 0.45;        // emberwisp: strike damage as a share of the hero's attack
    double knotlingFraction = 0.2;          // knotling: damage of each strike as a share of the hero's attack

    // History.
    std::int64_t historyLimit = 50;  // records the run history keeps; the oldest go first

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
