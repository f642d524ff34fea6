/*
 * Checks which monster stands in each place of a wave, which kinds and bosses a land offers, and
 * how Rules become the traits of a monster. The expected kinds follow from chapter, stage, wave
 * and slot, so they can be worked out by hand: stage + wave + slot, modulo the number of kinds
 * available, is an index into the land's roster, which wanderers and the yeti rule then override.
 * For traits, rules with differing numbers show which field was read.
 */
#include "core/Monster.h"
#include "core/MonsterTraits.h"
#include "core/Rules.h"
#include "core/Waves.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovan {
namespace {

using enum MonsterKind;

TEST(Waves, FirstStagesOfTheRuins) {
    // Stage 1 has one kind unlocked, so every slot holds it, even slot 1, where 7·1 + 3·0 + 1 = 8
    // would call for a wanderer from stage 6 on.
    for (std::int64_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(Waves::kind(0, 1, 0, slot), rat) << slot;
    }
    // Stage 3 unlocks the roach; kinds alternate with the parity of stage + wave + slot.
    EXPECT_EQ(Waves::kind(0, 3, 0, 0), roach);
    // The sum 3 + 0 + 1 = 4 is even and gives index 0, rat; the odd sum 3 above gave index 1,
    // roach.
    EXPECT_EQ(Waves::kind(0, 3, 0, 1), rat);
    EXPECT_EQ(Waves::kind(0, 3, 1, 0), rat);
    // No wanderer before stage 6.
    const auto ruins = Waves::roster(Land::ruins);
    // Eight neighbouring slots contain one where 7·stage + 3·wave + slot divides by 8, so each
    // wave tried here would show a wanderer if the stage limit were gone. At stage 5, wave 0 it is
    // slot 5, with 35 + 5 = 40.
    for (std::int64_t stage = 1; stage <= 5; ++stage) {
        for (std::int64_t wave = 0; wave < 18; ++wave) {
            for (std::int64_t slot = 0; slot < 8; ++slot) {
                const MonsterKind kind = Waves::kind(0, stage, wave, slot);
                EXPECT_NE(std::find(ruins.begin(), ruins.end(), kind), ruins.end()) << stage << wave << slot;
            }
        }
    }
}

TEST(Waves, WanderersAndTheYetiRule) {
    // 7·6 + 3·2 + 0 = 48, and 2 + 6 is even.
    EXPECT_EQ(Waves::kind(0, 6, 2, 0), slime);
    // 7·6 + 3·0 + 6 = 48, and 0 + 6 is even; 7·7 + 3·1 + 4 = 56, and 1 + 7 is even; 7·7 + 3·0 + 7 = 56, odd.
    EXPECT_EQ(Waves::kind(0, 6, 0, 6), slime);
    EXPECT_EQ(Waves::kind(0, 7, 0, 7), ghost);
    // Mountain stage 49, wave 1: slots 0 to 2 hold yeti, orc and harpy, so the yeti
    // candidate of slot 3 becomes the ghost of wave 1.
    EXPECT_EQ(Waves::kind(2, 49, 1, 0), yeti);
    // The index is the sum modulo 3 kinds: 49 + 1 + 0 = 50 gave 2, yeti; slot 1 gives 51 and so 0,
    // orc; slot 2 gives 52 and 1, harpy; slot 3 gives 53 and 2 again.
    EXPECT_EQ(Waves::kind(2, 49, 1, 1), orc);
    EXPECT_EQ(Waves::kind(2, 49, 1, 2), harpy);
    EXPECT_EQ(Waves::kind(2, 49, 1, 3), ghost);
    // Beyond slot 3 a yeti candidate is always the roster's first kind.
    EXPECT_EQ(Waves::kind(2, 49, 0, 4), orc);
    // Stage 52, wave 4: slot 0 holds a wanderer, so slot 3 falls back to orc.
    EXPECT_EQ(Waves::kind(2, 52, 4, 0), slime);
    // Here 52 + 4 + 3 = 59 gives index 2, a yeti candidate.
    EXPECT_EQ(Waves::kind(2, 52, 4, 3), orc);
    // Wave 3 picks the roster's first kind for slot 3 at once.
    EXPECT_EQ(Waves::kind(2, 51, 3, 3), orc);
}

TEST(Waves, LaterChaptersUseTheWholeRoster) {
    // The sum 1 + 0 + 1 = 2 is the index of yeti among orc, harpy and yeti. In chapter 2 only orc
    // is unlocked at this stage, so the same place holds orc.
    EXPECT_EQ(Waves::kind(7, 1, 0, 1), yeti);  // mountain, every kind, even at a low stage
    EXPECT_EQ(Waves::kind(2, 1, 0, 1), orc);   // the same land in its own chapter: one kind unlocked
    EXPECT_EQ(Waves::kind(-3, 1, 0, 0), rat);  // a negative chapter counts as 0
    for (std::int64_t wave = 0; wave < 18; ++wave) {
        for (std::int64_t slot = 0; slot < 4; ++slot) {
            const MonsterKind kind = Waves::kind(7, 141, wave, slot);
            EXPECT_TRUE(kind == orc || kind == harpy || kind == yeti || kind == ghost || kind == slime);
        }
    }
}

// A land starts with one kind; the second comes at its third stage, the third at its sixth and a
// fourth at its eleventh. With the forest counted from stage 21, these are 23, 26 and 31. The
// count stops at the length of the roster, as mountain at stage 999 shows, and does not drop below
// 1, as dungeon at -5 shows.
TEST(Waves, UnlockThresholds) {
    struct Case {
        Land land;
        std::int64_t stage;
        std::int64_t count;
    };
    const Case cases[] = {
        {Land::ruins, 2, 1},     {Land::ruins, 3, 2},     {Land::ruins, 5, 2},     {Land::ruins, 6, 3},
        {Land::ruins, 10, 3},    {Land::ruins, 11, 4},    {Land::forest, 22, 1},   {Land::forest, 23, 2},
        {Land::forest, 25, 2},   {Land::forest, 26, 3},   {Land::forest, 30, 3},   {Land::forest, 31, 4},
        {Land::mountain, 42, 1}, {Land::mountain, 43, 2}, {Land::mountain, 46, 3}, {Land::mountain, 999, 3},
        {Land::beach, 62, 1},    {Land::beach, 63, 2},    {Land::beach, 66, 3},    {Land::dungeon, 82, 1},
        {Land::dungeon, 85, 2},  {Land::dungeon, 86, 3},  {Land::dungeon, -5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Waves::unlockedCount(c.land, c.stage), c.count) << rawValue(c.land) << " " << c.stage;
    }
    // The order counts, since the kind for a slot is picked by index.
    EXPECT_EQ(Waves::unlocked(Land::forest, 26), (std::vector<MonsterKind>{goblin, wolf, mushroom}));
    EXPECT_EQ(Waves::unlocked(Land::beach, 100), (std::vector<MonsterKind>{crab, pirate, jellyfish}));
    EXPECT_EQ(Waves::unlocked(Land::dungeon, 100), (std::vector<MonsterKind>{spider, mimic, cultist}));
    EXPECT_EQ(Waves::unlocked(Land::ruins, 11), (std::vector<MonsterKind>{rat, roach, skeleton, bat}));
}

// The boss is picked by stage / 20, and the five lands take turns: 20 gives the first boss, 100
// the fifth, and 120, the sixth, starts again with the first.
TEST(Waves, BossOfEachLand) {
    EXPECT_EQ(Waves::bossKind(20, 20), BossKind::walkingTower);
    EXPECT_EQ(Waves::bossKind(40, 20), BossKind::oldMossback);
    EXPECT_EQ(Waves::bossKind(60, 20), BossKind::unthawed);
    EXPECT_EQ(Waves::bossKind(80, 20), BossKind::undertow);
    EXPECT_EQ(Waves::bossKind(100, 20), BossKind::lichQueen);
    EXPECT_EQ(Waves::bossKind(120, 20), BossKind::walkingTower);
}

// Rules whose kind numbers all differ, so that a trait read from the wrong field shows.
Rules distinctRules() {
    Rules r;
    // The pointers let the loop write into r itself: the first field gets 0.01, the next 0.02, up
    // to about 0.44. A new fractional rule that feeds a trait belongs in the list, or it keeps its
    // default.
    double next = 0.01;
    // clang-format off
    for (double* field : {&r.roachHealthShare, &r.roachlingHealthShare, &r.roachlingAttackScale, &r.roachRewardShare,
                          &r.roachlingRewardShare, &r.skeletonRevive, &r.skeletonHealthScale, &r.batMissChance,
                          &r.batHealthScale, &r.towerHealthScale, &r.packBonus, &r.packCap, &r.goblinAttackScale,
                          &r.pounceMultiplier, &r.wolfAttackScale, &r.sporeShare, &r.mushroomHealthScale,
                          &r.beetleHealthScale, &r.kingHealthScale, &r.broodHealthShare, &r.broodAttackScale,
                          &r.broodRewardShare, &r.heavyBlowMultiplier, &r.orcHealthScale, &r.harpyHealthScale,
                          &r.harpyAttackScale, &r.yetiHealthScale, &r.trollHealthScale, &r.trollRegenShare,
                          &r.crabHitCap, &r.crabHealthScale, &r.pistolMultiplier, &r.pirateHealthScale,
                          &r.stingShare, &r.jellyHealthScale, &r.octopusHealthScale, &r.healShare,
                          &r.cultistHealthScale, &r.venomShare, &r.spiderAttackScale, &r.mimicSurpriseMultiplier,
                          &r.mimicAttackScale, &r.mimicDropMultiplier, &r.lichHealthScale}) {
        // clang-format on
        *field = next;
        next += 0.01;
    }
    r.ratStrikes = 3;
    r.mimicExtraRarityRolls = 4;
    r.inkEverySeconds = 11;
    r.boltEverySeconds = 13;
    return r;
}

TEST(MonsterTraits, EachKindReadsItsOwnRules) {
    const Rules r = distinctRules();
    // Traits not named in a row keep their defaults, so a row also checks that a kind has no power
    // beyond those listed. Slime and ghost have none.
    const std::pair<MonsterKind, MonsterTraits> table[] = {
        {rat, {.strikes = 3}},
        {roach, {.healthScale = r.roachHealthShare, .rewardShare = r.roachRewardShare, .spawnsRoachling = true}},
        {roachling,
         {.healthScale = r.roachlingHealthShare,
          .attackScale = r.roachlingAttackScale,
          .rewardShare = r.roachlingRewardShare,
          .countsAsKill = false}},
        {skeleton, {.healthScale = r.skeletonHealthScale, .revive = r.skeletonRevive}},
        {bat, {.healthScale = r.batHealthScale, .missChance = r.batMissChance}},
        {slime, {}},
        {ghost, {}},
        {goblin, {.attackScale = r.goblinAttackScale, .packBonus = r.packBonus, .packCap = r.packCap}},
        {wolf, {.attackScale = r.wolfAttackScale, .firstAttackMultiplier = r.pounceMultiplier}},
        {mushroom, {.healthScale = r.mushroomHealthScale, .sporeShare = r.sporeShare}},
        {beetle, {.healthScale = r.beetleHealthScale, .shell = true}},
        {broodBeetle,
         {.healthScale = r.broodHealthShare,
          .attackScale = r.broodAttackScale,
          .rewardShare = r.broodRewardShare,
          .countsAsKill = false,
          .shell = true}},
        {orc, {.healthScale = r.orcHealthScale, .heavyBlowMultiplier = r.heavyBlowMultiplier}},
        {harpy, {.healthScale = r.harpyHealthScale, .attackScale = r.harpyAttackScale, .dives = true}},
        {yeti, {.healthScale = r.yetiHealthScale, .freezes = true}},
        {crab, {.healthScale = r.crabHealthScale, .hitCap = r.crabHitCap}},
        {pirate, {.healthScale = r.pirateHealthScale, .shoots = true, .pistolMultiplier = r.pistolMultiplier}},
        {jellyfish, {.healthScale = r.jellyHealthScale, .stingShare = r.stingShare}},
        {spider, {.attackScale = r.spiderAttackScale, .venomShare = r.venomShare}},
        {mimic,
         {.attackScale = r.mimicAttackScale,
          .firstAttackMultiplier = r.mimicSurpriseMultiplier,
          .dropMultiplier = r.mimicDropMultiplier,
          .extraRarityRolls = 4}},
        {cultist, {.healthScale = r.cultistHealthScale, .healShare = r.healShare}},
    };
    // A kind added to MonsterKind without a row here fails at this point.
    ASSERT_EQ(std::size(table), allCases<MonsterKind>().size());
    for (const auto& [kind, expected] : table) {
        EXPECT_EQ(traits(r, kind), expected) << rawValue(kind);
    }
    // The standard numbers of a few kinds.
    const Rules standard;
    EXPECT_EQ(traits(standard, rat).strikes, 2);
    EXPECT_EQ(traits(standard, skeleton).revive, 0.3);
    EXPECT_EQ(traits(standard, crab).hitCap, 0.25);
    EXPECT_EQ(traits(standard, mimic).dropMultiplier, 5.0);
}

// An interval or duration of 0 switches a power off in the traits too, although the rule for its
// strength keeps its standard value. A revive share of 0 becomes an empty optional, not one that
// holds 0.
TEST(MonsterTraits, PowersSwitchedOffByTheirRules) {
    Rules r;
    r.pistolEverySeconds = 0;
    r.venomSeconds = 0;
    r.healEverySeconds = 0;
    r.skeletonRevive = 0;
    EXPECT_FALSE(traits(r, pirate).shoots);
    EXPECT_EQ(traits(r, spider).venomShare, 0);
    EXPECT_EQ(traits(r, cultist).healShare, 0);
    EXPECT_FALSE(traits(r, skeleton).revive.has_value());

    Monster boss(100, std::nullopt, BossKind::unthawed);
    boss.isBoss = true;
    // A boss gets default traits; its own numbers come from the functions checked in the next
    // test.
    EXPECT_EQ(traits(r, boss), MonsterTraits{});
    EXPECT_EQ(traits(r, Monster(5, goblin, std::nullopt)), traits(r, goblin));
}

TEST(MonsterTraits, BossNumbers) {
    const Rules r = distinctRules();
    // In a row, 0 means that the boss lacks the power. For bugBoss no health rule is read, and the
    // neutral scale 1 is expected.
    struct Row {
        BossKind boss;
        double health;
        std::int64_t bolt;
        double regen;
        std::int64_t ink;
    };
    const Row rows[] = {
        {BossKind::walkingTower, r.towerHealthScale, 0, 0, 0},
        {BossKind::bugBoss, 1, 0, 0, 0},
        {BossKind::oldMossback, r.kingHealthScale, 0, 0, 0},
        {BossKind::unthawed, r.trollHealthScale, 0, r.trollRegenShare, 0},
        {BossKind::undertow, r.octopusHealthScale, 0, 0, 11},
        {BossKind::lichQueen, r.lichHealthScale, 13, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(healthScale(r, row.boss), row.health) << rawValue(row.boss);
        EXPECT_EQ(boltEvery(r, row.boss), row.bolt) << rawValue(row.boss);
        EXPECT_EQ(regenShare(r, row.boss), row.regen) << rawValue(row.boss);
        EXPECT_EQ(inkEvery(r, row.boss), row.ink) << rawValue(row.boss);
    }
}

}  // namespace
}  // namespace kestrovan
