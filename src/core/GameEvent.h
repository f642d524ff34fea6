#pragma once

// Everything that can happen in a second of play or as the result of a
// player's action. Every engine operation returns the events it caused, in
// order; they are the only channel from the rules to the scene, the saving
// policy and the history. Events are compared but never saved.

#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/Item.h"

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace kestrovan {

/// One target of a spirit's attack.
struct SpiritHit {
    /// The monster slot struck.
    std::int64_t slot = 0;
    /// The damage on that slot, after the walking tower's stoneskin and any hit cap.
    double damage = 0;
    /// A hit cap limited the damage.
    bool capped = false;

    bool operator==(const SpiritHit&) const = default;
};

/// The cases of GameEvent. "target" and "source" are monster slots, positions
/// in the run's monster list.
namespace event {

/// A new wave stands; its kinds in slot order.
struct WaveSpawned {
    std::int64_t stage = 0;
    std::vector<MonsterKind> kinds;
    bool operator==(const WaveSpawned&) const = default;
};
/// The hero's main hit.
struct HeroAttacked {
    std::int64_t target = 0;
    double damage = 0;
    bool critical = false;
    bool operator==(const HeroAttacked&) const = default;
};
/// A kill paid its rewards.
struct MonsterKilled {
    std::int64_t target = 0;
    double xp = 0;
    double gold = 0;
    bool operator==(const MonsterKilled&) const = default;
};
/// One monster blow landed on the hero (before the shield).
struct HeroHit {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const HeroHit&) const = default;
};
/// The hero died outside a boss fight and retreats to this stage.
struct HeroDied {
    std::int64_t retreatedTo = 0;
    bool operator==(const HeroDied&) const = default;
};
/// The run moved on to this stage.
struct StageAdvanced {
    std::int64_t to = 0;
    bool operator==(const StageAdvanced&) const = default;
};
/// The hero reached this level.
struct LevelUp {
    std::int64_t to = 0;
    bool operator==(const LevelUp&) const = default;
};
/// A forge level was bought.
struct Forged {
    std::int64_t level = 0;
    bool operator==(const Forged&) const = default;
};
/// An item dropped.
struct ItemDropped {
    Item item;
    bool operator==(const ItemDropped&) const = default;
};
/// An item was equipped.
struct ItemEquipped {
    Item item;
    bool operator==(const ItemEquipped&) const = default;
};
/// An item was sold from a full backpack for this gold.
struct ItemSold {
    Item item;
    double gold = 0;
    bool operator==(const ItemSold&) const = default;
};
/// A chain effect struck this monster.
struct ChainHit {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const ChainHit&) const = default;
};
/// Splash or damage-to-all struck this monster.
struct Splash {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const Splash&) const = default;
};
/// This monster was stunned.
struct Stunned {
    std::int64_t target = 0;
    bool operator==(const Stunned&) const = default;
};
/// This monster was poisoned.
struct PoisonApplied {
    std::int64_t target = 0;
    bool operator==(const PoisonApplied&) const = default;
};
/// Poison hurt this monster.
struct PoisonTick {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const PoisonTick&) const = default;
};
/// This monster was executed.
struct Executed {
    std::int64_t target = 0;
    bool operator==(const Executed&) const = default;
};
/// The monster in slot `source` exploded; `capped` gives, per slot, the damage a hit cap allowed.
struct Exploded {
    std::int64_t source = 0;
    double damage = 0;
    std::map<std::int64_t, double> capped;
    bool operator==(const Exploded&) const = default;
};
/// The hero was healed.
struct Healed {
    double amount = 0;
    bool operator==(const Healed&) const = default;
};
/// The hero gained shield.
struct Shielded {
    double amount = 0;
    bool operator==(const Shielded&) const = default;
};
/// The shield took this much of the monsters' damage.
struct ShieldAbsorbed {
    double amount = 0;
    bool operator==(const ShieldAbsorbed&) const = default;
};
/// The hero dodged a blow of this monster.
struct Dodged {
    std::int64_t target = 0;
    bool operator==(const Dodged&) const = default;
};
/// Thorns struck back at this monster.
struct Thorns {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const Thorns&) const = default;
};
/// This monster rose again.
struct MonsterRevived {
    std::int64_t target = 0;
    bool operator==(const MonsterRevived&) const = default;
};
/// The hero's main hit missed this monster.
struct Missed {
    std::int64_t target = 0;
    bool operator==(const Missed&) const = default;
};
/// A new monster (roachling or brood) took this slot.
struct MonsterJoined {
    std::int64_t target = 0;
    MonsterKind kind = MonsterKind::rat;
    bool operator==(const MonsterJoined&) const = default;
};
/// This monster's first, multiplied attack.
struct Pounced {
    std::int64_t target = 0;
    bool operator==(const Pounced&) const = default;
};
/// This monster's shell blocked a hit (`mainHit` false: another kind of hit).
struct Blocked {
    std::int64_t target = 0;
    bool mainHit = false;
    bool operator==(const Blocked&) const = default;
};
/// This dying monster released spores.
struct SporesReleased {
    std::int64_t target = 0;
    bool operator==(const SporesReleased&) const = default;
};
/// Spores hurt the hero.
struct SporeTick {
    double damage = 0;
    bool operator==(const SporeTick&) const = default;
};
/// This monster raised its weapon (no blow this second).
struct Windup {
    std::int64_t target = 0;
    bool operator==(const Windup&) const = default;
};
/// This monster struck with its raised weapon.
struct HeavyBlow {
    std::int64_t target = 0;
    bool operator==(const HeavyBlow&) const = default;
};
/// This monster dove in from behind the front.
struct Dove {
    std::int64_t target = 0;
    bool operator==(const Dove&) const = default;
};
/// This monster froze the hero.
struct Froze {
    std::int64_t target = 0;
    bool operator==(const Froze&) const = default;
};
/// This boss regenerated health.
struct Regenerated {
    std::int64_t target = 0;
    double amount = 0;
    bool operator==(const Regenerated&) const = default;
};
/// This monster's regeneration was stopped.
struct RegenerationStopped {
    std::int64_t target = 0;
    bool operator==(const RegenerationStopped&) const = default;
};
/// A hit on this monster was capped at `amount`.
struct Capped {
    std::int64_t target = 0;
    double amount = 0;
    bool operator==(const Capped&) const = default;
};
/// This monster fired its pistol.
struct PistolShot {
    std::int64_t target = 0;
    bool operator==(const PistolShot&) const = default;
};
/// Hitting this monster stung the hero.
struct Stung {
    std::int64_t target = 0;
    double damage = 0;
    bool operator==(const Stung&) const = default;
};
/// The monster in `source` healed the one in `target`.
struct MonsterHealed {
    std::int64_t source = 0;
    std::int64_t target = 0;
    double amount = 0;
    bool operator==(const MonsterHealed&) const = default;
};
/// This monster's blow envenomed the hero.
struct Envenomed {
    std::int64_t target = 0;
    bool operator==(const Envenomed&) const = default;
};
/// Venom hurt the hero.
struct VenomTick {
    double damage = 0;
    bool operator==(const VenomTick&) const = default;
};
/// This boss cast a soul bolt.
struct SoulBolt {
    std::int64_t target = 0;
    bool operator==(const SoulBolt&) const = default;
};
/// A level-up offer is waiting.
struct UpgradeOffered {
    std::vector<Choice> choices;
    bool operator==(const UpgradeOffered&) const = default;
};
/// An upgrade was taken and now has this level.
struct UpgradeChosen {
    UpgradeID upgrade = UpgradeID::overclock;
    std::int64_t level = 0;
    bool operator==(const UpgradeChosen&) const = default;
};
/// An evolution was taken.
struct Evolved {
    EvolutionID evolution = EvolutionID::raceCondition;
    bool operator==(const Evolved&) const = default;
};
/// No offer could be made; the choice was paid out as gold.
struct UpgradeSkipped {
    double gold = 0;
    bool operator==(const UpgradeSkipped&) const = default;
};
/// The boss of this stage waits to be fought.
struct BossAwaits {
    std::int64_t stage = 0;
    bool operator==(const BossAwaits&) const = default;
};
/// A boss fight began.
struct BossFightStarted {
    double maxHealth = 0;
    std::int64_t seconds = 0;
    BossKind kind = BossKind::walkingTower;
    bool operator==(const BossFightStarted&) const = default;
};
/// The boss fight's clock.
struct BossTimer {
    std::int64_t secondsLeft = 0;
    bool operator==(const BossTimer&) const = default;
};
/// The boss fell below a health mark.
struct BossPhase {
    std::int64_t percentLeft = 0;
    bool operator==(const BossPhase&) const = default;
};
/// The boss of this stage died.
struct BossDefeated {
    std::int64_t stage = 0;
    bool operator==(const BossDefeated&) const = default;
};
/// The run with this number ended.
struct RunEnded {
    std::int64_t number = 0;
    bool operator==(const RunEnded&) const = default;
};
/// A rebirth paid these runes and starts a run of this class.
struct Rebirthed {
    std::int64_t runes = 0;
    HeroClass heroClass = HeroClass::warrior;
    bool operator==(const Rebirthed&) const = default;
};
/// A rune level was bought.
struct RuneBought {
    RuneID rune = RuneID::might;
    std::int64_t level = 0;
    bool operator==(const RuneBought&) const = default;
};
/// An achievement was unlocked.
struct AchievementUnlocked {
    AchievementID achievement = AchievementID::helloWorld;
    bool operator==(const AchievementUnlocked&) const = default;
};
/// A spirit struck.
struct SpiritAttack {
    SpiritID spirit = SpiritID::emberwisp;
    std::vector<SpiritHit> hits;
    bool operator==(const SpiritAttack&) const = default;
};
/// The set of fighting spirits changed.
struct SpiritsChanged {
    std::vector<SpiritID> spirits;
    bool operator==(const SpiritsChanged&) const = default;
};
/// A spirit was awakened for good.
struct SpiritAwakened {
    SpiritID spirit = SpiritID::emberwisp;
    bool operator==(const SpiritAwakened&) const = default;
};
/// The respawn wait ended.
struct HeroRespawned {
    bool operator==(const HeroRespawned&) const = default;
};
/// The last monster of the wave fell.
struct WaveCleared {
    bool operator==(const WaveCleared&) const = default;
};
/// The shield ran out.
struct ShieldBroken {
    bool operator==(const ShieldBroken&) const = default;
};
/// The lethal save kept the hero alive.
struct RolledBack {
    bool operator==(const RolledBack&) const = default;
};
/// The walking tower's stoneskin cracked.
struct BossCracked {
    bool operator==(const BossCracked&) const = default;
};
/// The boss called its brood.
struct BroodCalled {
    bool operator==(const BroodCalled&) const = default;
};
/// The frozen hero thawed and lost its hit.
struct HeroThawed {
    bool operator==(const HeroThawed&) const = default;
};
/// The boss inked the hero.
struct Inked {
    bool operator==(const Inked&) const = default;
};
/// The ink wore off.
struct InkCleared {
    bool operator==(const InkCleared&) const = default;
};
/// The venom ran out.
struct VenomCleared {
    bool operator==(const VenomCleared&) const = default;
};
/// The boss became enraged.
struct BossEnraged {
    bool operator==(const BossEnraged&) const = default;
};
/// The boss fight's time ran out and the boss escaped.
struct BossEscaped {
    bool operator==(const BossEscaped&) const = default;
};
/// The hero died in the boss fight.
struct BossFightLost {
    bool operator==(const BossFightLost&) const = default;
};

}  // namespace event

