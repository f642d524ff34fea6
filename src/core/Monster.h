#pragma once

#include "base/JsonFwd.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"

#include <cstdint>
#include <optional>

namespace kestrovan {

/// One enemy on the field: a wave monster (with a kind) or a boss (with a boss kind).
struct Monster {
    /// Current health; the monster lives while it is above 0.
    double health = 0;
    /// Health at creation, fixed for the monster's life.
    double maxHealth = 0;
    /// Coming attacks the monster skips while stunned.
    std::int64_t stunnedAttacks = 0;
    double poisonPerSecond = 0;
    std::int64_t poisonSeconds = 0;
    /// Source credited with the poison damage.
    std::optional<ImpactSource> poisonSource;
    /// The hero has hit it at least once.
    bool hitOnce = false;
    /// It is the boss of a boss fight.
    bool isBoss = false;
    std::optional<MonsterKind> kind;
    std::optional<BossKind> bossKind;

    // Flags and countdowns of its traits; absent reads as false or not running.
    /// It came back to life once through its revive trait.
    std::optional<bool> revived;
    /// Its first attack has been made with its first-attack multiplier.
    std::optional<bool> pounced;
    /// Its shell has blocked a hit.
    std::optional<bool> shellUsed;
    /// Its heavy blow is wound up: the next attack is the heavy blow.
    std::optional<bool> axeRaised;
    /// It has frozen the hero.
    std::optional<bool> freezeUsed;
    /// Seconds to its next pistol shot.
    std::optional<std::int64_t> reloadSeconds;
    /// Seconds to its next timed special action.
    std::optional<std::int64_t> castSeconds;

    /// A fresh monster: full health, no stun or poison, every flag and countdown absent.
    Monster(double health, std::optional<MonsterKind> kind, std::optional<BossKind> bossKind)
        : health(health), maxHealth(health), kind(kind), bossKind(bossKind) {}

    /// Health above 0 (a health that is not a number is not alive).
    bool isAlive() const { return health > 0; }

    bool operator==(const Monster&) const = default;
};

/// JSON object with one member per field; optional fields only when present.
Json toJson(const Monster& monster);
Monster readMonster(const Json& json);

}  // namespace kestrovan
