#pragma once

// Plain geometry and colour values in points. Points are y-up: y grows
// towards the top, so a rectangle's top edge is its maxY. The layer tree and
// the desktop's screens both measure in these.

#include <algorithm>

namespace kestrovan {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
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
    bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && other.minX() < maxX() && minX() < other.maxX() &&
               other.minY() < maxY() && minY() < other.maxY();
    }
    // True when `other` lies wholly inside this rectangle (edges included).
    bool contains(const Rect& other) const {
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
    }
    // True when the point lies inside; the left and bottom edges count, the right and top do not.
    bool contains(double px, double py) const { return px >= minX() && px < maxX() && py >= minY() && py < maxY(); }

    // The smallest rectangle holding both.
    Rect united(const Rect& other) const {
        const double left = std::min(minX(), other.minX());
        const double bottom = std::min(minY(), other.minY());
        return {left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom};
    }
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// An sRGB colour with straight (not premultiplied) alpha, components 0...1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace kestrovan
