#pragma once

// The numbers shown in game texts, computed from the effect tables and the
// standard rules so that the texts follow every change of balance.

#include "core/Effect.h"
#include "core/Identifiers.h"
#include "text/TextArgument.h"

#include <cstdint>
#include <vector>

namespace kestrovan::Numbers {

// The value of the first stat change of `stat` among `effects`, whatever its
// trigger; 0 when there is none.
double stat(Stat stat, const std::vector<Effect>& effects);

// The arguments of an upgrade's summary, from its level-1 effects.
std::vector<TextArgument> of(UpgradeID upgrade);
// The arguments of an upgrade's effect line at `level`.
std::vector<TextArgument> effect(UpgradeID upgrade, std::int64_t level);
// The arguments of a rune's summary, from its level-1 effects.
std::vector<TextArgument> of(RuneID rune);
// The arguments of a class's summary, from its unmodified class effects.
std::vector<TextArgument> of(HeroClass heroClass);
// The arguments of a spirit's attack text; only emberwisp and knotling attack.
std::vector<TextArgument> of(SpiritID spirit);
// The arguments of a monster kind's behaviour text.
std::vector<TextArgument> of(MonsterKind kind);

}  // namespace kestrovan::Numbers
