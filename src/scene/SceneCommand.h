#pragma once

// The vocabulary between the game's events and the battle stage. The
// choreographer turns each batch of GameEvents into a flat list of commands;
// the stage plays the list. A command names one visual beat (a lunge, a
// floating number, a boss arrival) and carries only the values that beat
// needs: monster slots, rounded numbers, kinds. It holds no layers or times,
// so a batch can be built, compared and inspected without a stage.

#include "core/Identifiers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace kestrovan {

/// The look of a floating number.
class NumberStyle {
public:
    enum class Kind : std::uint8_t {
        spirit,     // a spirit's hit on a monster
        normal,     // the hero's damage on a monster; the hero's damage taken in a batch
        critical,   // the hero's critical hit
        small,      // splash, chain and thorns damage
        poison,     // a poison tick on a monster
        miss,       // the hero's blow missed (always 0)
        block,      // the monster blocked (always 0)
        spore,      // a spore or venom tick on the hero
        ice,        // the hero is frozen (always 0)
        capped,     // damage on a monster whose damage was capped
        zap,        // the hero is stung (always 0)
        zapDamage,  // the damage of a sting
        ink,        // the hero is inked (always 0)
        heal,       // the amount a monster was healed
    };

    /// Every style but `spirit`, which is made with its spirit by `spirit(_:)`.
    constexpr NumberStyle(Kind kind) : kind_(kind) {
        if (kind == Kind::spirit) {
            throw std::invalid_argument("a spirit's number style needs its spirit");
        }
    }
    static constexpr NumberStyle spirit(SpiritID id) { return NumberStyle(id); }

    constexpr Kind kind() const { return kind_; }
    /// The spirit of a `spirit` style; none for every other style.
    constexpr std::optional<SpiritID> spiritID() const {
        return kind_ == Kind::spirit ? std::optional<SpiritID>(spirit_) : std::nullopt;
    }

    friend constexpr bool operator==(const NumberStyle& a, const NumberStyle& b) {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::spirit || a.spirit_ == b.spirit_);
    }

private:
    explicit constexpr NumberStyle(SpiritID id) : kind_(Kind::spirit), spirit_(id) {}

    Kind kind_;
    SpiritID spirit_ = SpiritID::emberwisp;
};

/// The state change of the hero's shield.
enum class ShieldCue : std::uint8_t { on, pulse, shatter };

/// One target of a spirit's attack.
struct SpiritShotHit {
    std::int64_t slot = 0;
    /// The damage, rounded.
    std::int64_t value = 0;
    /// False when that monster is killed within the same stretch of the batch.
    bool lives = true;
    bool capped = false;

    bool operator==(const SpiritShotHit&) const = default;
};

