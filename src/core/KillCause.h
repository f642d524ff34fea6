#pragma once

#include <cstdint>
#include <variant>

#include "core/ImpactSource.h"

namespace kestrovan {

/// How a monster died; passed to `Engine::kill`.
namespace killcause {
/// The hero's main hit.
struct Hit {
    bool operator==(const Hit&) const = default;
};
/// A chain hit or a spirit's strike.
struct Strike {
    bool operator==(const Strike&) const = default;
};
/// A splash hit.
struct Splash {
    bool operator==(const Splash&) const = default;
};
/// A poison tick.
struct Poison {
    bool operator==(const Poison&) const = default;
};
/// Thorns damage.
struct Thorns {
    bool operator==(const Thorns&) const = default;
};
/// Damage to all monsters.
struct DamageAll {
    bool operator==(const DamageAll&) const = default;
};
/// An execute: the rewards use the hero's execute reward factor.
struct Execute {
    bool operator==(const Execute&) const = default;
};
/// An explosion: its chain depth (1 for one set off by any other kill) and its source, which
/// on-kill explosions of this kill inherit.
struct Explosion {
    std::int64_t depth = 1;
    ImpactSource source = ImpactSource::basicAttack();
    bool operator==(const Explosion&) const = default;
};
}  // namespace killcause

struct KillCause : std::variant<killcause::Hit, killcause::Strike, killcause::Splash, killcause::Poison,
                                killcause::Thorns, killcause::DamageAll, killcause::Execute, killcause::Explosion> {
    using variant::variant;
};

}  // namespace kestrovan
