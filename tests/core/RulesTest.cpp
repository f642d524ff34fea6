/*
 * Fixes the default game rules and the functions that work on them. The first tests compare the
 * default numbers and the equality operator, the next ones trace the scaling formulas and the boss
 * stage look-ups, and the last ones cover problems(), which returns one sentence for each broken
 * bound. Rules is a plain set of public fields, so a test takes a default object, changes what it
 * needs and asks again. Changing a default therefore means updating the table of fields here and,
 * where a formula uses it, the worked values too.
 */
#include "core/Rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Exact comparison is intended for the fractions too: a literal with fewer digits would be a
// different double and would fail.
TEST(Rules, StandardEqualsDefaultsIncludingTheDerivedAndListValues) {
    const Rules rules;
    EXPECT_EQ(rules, Rules::standard());
    // The addresses must match: standard() returns a reference to one shared object, so callers
    // may hold on to the reference instead of copying.
    EXPECT_EQ(&Rules::standard(), &Rules::standard());
    // Values written as fractions and the per-rarity lists are the easiest to get wrong.
    EXPECT_EQ(rules.skeletonHealthScale, 0.7692307692307692);
    EXPECT_EQ(rules.towerHealthScale, 0.6666666666666666);
    EXPECT_EQ(rules.sporeShare, 0.3333333333333333);
    // The four weights add up to 99.58, not to 100 or 1, so they cannot be read as finished
    // percentages or probabilities.
    EXPECT_EQ(rules.rarityWeights, (PerRarity{75.0, 20.0, 4.5, 0.08}));
    EXPECT_EQ(rules.rarityPower, (PerRarity{1.0, 1.5, 2.2, 3.5}));
    EXPECT_EQ(rules.monsterHealthBase, 80.0);
    EXPECT_EQ(rules.historyLimit, 50);
    // Belongs to the class and not to an object, so comparing two Rules does not cover it. The
    // upper bound that problems() reports for broodCount is the same number.
    EXPECT_EQ(Rules::broodPositions, 2);
}

