#pragma once

// The stage's geometry. The battle is drawn on a fixed art canvas 220 art
// pixels wide, magnified by a whole-stage scale (points per art pixel). Given
// the stage rectangle in points and the scale, a layout fixes once where the
// ground is, where the hero, the four monster slots, the boss, its brood, the
// status badges and the spirits stand, and how many art columns are visible.
//
// Coordinates are not flipped: x grows to the right, y upwards from the
// bottom edge of the stage rectangle, in points and in art pixels alike.

#include "layers/Geometry.h"

#include <array>
#include <cstddef>
#include <functional>

namespace kestrovan {

using StagePoint = layers::Point;
using StageSize = layers::Size;
using StageRect = layers::Rect;

class HiBitLayout {
public:
    static constexpr int artWidth = 220;
    /// Height of the ground line above the stage's bottom edge, in art pixels.
    static constexpr int groundRows = 3;
    static constexpr std::array<int, 4> slotXs{62, 102, 142, 182};
    static constexpr std::array<int, 2> broodXs{62, 90};
    /// x and height above the ground line of the two spirit spots while spirits fight.
    static constexpr std::array<std::array<int, 2>, 2> spiritSpots{{{37, 16}, {42, 4}}};
    static constexpr std::array<int, 2> spiritRestXs{54, 70};

    /// `scale` must be greater than zero.
    HiBitLayout(StageRect bounds, double scale);

    const StageRect& bounds() const { return bounds_; }
    double scale() const { return scale_; }
    /// 220 wide; as tall as whole art rows fit in the stage.
    const StageSize& artSize() const { return artSize_; }
    /// Art columns that fit in the stage, at most 220.
    double visibleWidth() const { return visibleWidth_; }
    /// y of the ground line in points.
    double ground() const { return ground_; }
    /// The hero's foot point.
    const StagePoint& hero() const { return hero_; }
    /// The four monster slots, left to right.
    const std::array<StagePoint, 4>& slots() const { return slots_; }
    const StagePoint& boss() const { return boss_; }
    const std::array<StagePoint, 2>& brood() const { return brood_; }
    /// The three status badges, left to right; they follow the stage's right edge.
    const std::array<StagePoint, 3>& badges() const { return badges_; }
    /// The spirit spots while spirits fight.
    const std::array<StagePoint, 2>& spirits() const { return spirits_; }
    const std::array<StagePoint, 2>& spiritRests() const { return spiritRests_; }

    /// An art position in points. No ground offset is added: something on
    /// the ground stands at y = groundRows.
    StagePoint point(double x, double y) const;

    friend bool operator==(const HiBitLayout&, const HiBitLayout&) = default;

private:
    StageRect bounds_;
    double scale_;
    StageSize artSize_;
    double visibleWidth_;
    double ground_;
    StagePoint hero_;
    std::array<StagePoint, 4> slots_;
    StagePoint boss_;
    std::array<StagePoint, 2> brood_;
    std::array<StagePoint, 3> badges_;
    std::array<StagePoint, 2> spirits_;
    std::array<StagePoint, 2> spiritRests_;
};

/// One art cell of the stage: the column from the stage's left edge and the
/// rows above the ground line. A set of cells is a silhouette.
struct ArtCell {
    int x = 0;
    int up = 0;
    friend bool operator==(const ArtCell&, const ArtCell&) = default;
};

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::ArtCell> {
    std::size_t operator()(const kestrovan::ArtCell& c) const noexcept {
        return std::hash<long long>()((static_cast<long long>(c.x) << 32) ^ static_cast<unsigned>(c.up));
    }
};
