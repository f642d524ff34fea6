/*
 * Computes the strip's rectangle and art scale from a single measurement, or the reason it cannot
 * be shown. place() picks one of three layouts: pill without a notch, belowNotch when that side is
 * chosen, besideNotch otherwise. The horizontal room is found by shrinking spans around status
 * items and the island, and a span too short for the narrowest strip gives a hidden result. With y
 * growing upwards, a bottom edge is a top minus a height. No state is kept between calls, so
 * islandMovesStrip can simply run the placement twice and compare.
 */
#include "placement/Placement.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

using Placement::hiBitFullHeight;
using Placement::hiBitFullWidth;
using Placement::itemClearance;

double narrowestWidth(double scale) {
    // Scale 0.5 gives 110 points; 0.75 would give 165 and is held to 120.
    return std::min(hiBitFullWidth * scale, Placement::minimumWidth);
}

// A span [start, end] on one row.
struct Span {
    double start;
    double end;
    double length() const { return end - start; }
};

// Left of the notch, right-aligned against it. Status items live on the
// right of the menu bar and are not consulted here.
Span spanLeftOfNotch(const PlacementInput& input) {
    // The notch is read unchecked here and in the other notch layouts; place() calls them only
    // when there is one.
    const NotchAreas& notch = *input.notch;
    double end = notch.left.maxX() - Placement::notchClearance;
    // An island that starts inside the notch leaves the span alone; one reaching into the left
    // area pulls its end back.
    if (input.island && input.island->minX() < notch.left.maxX()) {
        end = std::min(end, input.island->minX() - itemClearance);
    }
    return {notch.left.minX(), end};
}

// Right of the notch, left-aligned against it (or against the island).
Span spanRightOfNotch(const PlacementInput& input) {
    const NotchAreas& notch = *input.notch;
    Span span{notch.right.minX() + Placement::notchClearance, notch.right.maxX()};
    const auto& island = input.island;
    if (!island || island->maxX() <= notch.right.minX()) {
        for (const Rect& item : input.statusItems) {
            // Items that end before the right area are skipped, as they would otherwise pull the
            // end back for nothing.
            if (item.maxX() > notch.right.minX()) {
                span.end = std::min(span.end, item.minX() - itemClearance);
            }
        }
        return span;
    }
    span.start = std::max(span.start, island->maxX() + itemClearance);
    std::vector<Rect> items = input.statusItems;
    // Order matters, as each item that crowds the start pushes it further and so decides how the
    // next one is treated. With the start at 906, an item at 900 to 930 moves it to 936, and one
    // at 934 to 960 then moves it to 966. Taken first, the second item would have capped the end
    // at 928.
    std::stable_sort(items.begin(), items.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    for (const Rect& item : items) {
        if (item.maxX() <= island->maxX()) {
            continue;
        }
        if (item.minX() < span.start) {
            span.start = std::max(span.start, item.maxX() + itemClearance);
        } else {
            span.end = std::min(span.end, item.minX() - itemClearance);
        }
    }
    return span;
}

PlacementResult besideNotch(const PlacementInput& input, double barHeight) {
    if (barHeight <= 0) {
        // This test must precede the scale: at backing scale 2, hiBitScale gives 0.5 even for a
        // height of 0.
        return PlacementResult::hidden(HiddenReason::menuBarHidden);
    }
    const auto scale = Placement::hiBitScale(barHeight, input.backingScale);
    if (!scale) {
        return PlacementResult::hidden(HiddenReason::tooShort);
    }
    const double bottom = input.screenFrame.maxY() - barHeight;
    const bool onLeft = input.side == StripSide::left;
    const Span span = onLeft ? spanLeftOfNotch(input) : spanRightOfNotch(input);
    // The length can be negative when obstacles cross; it then falls below the narrowest width and
    // the strip is hidden.
    const double width = std::min(span.length(), hiBitFullWidth * *scale);
    if (width < narrowestWidth(*scale)) {
        return PlacementResult::hidden(HiddenReason::noSpace);
    }
    const double x = onLeft ? span.end - width : span.start;
    return PlacementResult::frame({x, bottom, width, barHeight}, *scale);
}

PlacementResult belowNotch(const PlacementInput& input) {
    if (input.backingScale < 2) {
        return PlacementResult::hidden(HiddenReason::tooShort);
    }
    const NotchAreas& notch = *input.notch;
    // The strip matches the notch's width within limits, without quarter steps: a 165-point gap
    // gives scale 0.75 and a strip 165 by 26.25, while gaps under 110 or over 220 are clamped.
    const double scale = std::clamp((notch.right.minX() - notch.left.maxX()) / hiBitFullWidth, 0.5, 1.0);
    const double width = hiBitFullWidth * scale;
    const double height = hiBitFullHeight * scale;
    const double centre = (notch.left.maxX() + notch.right.minX()) / 2;
    double top = std::min(notch.left.minY(), notch.right.minY());
    if (input.island) {
        top = std::min(top, input.island->minY());
    }
    return PlacementResult::frame({centre - width / 2, top - height, width, height}, scale);
}

PlacementResult besideIsland(const PlacementInput& input, const Rect& island, double bottom, double height,
                             double scale) {
    Span leftPart{input.screenFrame.minX(), island.minX() - itemClearance};
    Span rightPart{island.maxX() + itemClearance, input.screenFrame.maxX()};
    for (const Rect& item : input.statusItems) {
        // Items wholly left or right of the island narrow that side from the outer end. One that
        // overlaps the island narrows a side from the inner end only if it sticks out there.
        if (item.maxX() <= island.minX()) {
            leftPart.start = std::max(leftPart.start, item.maxX() + itemClearance);
        } else if (item.minX() >= island.maxX()) {
            rightPart.end = std::min(rightPart.end, item.minX() - itemClearance);
        } else {
            if (item.minX() < island.minX()) {
                leftPart.end = std::min(leftPart.end, item.minX() - itemClearance);
            }
            if (item.maxX() > island.maxX()) {
                rightPart.start = std::max(rightPart.start, item.maxX() + itemClearance);
            }
        }
    }
    const double narrowest = narrowestWidth(scale);
    const double widest = hiBitFullWidth * scale;
    const bool rightFirst = input.side == StripSide::right;
    // The preferred side is tried first and the other serves as fallback; any side setting but
    // right starts on the left.
    for (const bool right : {rightFirst, !rightFirst}) {
        const Span& part = right ? rightPart : leftPart;
        if (part.length() >= narrowest) {
            const double width = std::min(part.length(), widest);
            // Either way the strip sits against the island's end of its span.
            const double x = right ? part.start : part.end - width;
            return PlacementResult::frame({x, bottom, width, height}, scale);
        }
    }
    return PlacementResult::hidden(HiddenReason::noSpace);
}

PlacementResult pill(const PlacementInput& input) {
    const double height = Placement::pillHeight;
    const double bottom = input.screenFrame.maxY() - Placement::pillTopGap - height;
    if (input.island) {
        return besideIsland(input, *input.island, bottom, height, 1);
    }
    const double centre = input.screenFrame.midX();
    double start = input.screenFrame.minX();
    double end = input.screenFrame.maxX();
    for (const Rect& item : input.statusItems) {
        // An item's middle decides which half it limits. One that straddles the centre can make
        // that half's room negative, which ends in noSpace.
        if (item.midX() < centre) {
            start = std::max(start, item.maxX() + itemClearance);
        } else {
            end = std::min(end, item.minX() - itemClearance);
        }
    }
    // Symmetric about the screen's centre, as wide as the narrower room allows.
    const double halfWidth = std::min({end - centre, centre - start, hiBitFullWidth / 2});
    // On a screen from 0 to 1440 with an item starting at 800, the right half has 794 - 720 = 74
    // points, so the pill is 148 wide.
    const double width = 2 * halfWidth;
    if (width < Placement::minimumWidth) {
        return PlacementResult::hidden(HiddenReason::noSpace);
    }
    return PlacementResult::frame({centre - halfWidth, bottom, width, height}, 1);
}

}  // namespace

