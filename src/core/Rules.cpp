/*
 * Turns the tunable numbers into stage and level curves, finds boss stages, and lists the bounds
 * that a set of rules breaks. The curves are geometric and computed from the fields at each call,
 * so a changed field takes effect at once. Validation only reports: neither the curves nor the
 * boss lookups call it, so a caller with its own tunings has to ask for the list and act on it.
 */
#include "core/Rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/Saturating.h"

namespace kestrovan {

namespace {

// Exponent 0 gives the base itself and a negative one divides by the growth. With base 80 and
// growth 1.17, exponent 2 gives 80 × 1.3689 = 109.512, the default monster health at stage 3. A
// result too large for a double becomes infinity instead of wrapping.
double scaled(double base, double growth, std::int64_t exponent) {
    return base * std::pow(growth, static_cast<double>(exponent));
}

// Tests on doubles are written so that a not-a-number always fails them.
bool positive(std::int64_t v) {
    return v >= 1;
}
bool notNegative(std::int64_t v) {
    return v >= 0;
}
// The field's type picks the overload, so integer counts use the version above. Infinity passes
// this test; fields that must also be finite go through positiveFinite.
bool positive(double v) {
    return v > 0;
}
bool atLeastOne(double v) {
    return v >= 1;
}
bool atLeastOneFinite(double v) {
    return v >= 1 && !std::isinf(v);
}
bool positiveFinite(double v) {
    return v > 0 && !std::isinf(v);
}
bool finiteNotNegative(double v) {
    return v >= 0 && !std::isinf(v);
}
bool closedOpen(double v, double a, double b) {
    return v >= a && v < b;
}  // [a, b)
bool openClosed(double v, double a, double b) {
    return v > a && v <= b;
}  // (a, b]
bool open(double v, double a, double b) {
    return v > a && v < b;
}  // (a, b)
bool closed(double v, double a, double b) {
    return v >= a && v <= b;
}  // [a, b]

using NamedValues = std::initializer_list<std::pair<const char*, double>>;

}  // namespace

const Rules& Rules::standard() {
    // Initialization of a local static is thread-safe, so the first call may come from several
    // threads at once.
    static const Rules rules{};
    return rules;
}

double Rules::monsterHealth(std::int64_t stage) const {
    return scaled(monsterHealthBase, monsterHealthGrowth, stage - 1);
}

double Rules::monsterAttack(std::int64_t stage) const {
    return scaled(monsterAttackBase, monsterAttackGrowth, stage - 1);
}

double Rules::xpReward(std::int64_t stage) const {
    return scaled(xpPerKill, rewardGrowth, stage - 1);
}

double Rules::goldReward(std::int64_t stage) const {
    return scaled(goldPerKill, rewardGrowth, stage - 1);
}

double Rules::xpToNextLevel(std::int64_t level) const {
    return scaled(xpBase, xpGrowth, level - 1);
}

// The exponent is the level itself, not level - 1 as in the other curves, because the forge starts
// at level 0. By default level 0 costs 25 and level 2 costs 25 × 3.24 = 81.
double Rules::forgeCost(std::int64_t level) const {
    return scaled(forgeCostBase, forgeCostGrowth, level);
}

bool Rules::isBossStage(std::int64_t stage) const {
    // Valid rules have bossEvery >= 1; a broken value behaves as 1 instead of dividing by zero.
    const std::int64_t every = std::max<std::int64_t>(bossEvery, 1);
    // With the default 20, stages 20 and 40 qualify. Stage 0 does too, as a multiple of every
    // number.
    return stage % every == 0;
}

std::int64_t Rules::nextBossStage(std::int64_t stage, std::int64_t bossGate) const {
    const std::int64_t every = std::max<std::int64_t>(bossEvery, 1);
    // Starting one past the gate keeps the gated stage itself from being returned: a gate of 20
    // starts the search at 21 or later. The addition saturates so that a gate at the integer
    // maximum does not overflow.
    const std::int64_t from = std::max(stage, saturatingAdd(bossGate, 1));
    // Integer division rounds up to a multiple here. With every = 20, from = 21 gives 40 / 20 * 20
    // = 40, while from = 20 gives 39 / 20 * 20 = 20, so a stage that is already a multiple is
    // kept.
    return saturatingAdd(from, every - 1) / every * every;
}

// Runs through the checks without stopping at the first failure, so one call reports them
// together. Not every field has a check: restRate and restCapSeconds have none, and RestLedger
// copes with odd values of them itself.
std::vector<std::string> Rules::problems() const {
    std::vector<std::string> out;
    auto check = [&out](bool ok, std::string message) {
        if (!ok) out.push_back(std::move(message));
    };
    // The initializer list only refers to an array that lives until the end of the calling
    // expression, so it must be used during the call and not stored.
    auto group = [&out](NamedValues members, bool (*test)(double), const char* suffix) {
        for (const auto& [name, value] : members) {
            if (!test(value)) out.push_back(std::string(name) + suffix);
        }
    };
    auto positiveFiniteGroup = [&group](NamedValues members) {
        group(members, positiveFinite, " must be positive and finite");
    };

    if (!positive(monstersPerWave)) {
        out.push_back("monstersPerWave must be positive");
    } else {
        check(monstersPerWave <= 8, "monstersPerWave must be at most 8");
    }
    check(notNegative(attackersAtOnce), "attackersAtOnce must not be negative");
    check(positive(wavesPerStage), "wavesPerStage must be positive");
    check(positive(bossEvery), "bossEvery must be positive");
    check(positive(xpBase), "xpBase must be positive");
    check(atLeastOne(xpGrowth), "xpGrowth must be at least 1");
    check(positive(forgeCostBase), "forgeCostBase must be positive");
    check(atLeastOne(forgeCostGrowth), "forgeCostGrowth must be at least 1");
    check(positive(typesPerSlot), "typesPerSlot must be positive");
    check(positive(backpackCapacity), "backpackCapacity must be positive");
    check(positive(historyLimit), "historyLimit must be positive");
    check(positiveFinite(manaTokenScale), "manaTokenScale must be positive and finite");
    check(positiveFinite(manaCap), "manaCap must be positive and finite");
    check(positive(manaSecondsPerPoint), "manaSecondsPerPoint must be positive");
    check(notNegative(maxActiveSpirits), "maxActiveSpirits must not be negative");
    positiveFiniteGroup({
        {"roachHealthShare", roachHealthShare},
        {"roachlingHealthShare", roachlingHealthShare},
        {"roachlingAttackScale", roachlingAttackScale},
        {"roachRewardShare", roachRewardShare},
        {"roachlingRewardShare", roachlingRewardShare},
        {"skeletonHealthScale", skeletonHealthScale},
        {"batHealthScale", batHealthScale},
        {"towerHealthScale", towerHealthScale},
    });
    check(positive(ratStrikes), "ratStrikes must be at least 1");
    // Half-open because a chance of 1 would make the hero's main hit miss a bat every time; 0
    // turns the misses off.
    check(closedOpen(batMissChance, 0, 1), "batMissChance must be in 0..<1");
    check(closedOpen(skeletonRevive, 0, 1), "skeletonRevive must be in 0..<1");
    // A factor of 0 would let no damage through while the skin is whole, so health could never
    // fall to the share at which it cracks. A factor of 1 leaves damage unchanged.
    check(openClosed(stoneskinFactor, 0, 1), "stoneskinFactor must be in (0, 1]");
    check(open(stoneskinUntil, 0, 1), "stoneskinUntil must be in (0, 1)");
    // The tolerance absorbs rounding in sums of decimal fractions such as 0.8 + 0.2. Changing one
    // share means changing the other, so that a roach and its roachling together pay one full kill
    // reward.
    check(std::abs(roachRewardShare + roachlingRewardShare - 1) < 1e-9,
          "roachRewardShare and roachlingRewardShare must sum to 1");
    positiveFiniteGroup({
        {"goblinAttackScale", goblinAttackScale},
        {"wolfAttackScale", wolfAttackScale},
        {"sporeShare", sporeShare},
        {"mushroomHealthScale", mushroomHealthScale},
        {"beetleHealthScale", beetleHealthScale},
        {"kingHealthScale", kingHealthScale},
        {"broodHealthShare", broodHealthShare},
        {"broodAttackScale", broodAttackScale},
        {"broodRewardShare", broodRewardShare},
    });
    check(finiteNotNegative(packBonus), "packBonus must not be negative");
    check(finiteNotNegative(packCap), "packCap must not be negative");
    check(atLeastOneFinite(pounceMultiplier), "pounceMultiplier must be at least 1");
    check(notNegative(sporeSeconds), "sporeSeconds must not be negative");
    check(open(broodAt, 0, 1), "broodAt must be in (0, 1)");
    // The bound in the message comes from the same constant as the test, so the two cannot drift
    // apart.
    check(broodCount >= 0 && broodCount <= broodPositions,
          "broodCount must be in 0..." + std::to_string(broodPositions));
    positiveFiniteGroup({
        {"orcHealthScale", orcHealthScale},
        {"harpyHealthScale", harpyHealthScale},
        {"harpyAttackScale", harpyAttackScale},
        {"yetiHealthScale", yetiHealthScale},
        {"trollHealthScale", trollHealthScale},
    });
    check(atLeastOneFinite(heavyBlowMultiplier), "heavyBlowMultiplier must be at least 1");
    check(closedOpen(trollRegenShare, 0, 1), "trollRegenShare must be in 0..<1");
    positiveFiniteGroup({
        {"crabHealthScale", crabHealthScale},
        {"pirateHealthScale", pirateHealthScale},
        {"jellyHealthScale", jellyHealthScale},
        {"octopusHealthScale", octopusHealthScale},
    });
    // A cap of 1 limits nothing, since one hit may then take the full health; a cap of 0 would
    // stop all hit damage.
    check(openClosed(crabHitCap, 0, 1), "crabHitCap must be in (0, 1]");
    check(atLeastOneFinite(pistolMultiplier), "pistolMultiplier must be at least 1");
    check(notNegative(pistolEverySeconds), "pistolEverySeconds must not be negative");
    check(closedOpen(stingShare, 0, 1), "stingShare must be in 0..<1");
    check(positiveFinite(stingCapAttacks), "stingCapAttacks must be positive and finite");
    check(notNegative(inkEverySeconds), "inkEverySeconds must not be negative");
    check(notNegative(inkDurationSeconds), "inkDurationSeconds must not be negative");
    // Unlike batMissChance, a chance of 1 is accepted here.
    check(closed(inkMissChance, 0, 1), "inkMissChance must be in 0...1");
    positiveFiniteGroup({
        {"cultistHealthScale", cultistHealthScale},
        {"spiderAttackScale", spiderAttackScale},
        {"mimicAttackScale", mimicAttackScale},
        {"lichHealthScale", lichHealthScale},
    });
    check(closedOpen(healShare, 0, 1), "healShare must be in 0..<1");
    check(notNegative(healEverySeconds), "healEverySeconds must not be negative");
    check(notNegative(venomSeconds), "venomSeconds must not be negative");
    check(notNegative(boltEverySeconds), "boltEverySeconds must not be negative");
    check(finiteNotNegative(venomShare), "venomShare must be finite and not negative");
    group(
        {
            {"mimicSurpriseMultiplier", mimicSurpriseMultiplier},
            {"boltMultiplier", boltMultiplier},
            {"mimicDropMultiplier", mimicDropMultiplier},
        },
        atLeastOneFinite, " must be at least 1");
    check(notNegative(mimicExtraRarityRolls), "mimicExtraRarityRolls must not be negative");
    return out;
}

}  // namespace kestrovan
