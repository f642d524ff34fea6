#pragma once

// The sprite (art file) names of the monster and boss kinds, used wherever a
// monster or boss is drawn.

#include "core/Identifiers.h"

#include <string_view>

namespace kestrovan {

/// The kind's case name, except that a brood beetle draws as "beetle".
std::string_view art(MonsterKind kind);

/// The boss's sprite: "tower", "boss", "king", "troll", "octopus" or "lich".
std::string_view art(BossKind kind);

}  // namespace kestrovan