std::optional<double> Placement::hiBitScale(double height, double backingScale) {
    if (height >= hiBitFullHeight) {
        return 1.0;
    }
    if (backingScale >= 2) {
        // Rounding down keeps the art within the height: 28 points give 3.2 quarters and so 0.75.
        // The floor of 0.5 also applies to heights too small for it, such as 10.
        return std::max(std::floor(height / hiBitFullHeight * 4) * 0.25, 0.5);
    }
    return std::nullopt;
}

double Placement::notchCap(StripSide side, const Rect& frame, const std::optional<NotchAreas>& notch) {
    if (side != StripSide::belowNotch || !notch) {
        return 0;
    }
    const double notchBottom = std::min(notch->left.minY(), notch->right.minY());
    // A strip that belowNotch has pushed down under a lower island no longer touches the notch's
    // bottom and gets no cap.
    return std::abs(frame.maxY() - notchBottom) < 0.5 ? 8 : 0;
}

PlacementResult place(const PlacementInput& input) {
    // In full screen the current bar height may be 0, which would hide a strip beside the notch,
    // so the last known height is used once there is one.
    const bool useLastBar = input.isFullscreenSpace && input.lastMenuBarHeight > 0;
    const double barHeight = useLastBar ? input.lastMenuBarHeight : input.menuBarHeight;
    if (!input.notch) {
        return pill(input);
    }
    if (input.side == StripSide::belowNotch) {
        return belowNotch(input);
    }
    return besideNotch(input, barHeight);
}

bool shouldMove(const Rect& from, const Rect& to) {
    // The comparison is strict, so an edge that shifts by exactly 4 points does not move the
    // window. Testing all four edges catches a change of size as well.
    const auto moved = [](double a, double b) { return std::abs(a - b) > Placement::moveThreshold; };
    return moved(from.minX(), to.minX()) || moved(from.maxX(), to.maxX()) || moved(from.minY(), to.minY()) ||
           moved(from.maxY(), to.maxY());
}

bool islandMovesStrip(const PlacementInput& input) {
    if (!input.island) {
        return false;
    }
    PlacementInput without = input;
    without.island.reset();
    // The comparison covers the scale and the hidden reason too, so an island that only turns a
    // frame into a hidden result also counts.
    return place(input) != place(without);
}

}  // namespace kestrovan
