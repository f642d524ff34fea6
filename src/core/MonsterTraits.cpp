/*
 * Translates the tuning numbers in Rules into what a given monster or boss does. For wave
 * monsters, traits starts from a default MonsterTraits and overrides just the fields that its kind
 * changes; bosses have small functions that return one number each. Everything is computed from
 * the arguments on each call, so changed rules show up at the next call and nothing has to be
 * refreshed.
 */
#include "core/MonsterTraits.h"

#include "core/Monster.h"
#include "core/Rules.h"

namespace kestrovan {

// Fields a case does not mention keep their MonsterTraits defaults, so a new kind needs to set
// just its differences. The switch has no default branch; a kind without a case would get the
// plain defaults.
MonsterTraits traits(const Rules& rules, MonsterKind kind) {
    MonsterTraits t;
    switch (kind) {
        case MonsterKind::rat:
            t.strikes = rules.ratStrikes;
            break;
        case MonsterKind::roach:
            t.healthScale = rules.roachHealthShare;
            t.rewardShare = rules.roachRewardShare;
            t.spawnsRoachling = true;
            break;
        // Unlike the roach, it leaves spawnsRoachling at its default, and it is marked as not
        // counting as a kill.
        case MonsterKind::roachling:
            t.healthScale = rules.roachlingHealthShare;
            t.attackScale = rules.roachlingAttackScale;
            t.rewardShare = rules.roachlingRewardShare;
            t.countsAsKill = false;
            break;
        case MonsterKind::skeleton:
            t.healthScale = rules.skeletonHealthScale;
            // Stored just when positive; with a rule value of 0 the revive trait stays at its
            // default.
            if (rules.skeletonRevive > 0) {
                t.revive = rules.skeletonRevive;
            }
            break;
        case MonsterKind::bat:
            t.healthScale = rules.batHealthScale;
            t.missChance = rules.batMissChance;
            break;
        // Listed without changes, so these two have the default traits.
        case MonsterKind::slime:
        case MonsterKind::ghost:
            break;
        case MonsterKind::goblin:
            t.attackScale = rules.goblinAttackScale;
            t.packBonus = rules.packBonus;
            t.packCap = rules.packCap;
            break;
        case MonsterKind::wolf:
            t.attackScale = rules.wolfAttackScale;
            // The same field serves the mimic with a different rule; Monster::pounced records that
            // the multiplied attack was made.
            t.firstAttackMultiplier = rules.pounceMultiplier;
            break;
        case MonsterKind::mushroom:
            t.healthScale = rules.mushroomHealthScale;
            t.sporeShare = rules.sporeShare;
            break;
        case MonsterKind::beetle:
            t.healthScale = rules.beetleHealthScale;
            t.shell = true;
            break;
        case MonsterKind::broodBeetle:
            t.healthScale = rules.broodHealthShare;
            t.attackScale = rules.broodAttackScale;
            t.rewardShare = rules.broodRewardShare;
            // Shares the shell trait with the beetle, but has its own health, attack and reward
            // values and does not count as a kill.
            t.shell = true;
            t.countsAsKill = false;
            break;
        case MonsterKind::orc:
            t.healthScale = rules.orcHealthScale;
            t.heavyBlowMultiplier = rules.heavyBlowMultiplier;
            break;
        case MonsterKind::harpy:
            t.healthScale = rules.harpyHealthScale;
            t.attackScale = rules.harpyAttackScale;
            t.dives = true;
            break;
        case MonsterKind::yeti:
            t.healthScale = rules.yetiHealthScale;
            t.freezes = true;
            break;
        case MonsterKind::crab:
            t.healthScale = rules.crabHealthScale;
            t.hitCap = rules.crabHitCap;
            break;
        case MonsterKind::pirate:
            t.healthScale = rules.pirateHealthScale;
            t.pistolMultiplier = rules.pistolMultiplier;
            // The interval decides whether it shoots at all: 4 seconds gives true, 0 gives false,
            // while the multiplier is copied in both cases.
            t.shoots = rules.pistolEverySeconds > 0;
            break;
        case MonsterKind::jellyfish:
            t.healthScale = rules.jellyHealthScale;
            t.stingShare = rules.stingShare;
            break;
        case MonsterKind::spider:
            t.attackScale = rules.spiderAttackScale;
            // The share is forced to 0 when the venom has no duration: a venomShare of 0.2 with
            // venomSeconds 0 yields 0, so the trait never shows a share without a duration.
            t.venomShare = rules.venomSeconds > 0 ? rules.venomShare : 0;
            break;
        case MonsterKind::mimic:
            t.attackScale = rules.mimicAttackScale;
            t.firstAttackMultiplier = rules.mimicSurpriseMultiplier;
            t.dropMultiplier = rules.mimicDropMultiplier;
            t.extraRarityRolls = rules.mimicExtraRarityRolls;
            break;
        case MonsterKind::cultist:
            t.healthScale = rules.cultistHealthScale;
            // Same pattern as the spider's venom: without a positive interval the share becomes 0.
            t.healShare = rules.healEverySeconds > 0 ? rules.healShare : 0;
            break;
    }
    return t;
}

// Goes by kind alone and does not look at isBoss. A monster without a kind, as bosses are, gets
// the default traits.
MonsterTraits traits(const Rules& rules, const Monster& monster) {
    return monster.kind ? traits(rules, *monster.kind) : MonsterTraits{};
}

// The rule names follow other words than the cases: oldMossback reads the king value, unthawed the
// troll value and undertow the octopus value. 1 is the neutral scale, used for bugBoss and for a
// value outside the cases.
double healthScale(const Rules& rules, BossKind boss) {
    switch (boss) {
        case BossKind::walkingTower:
            return rules.towerHealthScale;
        case BossKind::bugBoss:
            return 1;
        case BossKind::oldMossback:
            return rules.kingHealthScale;
        case BossKind::unthawed:
            return rules.trollHealthScale;
        case BossKind::undertow:
            return rules.octopusHealthScale;
        case BossKind::lichQueen:
            return rules.lichHealthScale;
    }
    return 1;
}

// Other bosses get 0. For lichQueen the rule value is returned as it stands, so a 0 set in the
// rules looks the same as a boss without bolts.
std::int64_t boltEvery(const Rules& rules, BossKind boss) {
    return boss == BossKind::lichQueen ? rules.boltEverySeconds : 0;
}

// A share above 0 can come from unthawed alone.
double regenShare(const Rules& rules, BossKind boss) {
    return boss == BossKind::unthawed ? rules.trollRegenShare : 0;
}

// Follows the pattern of boltEvery, with undertow as the one boss that reads the rule.
std::int64_t inkEvery(const Rules& rules, BossKind boss) {
    return boss == BossKind::undertow ? rules.inkEverySeconds : 0;
}

}  // namespace kestrovan
