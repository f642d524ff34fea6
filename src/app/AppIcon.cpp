#include "app/AppIcon.h"

#include "viewdata/PanelPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrovan {
namespace {

// Below this size the icon shows a bust instead of the whole figure.
constexpr int smallestFigureSize = 128;

struct Canvas {
    int size;
    std::vector<std::uint8_t> bytes;  // premultiplied

    explicit Canvas(int side) : size(side), bytes(static_cast<std::size_t>(side) * side * 4, 0) {}

    std::uint8_t* at(int x, int y) { return bytes.data() + (static_cast<std::size_t>(y) * size + x) * 4; }

    void set(int x, int y, PanelRgb rgb) {
        std::uint8_t* p = at(x, y);
        p[0] = rgb.r;
        p[1] = rgb.g;
        p[2] = rgb.b;
        p[3] = 255;
    }

    // A premultiplied pixel laid over what is there.
    void over(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        if (x < 0 || y < 0 || x >= size || y >= size || a == 0) {
            return;
        }
        std::uint8_t* p = at(x, y);
        const unsigned keep = 255u - a;
        const std::uint8_t source[] = {r, g, b, a};
        for (int c = 0; c < 4; ++c) {
            p[c] = static_cast<std::uint8_t>(source[c] + (p[c] * keep + 127) / 255);
        }
    }
};

// The tile: a square with rounded corners, filled with the panel's colour and
// edged with its line colour. Corner pixels outside the radius stay clear.
void drawTile(Canvas& canvas) {
    const int n = canvas.size;
    const double radius = std::max(2.0, n / 6.0);
    auto inside = [&](double x, double y) {
        const double cx = std::clamp(x, radius, n - radius);
        const double cy = std::clamp(y, radius, n - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            if (!inside(px, py)) {
                continue;
            }
            const bool edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
            canvas.set(x, y, panelRgb(edge ? PanelColor::line : PanelColor::panel));
        }
    }
}

struct InkBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

InkBox inkBox(const raster::Image& image, int rows) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < std::min(rows, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y).a != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Large icons show the whole idle figure standing on the tile's lower margin;
// smaller ones a bust, hat and face at twice or once the art's size, cut off
// by the tile's lower edge like a portrait.
void drawFigure(Canvas& canvas, ArtLibrary& library) {
    const BakedFrameRef baked = library.frame("mage", "idle", 0);
    const raster::ImageRef image = baked ? baked->image : nullptr;
    if (!image) {
        return;
    }
    const InkBox whole = inkBox(*image, image->height());
    if (whole.width == 0) {
        return;
    }
    const int n = canvas.size;
    const int margin = std::max(2, n / 10);
    const int room = n - 2 * margin;
    const bool bust = n < smallestFigureSize;
    const int scale = bust ? std::max(1, n / 24) : std::max(1, std::min(room / whole.height, room / whole.width));
    // The figure's rows that show, from the top of its ink.
    const int rows = bust ? std::min(whole.height, (n - 1 - margin + scale - 1) / scale) : whole.height;
    const InkBox shown = inkBox(*image, whole.top + rows);
    const int left = (n - shown.width * scale) / 2;
    const int top = bust ? margin : n - margin - whole.height * scale;
    // Inside the tile's edge line.
    const int lowest = n - 2;
    for (int y = 0; y < rows * scale && top + y <= lowest; ++y) {
        for (int x = 0; x < shown.width * scale; ++x) {
            const raster::Pixel p = image->pixel(shown.left + x / scale, whole.top + y / scale);
            canvas.over(left + x, top + y, p.r, p.g, p.b, p.a);
        }
    }
}

}  // namespace

raster::ImageRef appIcon(int size, ArtLibrary& library) {
    Canvas canvas(std::max(size, 16));
    drawTile(canvas);
    drawFigure(canvas, library);
    return raster::Image::makeComposed(canvas.size, canvas.size, std::move(canvas.bytes));
}

}  // namespace kestrovan
