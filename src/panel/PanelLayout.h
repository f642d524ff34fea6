#pragma once

// The panel's layout rules as plain functions, for its QML views and for
// tests. Panel coordinates have their origin at the top-left corner and y
// growing downwards, like Qt's.

#include "core/GameState.h"
#include "core/Rules.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

struct PanelSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PanelSize&, const PanelSize&) = default;
};

struct PanelPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

// A rectangle in panel coordinates: (x, y) is its top-left corner.
struct PanelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double top() const { return y; }
    double bottom() const { return y + height; }
    double left() const { return x; }
    double right() const { return x + width; }
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

namespace TabBarLayout {

// The tab bar's widths: fixed children keep their ideal width; the flexible
// ones share what is left after the fixed ones and the gaps, the surplus in
// equal parts, a shortfall in proportion to their ideal widths. Unrounded;
// when not even the fixed children fit, the flexible ones get 0 and the row
// overflows. Lists of different lengths are read up to the shorter one.
std::vector<double> widths(const std::vector<double>& ideal, const std::vector<bool>& flexible, double available,
                           double spacing);

// The width the row asks for: the proposed width, else the ideal widths and
// the gaps between them.
double measuredWidth(const std::vector<double>& ideal, double spacing, std::optional<double> proposed);

}  // namespace TabBarLayout

// The size a content of natural size `child` takes in a proposal: the
// proposed width (else the child's), the child's height at most the proposed
// height. Without a child, 0 x 0.
PanelSize fitHeight(std::optional<PanelSize> child, std::optional<double> proposedWidth,
                    std::optional<double> proposedHeight);

// Where a hover card of size `card` is centred next to `cell` inside
// `container`: horizontally on the cell, kept inside the container (its left
// edge on the container's when the container is narrower); vertically 6 pt
// above the cell when it fits there, else 6 pt below, else on the side with
// more room, kept inside the container.
PanelPoint cardCenter(const PanelRect& cell, const PanelSize& card, const PanelRect& container);

namespace RunesModel {

// The stage the next run starts at: the smaller of the share of the furthest
// stage reached and the stage after the highest boss beaten, at least 1.
std::int64_t rebirthStartStage(const GameState& state, const Rules& rules);

// The rune power as a whole percentage (0.25 gives 25), halves away from
// zero; a value beyond the range of whole numbers stops at its ends.
std::int64_t runePowerPercent(const Rules& rules);

}  // namespace RunesModel

}  // namespace kestrovan