struct GameEvent
    : std::variant<event::WaveSpawned, event::HeroAttacked, event::MonsterKilled, event::HeroHit, event::HeroDied,
                   event::StageAdvanced, event::LevelUp, event::Forged, event::ItemDropped, event::ItemEquipped,
                   event::ItemSold, event::ChainHit, event::Splash, event::Stunned, event::PoisonApplied,
                   event::PoisonTick, event::Executed, event::Exploded, event::Healed, event::Shielded,
                   event::ShieldAbsorbed, event::Dodged, event::Thorns, event::MonsterRevived, event::Missed,
                   event::MonsterJoined, event::Pounced, event::Blocked, event::SporesReleased, event::SporeTick,
                   event::Windup, event::HeavyBlow, event::Dove, event::Froze, event::Regenerated,
                   event::RegenerationStopped, event::Capped, event::PistolShot, event::Stung, event::MonsterHealed,
                   event::Envenomed, event::VenomTick, event::SoulBolt, event::UpgradeOffered, event::UpgradeChosen,
                   event::Evolved, event::UpgradeSkipped, event::BossAwaits, event::BossFightStarted, event::BossTimer,
                   event::BossPhase, event::BossDefeated, event::RunEnded, event::Rebirthed, event::RuneBought,
                   event::AchievementUnlocked, event::SpiritAttack, event::SpiritsChanged, event::SpiritAwakened,
                   event::HeroRespawned, event::WaveCleared, event::ShieldBroken, event::RolledBack, event::BossCracked,
                   event::BroodCalled, event::HeroThawed, event::Inked, event::InkCleared, event::VenomCleared,
                   event::BossEnraged, event::BossEscaped, event::BossFightLost> {
    using variant::variant;
};

}  // namespace kestrovan