/// The cases of SceneCommand. A slot is the monster's index in the run's list
/// of monsters; while a boss is on stage, slot 0 means the boss.
namespace command {

#define KESTROVAN_SLOT_COMMAND(Name)                  \
    struct Name {                                     \
        std::int64_t slot = 0;                        \
        bool operator==(const Name&) const = default; \
    }
#define KESTROVAN_PLAIN_COMMAND(Name)                 \
    struct Name {                                     \
        bool operator==(const Name&) const = default; \
    }

struct SpawnWave {
    std::int64_t stage = 0;
    std::vector<MonsterKind> kinds;
    bool operator==(const SpawnWave&) const = default;
};
/// A hero blow that may show the class's special move; plays nothing itself.
struct HeroSpecialCandidate {
    HeroClass kind = HeroClass::warrior;
    bool operator==(const HeroSpecialCandidate&) const = default;
};
/// A hero blow on a monster that survives its stretch of the fight.
KESTROVAN_SLOT_COMMAND(BugHit);
/// A floating number; no slot means over the hero.
struct Number {
    std::optional<std::int64_t> slot;
    std::int64_t value = 0;
    NumberStyle style = NumberStyle::Kind::normal;
    bool operator==(const Number&) const = default;
};
KESTROVAN_SLOT_COMMAND(Burst);
struct ExplosionNumbers {
    std::int64_t source = 0;
    std::int64_t value = 0;
    std::map<std::int64_t, std::int64_t> capped;
    bool operator==(const ExplosionNumbers&) const = default;
};
KESTROVAN_SLOT_COMMAND(Coin);
KESTROVAN_SLOT_COMMAND(Fade);
KESTROVAN_SLOT_COMMAND(Star);
KESTROVAN_SLOT_COMMAND(Skull);
struct Shield {
    ShieldCue cue = ShieldCue::on;
    bool operator==(const Shield&) const = default;
};
struct ItemGlint {
    Rarity rarity = Rarity::rare;
    bool operator==(const ItemGlint&) const = default;
};
struct BossEnter {
    BossKind kind = BossKind::walkingTower;
    bool operator==(const BossEnter&) const = default;
};
KESTROVAN_SLOT_COMMAND(MonsterLunge);
struct Tint {
    std::int64_t slot = 0;
    bool poison = true;
    bool operator==(const Tint&) const = default;
};
struct SpiritsChanged {
    std::vector<SpiritID> spirits;
    bool operator==(const SpiritsChanged&) const = default;
};
struct SpiritAttack {
    SpiritID spirit = SpiritID::emberwisp;
    std::vector<SpiritShotHit> hits;
    bool operator==(const SpiritAttack&) const = default;
};
KESTROVAN_SLOT_COMMAND(MonsterRevive);
struct MonsterJoin {
    std::int64_t slot = 0;
    MonsterKind kind = MonsterKind::rat;
    bool operator==(const MonsterJoin&) const = default;
};
KESTROVAN_SLOT_COMMAND(MonsterMiss);
KESTROVAN_SLOT_COMMAND(PackCall);
KESTROVAN_SLOT_COMMAND(MonsterPounce);
KESTROVAN_SLOT_COMMAND(MonsterBlock);
/// Plays nothing itself: the batch collects its slots for the fade of the same batch.
KESTROVAN_SLOT_COMMAND(SporeCloud);
KESTROVAN_SLOT_COMMAND(MonsterWindup);
KESTROVAN_SLOT_COMMAND(MonsterHeavyBlow);
KESTROVAN_SLOT_COMMAND(MonsterDive);
KESTROVAN_SLOT_COMMAND(MonsterFrostStrike);
KESTROVAN_SLOT_COMMAND(MonsterCapped);
KESTROVAN_SLOT_COMMAND(MonsterShot);
KESTROVAN_SLOT_COMMAND(MonsterSting);
struct HeroInk {
    std::int64_t seconds = 0;
    bool operator==(const HeroInk&) const = default;
};
KESTROVAN_SLOT_COMMAND(MonsterHealCast);
struct MonsterHealed {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool operator==(const MonsterHealed&) const = default;
};
KESTROVAN_SLOT_COMMAND(MonsterEnvenom);
struct HeroPoison {
    bool on = false;
    bool operator==(const HeroPoison&) const = default;
};

/// Starts the hero's attack animation in the batch playback.
KESTROVAN_PLAIN_COMMAND(HeroAttack);
KESTROVAN_PLAIN_COMMAND(HeroPlus);
KESTROVAN_PLAIN_COMMAND(HeroWhiteFlash);
KESTROVAN_PLAIN_COMMAND(HeroDeath);
KESTROVAN_PLAIN_COMMAND(HeroRespawn);
KESTROVAN_PLAIN_COMMAND(HeroGlow);
KESTROVAN_PLAIN_COMMAND(BossRage);
KESTROVAN_PLAIN_COMMAND(BossDefeated);
KESTROVAN_PLAIN_COMMAND(BossLeave);
KESTROVAN_PLAIN_COMMAND(HeroFlash);
KESTROVAN_PLAIN_COMMAND(HeroBlink);
KESTROVAN_PLAIN_COMMAND(BossCrack);
KESTROVAN_PLAIN_COMMAND(BossBrood);
KESTROVAN_PLAIN_COMMAND(HeroFreeze);
KESTROVAN_PLAIN_COMMAND(BossRegen);
KESTROVAN_PLAIN_COMMAND(BossPoisoned);
KESTROVAN_PLAIN_COMMAND(HeroZap);
KESTROVAN_PLAIN_COMMAND(BossInk);
KESTROVAN_PLAIN_COMMAND(HeroInkClear);
KESTROVAN_PLAIN_COMMAND(BossBolt);

#undef KESTROVAN_SLOT_COMMAND
#undef KESTROVAN_PLAIN_COMMAND

}  // namespace command

struct SceneCommand
    : std::variant<
          command::SpawnWave, command::HeroSpecialCandidate, command::BugHit, command::Number, command::Burst,
          command::ExplosionNumbers, command::Coin, command::Fade, command::Star, command::Skull, command::Shield,
          command::ItemGlint, command::BossEnter, command::MonsterLunge, command::Tint, command::SpiritsChanged,
          command::SpiritAttack, command::MonsterRevive, command::MonsterJoin, command::MonsterMiss, command::PackCall,
          command::MonsterPounce, command::MonsterBlock, command::SporeCloud, command::MonsterWindup,
          command::MonsterHeavyBlow, command::MonsterDive, command::MonsterFrostStrike, command::MonsterCapped,
          command::MonsterShot, command::MonsterSting, command::HeroInk, command::MonsterHealCast,
          command::MonsterHealed, command::MonsterEnvenom, command::HeroPoison, command::HeroAttack, command::HeroPlus,
          command::HeroWhiteFlash, command::HeroDeath, command::HeroRespawn, command::HeroGlow, command::BossRage,
          command::BossDefeated, command::BossLeave, command::HeroFlash, command::HeroBlink, command::BossCrack,
          command::BossBrood, command::HeroFreeze, command::BossRegen, command::BossPoisoned, command::HeroZap,
          command::BossInk, command::HeroInkClear, command::BossBolt> {
    using variant::variant;

    /// A cosmetic effect: the choreographer caps how many of them a batch
    /// keeps, and the stage skips them while it is not running. Numbers,
    /// bursts, coins, stars, skulls, glints, tints, flashes and the shield's
    /// pulse are effects; arrivals, moves, deaths and states never are.
    bool isEffect() const;
};

}  // namespace kestrovan
