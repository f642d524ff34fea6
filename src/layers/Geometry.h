#pragma once

// Plain geometry and colour values of the layer tree. Points are y-up: y grows
// towards the top of the picture.

namespace kestrovan::layers {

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
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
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

struct Vector4 {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace kestrovan::layers
