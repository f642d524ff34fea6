#pragma once

// Where the strip goes on its screen: beside the camera notch in the menu
// bar (left or right), hanging below the notch, or on a screen without a
// notch a pill at the top centre (beside an island window when there is
// one). Everything here takes values and gives values; the probe measures
// the screen and the coordinator moves the window.

#include "base/Geometry.h"
#include "placement/StripSide.h"

#include <optional>
#include <variant>
#include <vector>

namespace kestrovan {

// The two areas at the top of a notched screen beside the camera housing.
// The notch is the gap between left.maxX() and right.minX(); the areas'
// bottoms are the bottom of the menu bar beside the notch.
struct NotchAreas {
    Rect left;
    Rect right;
    friend bool operator==(const NotchAreas&, const NotchAreas&) = default;
};

// One measurement of the target screen.
struct PlacementInput {
    Rect screenFrame;
    // Screen frame top minus visible frame top; 0 while the menu bar is hidden.
    double menuBarHeight = 0;
    // None on a screen without a notch.
    std::optional<NotchAreas> notch;
    // Other applications' status items in this screen's menu bar.
    std::vector<Rect> statusItems;
    StripSide side = StripSide::left;
    // The frontmost application shows a full-screen window on this screen.
    bool isFullscreenSpace = false;
    // The last menu bar height measured outside full screen; 0 until one was.
    double lastMenuBarHeight = 0;
    double backingScale = 1;
    // The accepted island window, if any.
    std::optional<Rect> island;
};

enum class HiddenReason {
    noSpace,        // not enough room for the narrowest strip
    menuBarHidden,  // the strip would sit in the menu bar, which is hidden
    tooShort,       // shorter than the art, and the screen cannot show a reduced scale
};

// The strip's window rectangle with the scale of its pixel art (1 = the
// art's full 35-point height).
struct PlacedStrip {
    Rect rect;
    double scale = 1;
    friend bool operator==(const PlacedStrip&, const PlacedStrip&) = default;
};

class PlacementResult {
public:
    static PlacementResult frame(const Rect& rect, double scale) { return PlacementResult(PlacedStrip{rect, scale}); }
    static PlacementResult hidden(HiddenReason reason) { return PlacementResult(reason); }

    // The frame, or none when hidden.
    const PlacedStrip* placed() const { return std::get_if<PlacedStrip>(&value_); }
    std::optional<HiddenReason> hiddenReason() const {
        const auto* reason = std::get_if<HiddenReason>(&value_);
        return reason ? std::optional(*reason) : std::nullopt;
    }

    // Equal when both are hidden for the same reason, or both are frames with
    // equal rectangles and scales.
    friend bool operator==(const PlacementResult&, const PlacementResult&) = default;

private:
    explicit PlacementResult(std::variant<PlacedStrip, HiddenReason> value) : value_(value) {}
    std::variant<PlacedStrip, HiddenReason> value_;
};

namespace Placement {

// Narrowest strip; at reduced scales 220 × scale when that is smaller.
inline constexpr double minimumWidth = 120;
inline constexpr double notchClearance = 0;
// Gap kept to status items and to an island window.
inline constexpr double itemClearance = 6;
// A frame edge must move by more than this before the window moves.
inline constexpr double moveThreshold = 4;
inline constexpr double hiBitFullHeight = 35;
inline constexpr double pillTopGap = 6;
inline constexpr double pillHeight = 35;
// The art's width at scale 1; every width limit is this times the scale.
inline constexpr double hiBitFullWidth = 220;

// The art scale that fits `height`: 1 from the full height up; on screens of
// backing scale 2 or more a quarter step of 0.5 or 0.75 below it; else none.
std::optional<double> hiBitScale(double height, double backingScale);

// The extra height added above a strip that hangs from the notch, so that its
// window reaches up into the notch: 8 when the side is below the notch and the
// frame's top is within half a point of the notch areas' lower bottom, else 0.
double notchCap(StripSide side, const Rect& frame, const std::optional<NotchAreas>& notch);

}  // namespace Placement

PlacementResult place(const PlacementInput& input);

// True when some edge of the two rectangles differs by more than the move threshold.
bool shouldMove(const Rect& from, const Rect& to);

// True when the input's island changes the placement.
bool islandMovesStrip(const PlacementInput& input);

}  // namespace kestrovan
