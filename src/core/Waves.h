#pragma once

// Which monster kind stands in each slot of a wave, and which boss guards a stage.

#include "core/Identifiers.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrovan {

struct Waves {
    /// First stage on which a wanderer may take a slot.
    static constexpr std::int64_t wanderersFrom = 6;
    /// The slot in which a yeti is replaced by a wanderer.
    static constexpr std::int64_t lastPosition = 3;

    /// The land's monster kinds in unlock order; the first is always unlocked.
    static std::span<const MonsterKind> roster(Land land);

    /// How many of the land's kinds are unlocked at a stage.
    static std::int64_t unlockedCount(Land land, std::int64_t stage);

    /// The first unlockedCount kinds of the land's roster.
    static std::vector<MonsterKind> unlocked(Land land, std::int64_t stage);

    /// The kind in slot `slot` of wave `wave` of a stage in the given chapter.
    static MonsterKind kind(std::int64_t chapter, std::int64_t stage, std::int64_t wave, std::int64_t slot);

    /// The boss of a stage, named by the stage's land.
    static BossKind bossKind(std::int64_t stage, std::int64_t bossEvery);
    /// The boss that rules a land.
    static BossKind bossKind(Land land);
};

}  // namespace kestrovan
