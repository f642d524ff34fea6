/*
 * Decides by pure arithmetic which monster fills a slot, so the same chapter, stage, wave and slot
 * give the same kind without any stored state. A slot is first tested for a wanderer (ghost or
 * slime), then filled from the land's pool, and last corrected if a yeti would stand too far back.
 * Bosses depend on the land alone.
 */
#include "core/Waves.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kestrovan {

namespace {

using enum MonsterKind;

constexpr std::array ruinsRoster{rat, roach, skeleton, bat};
constexpr std::array forestRoster{goblin, wolf, mushroom, beetle};
constexpr std::array mountainRoster{orc, harpy, yeti};
constexpr std::array beachRoster{crab, pirate, jellyfish};
constexpr std::array dungeonRoster{spider, mimic, cultist};

// The stages from which the second, third and fourth kind of each land are
// unlocked; 0 where the land has no such kind.
constexpr std::array<std::array<std::int64_t, 3>, 5> unlockStages{{
    {3, 6, 11},
    {23, 26, 31},
    {43, 46, 0},
    {63, 66, 0},
    {83, 86, 0},
}};

// Remainder of value / divisor in [0, divisor).
constexpr std::int64_t positiveRemainder(std::int64_t value, std::int64_t divisor) {
    // In C++ the remainder takes the sign of the value: -1 % 8 is -1, which becomes 7 here.
    const std::int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

// (a + b + c) mod divisor without overflow, in [0, divisor).
constexpr std::int64_t sumRemainder(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t divisor) {
    // Reducing each term first keeps the sum below three times the divisor, however large the
    // arguments are.
    return positiveRemainder(
        positiveRemainder(a, divisor) + positiveRemainder(b, divisor) + positiveRemainder(c, divisor), divisor);
}

}  // namespace

std::span<const MonsterKind> Waves::roster(Land land) {
    switch (land) {
        case Land::ruins:
            return ruinsRoster;
        case Land::forest:
            return forestRoster;
        case Land::mountain:
            return mountainRoster;
        case Land::beach:
            return beachRoster;
        case Land::dungeon:
            return dungeonRoster;
    }
    return ruinsRoster;
}

std::int64_t Waves::unlockedCount(Land land, std::int64_t stage) {
    std::int64_t count = 1;
    // The land's numeric value picks the row, so the rows must follow the order of Land. Ruins at
    // stage 7 passes 3 and 6 but not 11, which gives 3 kinds.
    for (std::int64_t from : unlockStages[static_cast<std::size_t>(land)]) {
        if (from > 0 && stage >= from) {
            ++count;
        }
    }
    return count;
}

std::vector<MonsterKind> Waves::unlocked(Land land, std::int64_t stage) {
    const auto kinds = roster(land);
    const auto count = static_cast<std::size_t>(unlockedCount(land, stage));
    return {kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(std::min(count, kinds.size()))};
}

MonsterKind Waves::kind(std::int64_t chapter, std::int64_t stage, std::int64_t wave, std::int64_t slot) {
    const auto lands = landOrder();
    // Lands repeat every five chapters, so chapter 7 uses entry 2; a negative chapter counts as 0.
    const Land land = lands[static_cast<std::size_t>(std::max<std::int64_t>(chapter, 0) % 5)];

    // 7s + 3w + k and w + s, taken modulo 8 and 2 so that no stage overflows.
    if (stage >= wanderersFrom &&
        sumRemainder(7 * positiveRemainder(stage, 8), 3 * positiveRemainder(wave, 8), slot, 8) == 0) {
        // Stage 6, wave 2, slot 0 gives 42 + 6 + 0 = 48, a multiple of 8, so a wanderer comes; 2 +
        // 6 is even, so it is a slime.
        return sumRemainder(wave, stage, 0, 2) == 1 ? ghost : slime;
    }

    std::vector<MonsterKind> pool;
    // From chapter 5 on the whole roster is open, whatever the stage.
    if (chapter >= 5) {
        const auto kinds = roster(land);
        pool.assign(kinds.begin(), kinds.end());
    } else {
        pool = unlocked(land, stage);
    }
    const auto size = static_cast<std::int64_t>(pool.size());
    // The pool holds at least one kind, so the divisor is never 0. Neighbouring slots step through
    // the pool in order.
    const MonsterKind candidate = pool[static_cast<std::size_t>(sumRemainder(stage, wave, slot, size))];

    if (candidate != yeti || slot < lastPosition) {
        return candidate;
    }
    if (slot > lastPosition) {
        return pool[0];
    }
    // Only slot 3 gets here. Wave 3 picks the land's first kind, wave 4 a ghost, wave 5 a slime.
    const std::array<MonsterKind, 3> replacements{pool[0], ghost, slime};
    const MonsterKind wanderer = replacements[static_cast<std::size_t>(positiveRemainder(wave, 3))];
    if (wanderer == pool[0]) {
        return pool[0];
    }
    // A wanderer already standing in slots 0 to 2 rules out a second one here. The recursion goes
    // one level deep, because those slots return before the yeti replacement.
    for (std::int64_t front = 0; front < lastPosition; ++front) {
        const MonsterKind other = kind(chapter, stage, wave, front);
        if (other == ghost || other == slime) {
            return pool[0];
        }
    }
    return wanderer;
}

BossKind Waves::bossKind(std::int64_t stage, std::int64_t bossEvery) {
    return bossKind(landOf(stage, bossEvery));
}

BossKind Waves::bossKind(Land land) {
    switch (land) {
        case Land::ruins:
            return BossKind::walkingTower;
        case Land::forest:
            return BossKind::oldMossback;
        case Land::mountain:
            return BossKind::unthawed;
        case Land::beach:
            return BossKind::undertow;
        case Land::dungeon:
            return BossKind::lichQueen;
    }
    return BossKind::walkingTower;
}

}  // namespace kestrovan
