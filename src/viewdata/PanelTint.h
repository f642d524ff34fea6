#pragma once

// A colour as the panel's views name it: a palette role, or the thing whose
// own colour it is (a rarity, a hero class, a spirit). The panel's style
// turns each into its colour.

#include "core/Identifiers.h"
#include "viewdata/PanelPalette.h"

#include <variant>

namespace kestrovan {

using PanelTint = std::variant<PanelColor, Rarity, HeroClass, SpiritID>;

}  // namespace kestrovan