TEST(Rules, EveryScalarFieldHoldsItsDefault) {
    // Both numbers are doubles so that integer and floating-point fields fit in one table. The
    // largest value listed is 30000, far below 2^53, up to which a double holds whole numbers
    // exactly.
    struct Field {
        const char* name;
        double actual;
        double expected;
    };
    // Default-constructed on purpose: the values come from the member defaults, and the test above
    // ties them to standard().
    const Rules r;
    // All 117 scalar fields in declaration order (integers compare exactly as doubles here).
    const std::vector<Field> fields{
        {"monsterHealthBase", double(r.monsterHealthBase), 80.0},
        {"monsterHealthGrowth", double(r.monsterHealthGrowth), 1.17},
        {"monsterAttackBase", double(r.monsterAttackBase), 1.5},
        {"monsterAttackGrowth", double(r.monsterAttackGrowth), 1.15},
        {"monstersPerWave", double(r.monstersPerWave), 4},
        {"attackersAtOnce", double(r.attackersAtOnce), 2},
        {"wavesPerStage", double(r.wavesPerStage), 18},
        {"bossEvery", double(r.bossEvery), 20},
        {"ratStrikes", double(r.ratStrikes), 2},
        {"roachHealthShare", double(r.roachHealthShare), 0.8},
        {"roachlingHealthShare", double(r.roachlingHealthShare), 0.2},
        {"roachlingAttackScale", double(r.roachlingAttackScale), 0.5},
        {"roachRewardShare", double(r.roachRewardShare), 0.8},
        {"roachlingRewardShare", double(r.roachlingRewardShare), 0.2},
        {"skeletonRevive", double(r.skeletonRevive), 0.3},
        {"skeletonHealthScale", double(r.skeletonHealthScale), 1.0 / 1.3},
        {"batMissChance", double(r.batMissChance), 0.25},
        {"batHealthScale", double(r.batHealthScale), 0.8},
        {"stoneskinFactor", double(r.stoneskinFactor), 0.5},
        {"stoneskinUntil", double(r.stoneskinUntil), 0.5},
        {"towerHealthScale", double(r.towerHealthScale), 2.0 / 3.0},
        {"packBonus", double(r.packBonus), 0.25},
        {"packCap", double(r.packCap), 0.5},
        {"goblinAttackScale", double(r.goblinAttackScale), 0.75},
        {"pounceMultiplier", double(r.pounceMultiplier), 2.0},
        {"wolfAttackScale", double(r.wolfAttackScale), 0.8},
        {"sporeShare", double(r.sporeShare), 1.0 / 3.0},
        {"sporeSeconds", double(r.sporeSeconds), 3},
        {"mushroomHealthScale", double(r.mushroomHealthScale), 0.8},
        {"beetleHealthScale", double(r.beetleHealthScale), 0.8},
        {"broodAt", double(r.broodAt), 0.5},
        {"broodCount", double(r.broodCount), 2},
        {"kingHealthScale", double(r.kingHealthScale), 0.75},
        {"broodHealthShare", double(r.broodHealthShare), 0.5},
        {"broodAttackScale", double(r.broodAttackScale), 0.5},
        {"broodRewardShare", double(r.broodRewardShare), 0.2},
        {"heavyBlowMultiplier", double(r.heavyBlowMultiplier), 2.0},
        {"orcHealthScale", double(r.orcHealthScale), 1.0},
        {"harpyHealthScale", double(r.harpyHealthScale), 0.8},
        {"harpyAttackScale", double(r.harpyAttackScale), 0.7},
        {"yetiHealthScale", double(r.yetiHealthScale), 0.85},
        {"trollHealthScale", double(r.trollHealthScale), 0.7},
        {"trollRegenShare", double(r.trollRegenShare), 0.01},
        {"crabHitCap", double(r.crabHitCap), 0.25},
        {"crabHealthScale", double(r.crabHealthScale), 1.0},
        {"pistolMultiplier", double(r.pistolMultiplier), 1.5},
        {"pistolEverySeconds", double(r.pistolEverySeconds), 10},
        {"pirateHealthScale", double(r.pirateHealthScale), 0.85},
        {"stingShare", double(r.stingShare), 0.03},
        {"stingCapAttacks", double(r.stingCapAttacks), 2.0},
        {"jellyHealthScale", double(r.jellyHealthScale), 0.8},
        {"inkEverySeconds", double(r.inkEverySeconds), 10},
        {"inkDurationSeconds", double(r.inkDurationSeconds), 3},
        {"inkMissChance", double(r.inkMissChance), 0.5},
        {"octopusHealthScale", double(r.octopusHealthScale), 0.88},
        {"healShare", double(r.healShare), 0.06},
        {"healEverySeconds", double(r.healEverySeconds), 6},
        {"cultistHealthScale", double(r.cultistHealthScale), 0.7},
        {"venomShare", double(r.venomShare), 0.25},
        {"venomSeconds", double(r.venomSeconds), 3},
        {"spiderAttackScale", double(r.spiderAttackScale), 0.85},
        {"mimicSurpriseMultiplier", double(r.mimicSurpriseMultiplier), 2.0},
        {"mimicAttackScale", double(r.mimicAttackScale), 0.8},
        {"mimicDropMultiplier", double(r.mimicDropMultiplier), 5.0},
        {"mimicExtraRarityRolls", double(r.mimicExtraRarityRolls), 1},
        {"boltEverySeconds", double(r.boltEverySeconds), 10},
        {"boltMultiplier", double(r.boltMultiplier), 3.0},
        {"lichHealthScale", double(r.lichHealthScale), 0.9},
        {"xpPerKill", double(r.xpPerKill), 3.0},
        {"goldPerKill", double(r.goldPerKill), 2.0},
        {"rewardGrowth", double(r.rewardGrowth), 1.05},
        {"xpBase", double(r.xpBase), 65.0},
        {"xpGrowth", double(r.xpGrowth), 1.229},
        {"critChance", double(r.critChance), 0.05},
        {"critMultiplier", double(r.critMultiplier), 2.0},
        {"damageVariance", double(r.damageVariance), 0.1},
        {"retreatTicks", double(r.retreatTicks), 600},
        {"respawnTicks", double(r.respawnTicks), 3},
        {"weaponAttack", double(r.weaponAttack), 0.8},
        {"amuletAttack", double(r.amuletAttack), 0.3},
        {"armorHealth", double(r.armorHealth), 7.0},
        {"amuletHealth", double(r.amuletHealth), 3.0},
        {"dropChance", double(r.dropChance), 0.008},
        {"legendaryPityStep", double(r.legendaryPityStep), 0.0007},
        {"typesPerSlot", double(r.typesPerSlot), 6},
        {"backpackCapacity", double(r.backpackCapacity), 20},
        {"sellGoldPerPower", double(r.sellGoldPerPower), 2.0},
        {"forgeCostBase", double(r.forgeCostBase), 25.0},
        {"forgeCostGrowth", double(r.forgeCostGrowth), 1.8},
        {"forgeBonus", double(r.forgeBonus), 0.05},
        {"restRate", double(r.restRate), 0.25},
        {"restCapSeconds", double(r.restCapSeconds), 14400.0},
        {"restMultiplier", double(r.restMultiplier), 2.0},
        {"bossHealthMultiplier", double(r.bossHealthMultiplier), 4.5},
        {"bossAttackMultiplier", double(r.bossAttackMultiplier), 2.4},
        {"bossTimerSeconds", double(r.bossTimerSeconds), 60},
        {"bossEnrageSeconds", double(r.bossEnrageSeconds), 10},
        {"bossRewardMultiplier", double(r.bossRewardMultiplier), 30.0},
        {"bossRetryTicks", double(r.bossRetryTicks), 1800},
        {"bossLossFarShare", double(r.bossLossFarShare), 0.5},
        {"bossLossAlmostShare", double(r.bossLossAlmostShare), 0.15},
        {"runeStageDivisor", double(r.runeStageDivisor), 5.0},
        {"runeStageExponent", double(r.runeStageExponent), 1.6},
        {"runesPerBoss", double(r.runesPerBoss), 10},
        {"runeOffset", double(r.runeOffset), 8},
        {"runeCostBase", double(r.runeCostBase), 3.0},
        {"runeCostGrowth", double(r.runeCostGrowth), 1.5},
        {"runePower", double(r.runePower), 0.25},
        {"rebirthStartFraction", double(r.rebirthStartFraction), 0.5},
        {"rebirthStuckTicks", double(r.rebirthStuckTicks), 14400},
        {"manaTokenScale", double(r.manaTokenScale), 30000.0},
        {"manaCap", double(r.manaCap), 100.0},
        {"manaSecondsPerPoint", double(r.manaSecondsPerPoint), 60},
        {"maxActiveSpirits", double(r.maxActiveSpirits), 3},
        {"emberwispFraction", double(r.emberwispFraction), 0.45},
        {"knotlingFraction", double(r.knotlingFraction), 0.2},
        {"historyLimit", double(r.historyLimit), 50},
    };
    // Guards against a row getting lost from the table. A field added to Rules does not change
    // this size by itself, so its row has to be added by hand and the count raised with it.
    ASSERT_EQ(fields.size(), 117u);
    // The name is printed because the two numbers alone would not tell which row failed.
    for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

TEST(Rules, EqualityComparesEveryFieldAndListElement) {
    Rules other;
    // Changes one element inside a list, from 0.08 to 0.09, so equality has to look into the
    // arrays as well as at the scalar fields.
    other.rarityWeights[index(Rarity::legendary)] = 0.09;
    EXPECT_NE(other, Rules{});

    Rules late;
    // The last row of the table above; a comparison that stopped early would miss this change.
    late.historyLimit = 51;
    EXPECT_NE(late, Rules{});

    Rules withNaN;
    withNaN.packBonus = std::numeric_limits<double>::quiet_NaN();
    // NaN differs from itself, so an object holding one is not even equal to itself. A default of
    // NaN would for the same reason break the comparison with standard().
    EXPECT_NE(withNaN, withNaN);
}

TEST(Rules, ScalingFormulasGiveTheWorkedValues) {
    const Rules& rules = Rules::standard();
    // The exponent is stage - 1, so stage 1 gives the base value unchanged.
    EXPECT_EQ(rules.monsterHealth(1), 80.0);
    // One growth step: 80 * 1.17 = 93.6.
    EXPECT_EQ(rules.monsterHealth(2), 93.6);
    // Ten growth steps for stage 11. Higher powers are compared with EXPECT_DOUBLE_EQ, which
    // allows a few units in the last place, since the order of the multiplications can change the
    // rounding.
    EXPECT_DOUBLE_EQ(rules.monsterHealth(11), 80.0 * std::pow(1.17, 10.0));
    EXPECT_EQ(rules.monsterAttack(1), 1.5);
    // 1.5 * 1.15 * 1.15, two steps for stage 3.
    EXPECT_DOUBLE_EQ(rules.monsterAttack(3), 1.98375);
    EXPECT_EQ(rules.xpReward(1), 3.0);
    // XP and gold share the growth of 1.05: 3 * 1.05 = 3.15 here, and 2 * 1.05 * 1.05 = 2.205 for
    // gold at stage 3.
    EXPECT_DOUBLE_EQ(rules.xpReward(2), 3.15);
    EXPECT_EQ(rules.goldReward(1), 2.0);
    EXPECT_DOUBLE_EQ(rules.goldReward(3), 2.205);
    EXPECT_EQ(rules.xpToNextLevel(1), 65.0);
    // 65 * 1.229; level 1 again pays the bare base.
    EXPECT_EQ(rules.xpToNextLevel(2), 79.885);
    // The forge exponent is the level itself, not level - 1.
    EXPECT_EQ(rules.forgeCost(0), 25.0);
    // 25 * 1.8 = 45, and one level further 45 * 1.8 = 81.
    EXPECT_EQ(rules.forgeCost(1), 45.0);
    EXPECT_DOUBLE_EQ(rules.forgeCost(2), 81.0);
}

TEST(Rules, BossStages) {
    const Rules& rules = Rules::standard();
    EXPECT_TRUE(rules.isBossStage(20));
    EXPECT_TRUE(rules.isBossStage(40));
    // Zero is a multiple of 20 and counts as a boss stage; a caller that starts below stage 1
    // would meet a boss there.
    EXPECT_TRUE(rules.isBossStage(0));
    EXPECT_FALSE(rules.isBossStage(19));
    EXPECT_FALSE(rules.isBossStage(21));

    struct Case {
        // The expected stage is the smallest multiple of bossEvery that is not below the stage and
        // is above the gate.
        std::int64_t stage, bossGate, expected;
    };
    // Stage 20 with gate 0 stays at 20, because the current stage may itself be the answer. With
    // gate 20 it moves on to 40, because the gate has to be exceeded and not just reached. In the
    // last case the gate of 40 outweighs stage 1 and gives 60.
    for (const Case& c : std::vector<Case>{
             {1, 0, 20}, {20, 0, 20}, {20, 20, 40}, {41, 20, 60}, {19, 0, 20}, {21, 0, 40}, {1, 40, 60}}) {
        EXPECT_EQ(rules.nextBossStage(c.stage, c.bossGate), c.expected)
            << "stage " << c.stage << " gate " << c.bossGate;
    }

    Rules everyFive;
    everyFive.bossEvery = 5;
    // Stage 6 rounds up to 10, which also lies above the gate of 5. With the default interval the
    // answer would be 20, so the field is really used.
    EXPECT_EQ(everyFive.nextBossStage(6, 5), 10);
    EXPECT_TRUE(everyFive.isBossStage(15));
}

TEST(Rules, BrokenBossEveryDoesNotDivideByZero) {
    // Such rules are refused before any engine exists; the look-ups still stay defined.
    Rules broken;
    broken.bossEvery = 0;
    // The remainder of a division by zero is undefined in C++, so the look-up has to answer before
    // it divides. With no usable interval each stage asked about here counts as a boss stage.
    EXPECT_TRUE(broken.isBossStage(7));
    // The stage comes back unchanged, which agrees with isBossStage() calling it a boss stage.
    EXPECT_EQ(broken.nextBossStage(7, 0), 7);
    broken.bossEvery = -1;
    // At the largest stage any step upwards would overflow, so returning the stage itself also
    // keeps the arithmetic in range for a negative interval.
    EXPECT_EQ(broken.nextBossStage(std::numeric_limits<std::int64_t>::max(), 0),
              std::numeric_limits<std::int64_t>::max());
}

using Sentences = std::vector<std::string>;

// One row of the table below: a change made to default rules and the full list of sentences it
// must cause. An empty list means that the changed value is still allowed.
struct ProblemCase {
    const char* name;
    // Each lambda has its own type; std::function lets them all sit in one vector.
    std::function<void(Rules&)> change;
    Sentences expected;
};

// At namespace scope, so the lambdas in the table can use it without a capture.
constexpr double inf = std::numeric_limits<double>::infinity();
// Inside this namespace the plain name finds this constant before the function nan that <cmath>
// may declare globally.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The cases below rely on this: since the defaults give no sentence, whatever appears there comes
// from the change alone.
TEST(RulesProblems, DefaultsHaveNone) {
    EXPECT_TRUE(Rules{}.problems().empty());
    EXPECT_TRUE(Rules::standard().problems().empty());
}

// The sentences show which ends belong to a range: 0..<1 leaves out 1, 0...1 includes both ends,
// and (0, 1] leaves out 0. The rows test values on or just past those ends, such as batMissChance
// 1, which is refused, and inkMissChance 1, which is allowed.
TEST(RulesProblems, EachBrokenBoundGivesItsSentence) {
    // NaN fails each ordered comparison, so a check written as "value < limit is a problem" would
    // let it through; the NaN rows expect a sentence. Infinity depends on the field: xpGrowth
    // accepts it, while pounceMultiplier and packBonus refuse it with a sentence that names just
    // the lower bound. One change can break two rules: a roachRewardShare of 0 is not positive,
    // and 0 + 0.2 does not sum to 1.
    const std::vector<ProblemCase> cases{
        {"no monsters", [](Rules& r) { r.monstersPerWave = 0; }, {"monstersPerWave must be positive"}},
        {"nine monsters", [](Rules& r) { r.monstersPerWave = 9; }, {"monstersPerWave must be at most 8"}},
        {"eight monsters", [](Rules& r) { r.monstersPerWave = 8; }, {}},
        {"attackers", [](Rules& r) { r.attackersAtOnce = -1; }, {"attackersAtOnce must not be negative"}},
        {"no attackers", [](Rules& r) { r.attackersAtOnce = 0; }, {}},
        {"waves", [](Rules& r) { r.wavesPerStage = 0; }, {"wavesPerStage must be positive"}},
        {"boss every", [](Rules& r) { r.bossEvery = 0; }, {"bossEvery must be positive"}},
        {"xp base", [](Rules& r) { r.xpBase = 0; }, {"xpBase must be positive"}},
        {"xp base NaN", [](Rules& r) { r.xpBase = nan; }, {"xpBase must be positive"}},
        {"xp growth", [](Rules& r) { r.xpGrowth = 0.99; }, {"xpGrowth must be at least 1"}},
        {"xp growth infinite", [](Rules& r) { r.xpGrowth = inf; }, {}},
        {"forge base", [](Rules& r) { r.forgeCostBase = -1; }, {"forgeCostBase must be positive"}},
        {"forge growth", [](Rules& r) { r.forgeCostGrowth = nan; }, {"forgeCostGrowth must be at least 1"}},
        {"types", [](Rules& r) { r.typesPerSlot = 0; }, {"typesPerSlot must be positive"}},
        {"backpack", [](Rules& r) { r.backpackCapacity = 0; }, {"backpackCapacity must be positive"}},
        {"history", [](Rules& r) { r.historyLimit = 0; }, {"historyLimit must be positive"}},
        {"token scale", [](Rules& r) { r.manaTokenScale = inf; }, {"manaTokenScale must be positive and finite"}},
        {"mana cap", [](Rules& r) { r.manaCap = 0; }, {"manaCap must be positive and finite"}},
        {"mana cap tiny", [](Rules& r) { r.manaCap = std::numeric_limits<double>::denorm_min(); }, {}},
        {"mana seconds", [](Rules& r) { r.manaSecondsPerPoint = 0; }, {"manaSecondsPerPoint must be positive"}},
        {"spirits", [](Rules& r) { r.maxActiveSpirits = -1; }, {"maxActiveSpirits must not be negative"}},
        {"no spirits", [](Rules& r) { r.maxActiveSpirits = 0; }, {}},
        {"group A", [](Rules& r) { r.skeletonHealthScale = 0; }, {"skeletonHealthScale must be positive and finite"}},
        {"group A infinite",
         [](Rules& r) { r.towerHealthScale = inf; },
         {"towerHealthScale must be positive and finite"}},
        {"rat strikes", [](Rules& r) { r.ratStrikes = 0; }, {"ratStrikes must be at least 1"}},
        {"bat miss one", [](Rules& r) { r.batMissChance = 1; }, {"batMissChance must be in 0..<1"}},
        {"bat miss NaN", [](Rules& r) { r.batMissChance = nan; }, {"batMissChance must be in 0..<1"}},
        {"bat miss zero", [](Rules& r) { r.batMissChance = 0; }, {}},
        {"revive", [](Rules& r) { r.skeletonRevive = -0.1; }, {"skeletonRevive must be in 0..<1"}},
        {"stoneskin factor zero", [](Rules& r) { r.stoneskinFactor = 0; }, {"stoneskinFactor must be in (0, 1]"}},
        {"stoneskin factor one", [](Rules& r) { r.stoneskinFactor = 1; }, {}},
        {"stoneskin until", [](Rules& r) { r.stoneskinUntil = 1; }, {"stoneskinUntil must be in (0, 1)"}},
        {"reward shares",
         [](Rules& r) { r.roachRewardShare = 0.7; },
         {"roachRewardShare and roachlingRewardShare must sum to 1"}},
        {"reward share zero",
         [](Rules& r) { r.roachRewardShare = 0; },
         {"roachRewardShare must be positive and finite", "roachRewardShare and roachlingRewardShare must sum to 1"}},
        {"group B", [](Rules& r) { r.broodRewardShare = -1; }, {"broodRewardShare must be positive and finite"}},
        {"pack bonus zero", [](Rules& r) { r.packBonus = 0; }, {}},
        {"pack bonus minus zero", [](Rules& r) { r.packBonus = -0.0; }, {}},
        {"pack bonus infinite", [](Rules& r) { r.packBonus = inf; }, {"packBonus must not be negative"}},
        {"pack cap", [](Rules& r) { r.packCap = -0.5; }, {"packCap must not be negative"}},
        {"pounce infinite", [](Rules& r) { r.pounceMultiplier = inf; }, {"pounceMultiplier must be at least 1"}},
        {"spore seconds", [](Rules& r) { r.sporeSeconds = -1; }, {"sporeSeconds must not be negative"}},
        {"brood at", [](Rules& r) { r.broodAt = 0; }, {"broodAt must be in (0, 1)"}},
        {"brood count three", [](Rules& r) { r.broodCount = 3; }, {"broodCount must be in 0...2"}},
        {"brood count minus one", [](Rules& r) { r.broodCount = -1; }, {"broodCount must be in 0...2"}},
        {"brood count zero", [](Rules& r) { r.broodCount = 0; }, {}},
        {"group C", [](Rules& r) { r.trollHealthScale = nan; }, {"trollHealthScale must be positive and finite"}},
        {"heavy blow", [](Rules& r) { r.heavyBlowMultiplier = 0.5; }, {"heavyBlowMultiplier must be at least 1"}},
        {"troll regen NaN", [](Rules& r) { r.trollRegenShare = nan; }, {"trollRegenShare must be in 0..<1"}},
        {"group D", [](Rules& r) { r.octopusHealthScale = 0; }, {"octopusHealthScale must be positive and finite"}},
        {"crab cap", [](Rules& r) { r.crabHitCap = 1.5; }, {"crabHitCap must be in (0, 1]"}},
        {"pistol", [](Rules& r) { r.pistolMultiplier = 0.9; }, {"pistolMultiplier must be at least 1"}},
        {"pistol every", [](Rules& r) { r.pistolEverySeconds = -1; }, {"pistolEverySeconds must not be negative"}},
        {"sting share", [](Rules& r) { r.stingShare = 1; }, {"stingShare must be in 0..<1"}},
        {"sting cap", [](Rules& r) { r.stingCapAttacks = inf; }, {"stingCapAttacks must be positive and finite"}},
        {"ink every", [](Rules& r) { r.inkEverySeconds = -1; }, {"inkEverySeconds must not be negative"}},
        {"ink duration", [](Rules& r) { r.inkDurationSeconds = -1; }, {"inkDurationSeconds must not be negative"}},
        {"ink miss one", [](Rules& r) { r.inkMissChance = 1; }, {}},
        {"ink miss above", [](Rules& r) { r.inkMissChance = 1.01; }, {"inkMissChance must be in 0...1"}},
        {"group E", [](Rules& r) { r.lichHealthScale = 0; }, {"lichHealthScale must be positive and finite"}},
        {"heal share", [](Rules& r) { r.healShare = -0.01; }, {"healShare must be in 0..<1"}},
        {"heal every", [](Rules& r) { r.healEverySeconds = -1; }, {"healEverySeconds must not be negative"}},
        {"venom seconds", [](Rules& r) { r.venomSeconds = -1; }, {"venomSeconds must not be negative"}},
        {"bolt every", [](Rules& r) { r.boltEverySeconds = -1; }, {"boltEverySeconds must not be negative"}},
        {"venom share", [](Rules& r) { r.venomShare = inf; }, {"venomShare must be finite and not negative"}},
        {"group F", [](Rules& r) { r.boltMultiplier = 0.5; }, {"boltMultiplier must be at least 1"}},
        {"group F infinite", [](Rules& r) { r.mimicDropMultiplier = inf; }, {"mimicDropMultiplier must be at least 1"}},
        {"extra rolls", [](Rules& r) { r.mimicExtraRarityRolls = -1; }, {"mimicExtraRarityRolls must not be negative"}},
        {"unchecked fields",
         [](Rules& r) {
             // These four fields have no check, so a negative number, NaN or infinity in them
             // gives no sentence. An empty result from problems() therefore says nothing about
             // them, and adding a check for one of them means changing this row.
             r.monsterHealthBase = -1;
             r.critChance = nan;
             r.rarityWeights[0] = -5;
             r.knotlingFraction = inf;
         },
         {}},
    };
    for (const ProblemCase& c : cases) {
        // A fresh object for each case, so that one change cannot leak into the next.
        Rules rules;
        c.change(rules);
        // The whole list is compared, so an extra sentence fails the case just as a missing one
        // does.
        EXPECT_EQ(rules.problems(), c.expected) << c.name;
    }
}

// The order of the sentences is part of the contract. Ten fields are broken and exactly ten
// sentences are expected, so problems() has to go on after the first violation. Moving a check
// inside problems() means moving its sentence here.
TEST(RulesProblems, SeveralViolationsComeInCheckOrder) {
    Rules rules;
    // Changed in reverse of the check order on purpose.
    rules.mimicExtraRarityRolls = -1;
    rules.mimicSurpriseMultiplier = 0;
    rules.boltMultiplier = 0;
    rules.harpyAttackScale = 0;
    rules.orcHealthScale = 0;
    rules.broodCount = 5;
    // This is the health share, not the reward share, so the rule that the two reward shares sum
    // to 1 stays satisfied and adds no sentence.
    rules.roachlingHealthShare = 0;
    rules.roachHealthShare = 0;
    rules.manaCap = 0;
    // Breaks the lower bound alone; the separate sentence about at most 8 must not appear beside
    // it.
    rules.monstersPerWave = -3;
    // The list is the exact reverse of the assignments above, so a result that followed the order
    // of the changes would fail.
    EXPECT_EQ(rules.problems(), (Sentences{
                                    "monstersPerWave must be positive",
                                    "manaCap must be positive and finite",
                                    "roachHealthShare must be positive and finite",
                                    "roachlingHealthShare must be positive and finite",
                                    "broodCount must be in 0...2",
                                    "orcHealthScale must be positive and finite",
                                    "harpyAttackScale must be positive and finite",
                                    "mimicSurpriseMultiplier must be at least 1",
                                    "boltMultiplier must be at least 1",
                                    "mimicExtraRarityRolls must not be negative",
                                }));
}

}  // namespace
}  // namespace kestrovan
