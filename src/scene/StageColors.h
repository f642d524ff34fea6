#pragma once

// The colours the stage paints its effects, numbers, bars and glows in,
// parsed once from their literals. Several serve more than one part: the
// cyan of the shield is also the wave bar's, the gold of a level-up also a
// critical hit's.

#include "hibit/RGBA.h"

namespace kestrovan::stage {

inline const RGBA white = RGBA::hex("#ffffff");
inline const RGBA black = RGBA::hex("#000000");
// The shield, the wave bar, splash numbers, a rare item.
inline const RGBA cyan = RGBA::hex("#29e3ff");
// A level-up, a critical hit, a legendary item, a boss's defeat.
inline const RGBA gold = RGBA::hex("#ffd84d");
// Poison and venom.
inline const RGBA venom = RGBA::hex("#7dff9a");
// The boss, and a bar running out.
inline const RGBA rose = RGBA::hex("#ff3b75");
// The tomb, an epic item, the rest's letters.
inline const RGBA violet = RGBA::hex("#a98cff");
inline const RGBA lilac = RGBA::hex("#c9b4ff");
inline const RGBA purple = RGBA::hex("#8a6ad8");
inline const RGBA deepPurple = RGBA::hex("#6a4fb8");
// The health bar.
inline const RGBA amber = RGBA::hex("#ffb347");
// The campfire's light on the hero.
inline const RGBA fireLight = RGBA::hex("#ffc890");
// The spirits: the emberwisp's light and its numbers, the knotling's.
inline const RGBA emberLight = RGBA::hex("#ff9a48");
inline const RGBA ember = RGBA::hex("#ffae6e");
inline const RGBA knotLight = RGBA::hex("#5dffa0");
inline const RGBA knot = RGBA::hex("#a6ec84");

}  // namespace kestrovan::stage
