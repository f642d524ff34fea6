#pragma once

// The colours a run is drawn in, the same wherever it is shown (the History
// tab's bars, the decision tree, the share card's path): one per kind of
// choice and per source of damage or support.

#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "viewdata/PanelPalette.h"

#include <variant>

namespace kestrovan {

namespace history_color {
// The lighter pink of upgrades only one hero class can take.
struct ClassPink {
    bool operator==(const ClassPink&) const = default;
};
}  // namespace history_color

// A colour of the panel's palette, the class pink, or a spirit's own colour
// (the one the panel gives that spirit everywhere).
using HistoryColor = std::variant<PanelColor, history_color::ClassPink, SpiritID>;

namespace HistoryColors {

// The class pink, opaque; lighter than the panel's pink and used only for
// class upgrades in a run's history.
inline constexpr PanelRgb classPink{255, 143, 182};

// Hero class and shared upgrades cyan, class upgrades the class pink,
// evolutions yellow, runes and rune power violet, a spirit its own colour,
// the plain attack ink2.
HistoryColor color(const ImpactSource& source);
// Evolutions yellow, class upgrades the class pink, other upgrades cyan.
HistoryColor color(const Choice& choice);

}  // namespace HistoryColors

}  // namespace kestrovan
