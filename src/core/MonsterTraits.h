#pragma once

// How each monster kind fights, and the numbers of each boss kind, all taken
// from the tunable rules.

#include "core/Identifiers.h"

#include <cstdint>
#include <optional>

namespace kestrovan {

struct Monster;
struct Rules;

/// The traits a monster kind fights by.
struct MonsterTraits {
    /// Factor on the stage's monster health at spawn.
    double healthScale = 1;
    /// Factor on the stage's monster attack, shared out over the strikes.
    double attackScale = 1;
    /// Factor on kill rewards.
    double rewardShare = 1;
    /// Blows per attack.
    std::int64_t strikes = 1;
    /// Chance that the hero's main hit misses it.
    double missChance = 0;
    /// Share of its max health it rises with, once.
    std::optional<double> revive = std::nullopt;
    /// A roachling takes its slot when it dies.
    bool spawnsRoachling = false;
    /// Its death counts as a kill and may drop an item.
    bool countsAsKill = true;
    /// Attack bonus per other living monster of its kind, and the bonus's cap.
    double packBonus = 0;
    double packCap = 0;
    /// Factor on its first attack.
    double firstAttackMultiplier = 1;
    /// Its shell blocks the first hit it takes.
    bool shell = false;
    /// Spores released on death, as a share of the stage's monster attack per second.
    double sporeShare = 0;
    /// Factor of its heavy blow, struck every second attack.
    double heavyBlowMultiplier = 1;
    /// Attacks from behind the front.
    bool dives = false;
    /// Freezes the hero once.
    bool freezes = false;
    /// Largest damage one hit may deal, as a share of its max health (1: no cap).
    double hitCap = 1;
    /// Fires a pistol when loaded, with this factor.
    bool shoots = false;
    double pistolMultiplier = 1;
    /// Share of the damage the hero deals to it that stings the hero back.
    double stingShare = 0;
    /// Share of a wounded ally's max health it heals.
    double healShare = 0;
    /// Venom per second it puts on the hero, as a share of the stage's monster attack.
    double venomShare = 0;
    /// Factor on the item drop chance, and rarity rolls added to its drops.
    double dropMultiplier = 1;
    std::int64_t extraRarityRolls = 0;

    bool operator==(const MonsterTraits&) const = default;
};

/// The traits of a monster kind under the rules.
MonsterTraits traits(const Rules& rules, MonsterKind kind);
/// The traits of a monster's kind; a monster without a kind (a boss) has the default traits.
MonsterTraits traits(const Rules& rules, const Monster& monster);

/// Boss numbers; 0 means the boss has no such power.
double healthScale(const Rules& rules, BossKind boss);
std::int64_t boltEvery(const Rules& rules, BossKind boss);
double regenShare(const Rules& rules, BossKind boss);
std::int64_t inkEvery(const Rules& rules, BossKind boss);

}  // namespace kestrovan
