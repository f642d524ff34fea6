#pragma once

// Rectangles and sizes in points on the desktop: global screen coordinates
// with the origin at the bottom-left corner of the primary screen and y
// growing upward, so a rectangle's top is its maxY.

#include <algorithm>

namespace kestrovan {

struct ScreenSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double midX() const { return x + width / 2; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double midY() const { return y + height / 2; }
    double maxY() const { return y + height; }

    bool isEmpty() const { return width <= 0 || height <= 0; }

    // True when the two share an area; rectangles that only touch do not.
    bool intersects(const ScreenRect& other) const {
        return !isEmpty() && !other.isEmpty() && other.minX() < maxX() && minX() < other.maxX() &&
               other.minY() < maxY() && minY() < other.maxY();
    }
    // True when `other` lies wholly inside this rectangle (edges included).
    bool contains(const ScreenRect& other) const {
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
    }
    // True when the point lies inside; the left and bottom edges count, the right and top do not.
    bool contains(double px, double py) const { return px >= minX() && px < maxX() && py >= minY() && py < maxY(); }

    // The smallest rectangle holding both.
    ScreenRect united(const ScreenRect& other) const {
        const double left = std::min(minX(), other.minX());
        const double bottom = std::min(minY(), other.minY());
        return {left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom};
    }
    ScreenRect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace kestrovan
