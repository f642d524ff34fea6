// Draws the sample sprite tints and every step of the sample procedural
// effects into one PNG for review: the tints first, then one row per effect,
// its steps left to right on a dark stage with the ground line marked, each
// art pixel magnified.
//
//   effect-sheet <out.png> [magnification, default 4]

#include "EffectSamples.h"
#include "base/AtomicFile.h"
#include "raster/Png.h"
#include "scene/PixelSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace kestrovan;

// The opaque drawing surface, three bytes a pixel. It keeps no alpha because each pixel always has
// a solid colour; main adds alpha 255 when it builds the image.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;

    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}

    // Overwrites a rectangle, cut to the canvas by the loop bounds. A width or height of 0 or less
    // paints nothing.
    void fill(int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x) {
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
    }

    // Composites a premultiplied pixel over what is there.
    void over(int x0, int y0, int size, raster::Pixel px) {
        for (int y = y0; y < y0 + size; ++y) {
            for (int x = x0; x < x0 + size; ++x) {
                // Clips each output pixel, so a magnified block may hang over the edge of the
                // canvas.
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                const int inverse = 255 - px.a;
                // Adding 127 rounds to nearest: red 60 with alpha 128 over 28 gives 60 + (28 * 127
                // + 127) / 255 = 74.
                p[0] = static_cast<std::uint8_t>(px.r + (p[0] * inverse + 127) / 255);
                p[1] = static_cast<std::uint8_t>(px.g + (p[1] * inverse + 127) / 255);
                p[2] = static_cast<std::uint8_t>(px.b + (p[2] * inverse + 127) / 255);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: effect-sheet <out.png> [magnification]\n");
        return 2;
    }
    const int zoom = argc == 3 ? std::atoi(argv[2]) : 4;
    // Text that is not a number reads as 0 from atoi and is refused here too.
    if (zoom < 1 || zoom > 16) {
        std::fprintf(stderr, "effect-sheet: magnification must be 1 to 16\n");
        return 2;
    }

    struct Row {
        std::string name;
        PixelSheet sheet;
    };
    std::vector<Row> rows;
    for (const auto& sample : samples::effectSamples()) {
        auto sheet = PixelSheet::make(sample.frames);
        if (!sheet) {
            // An effect without a sheet is named and skipped; the rest still get their rows.
            std::fprintf(stderr, "effect-sheet: %s draws nothing\n", sample.name.c_str());
            continue;
        }
        rows.push_back({sample.name, std::move(*sheet)});
    }

    // Each cell shows the sheet with a margin of two art pixels and the ground line below it.
    constexpr int margin = 2;
    const auto tints = samples::tintSamples();
    int tintWidth = 0;
    int tintHeight = 0;
    for (const auto& tint : tints) {
        // Tints stand side by side, so widths add up while the tallest sets the row's height. A
        // sprite 12 pixels wide at magnification 4 takes (12 + 4) * 4 = 64.
        tintWidth += (tint.pixels.width + 2 * margin) * zoom;
        tintHeight = std::max(tintHeight, (tint.pixels.height + 2 * margin) * zoom);
    }
    int width = tintWidth;
    int height = tintHeight;
    for (const Row& row : rows) {
        const int cell = (row.sheet.width + 2 * margin) * zoom;
        width = std::max(width, cell * static_cast<int>(row.sheet.images.size()));
        // The sheet's bottom is the height of its lowest row above the ground, so that space is
        // counted as well; the extra 1 is a row for the ground line. This must equal cellHeight in
        // the drawing loop below.
        height += (row.sheet.height + row.sheet.bottom + 2 * margin + 1) * zoom;
    }
    // Keeps the canvas at least one pixel each way, even if there are no tints and no effects.
    Canvas canvas(std::max(width, 1), std::max(height, 1));
    canvas.fill(0, 0, canvas.width, canvas.height, 12, 10, 20);

    // First row: the sprite tints, each on its own cell.
    int left = 0;
    for (const auto& tint : tints) {
        const int cellWidth = (tint.pixels.width + 2 * margin) * zoom;
        canvas.fill(left, 0, cellWidth, tintHeight, 28, 28, 42);
        const raster::ImageRef image = tint.pixels.image();
        // The image is tested in the loop condition, so a tint without one leaves just its
        // background cell.
        for (int y = 0; image && y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                canvas.over(left + (margin + x) * zoom, (margin + y) * zoom, zoom, image->pixel(x, y));
            }
        }
        std::printf("%-11s %3d x %3d px\n", tint.name.c_str(), tint.pixels.width, tint.pixels.height);
        left += cellWidth;
    }

    int top = tintHeight;
    for (const Row& row : rows) {
        const PixelSheet& sheet = row.sheet;
        const int cellWidth = (sheet.width + 2 * margin) * zoom;
        const int cellHeight = (sheet.height + sheet.bottom + 2 * margin + 1) * zoom;
        // The top edge of the art row at height 0. With magnification 4, height 10 and bottom 2,
        // the cell is (10 + 2 + 4 + 1) * 4 = 68 high and groundY is top + 68 - 12 = top + 56.
        const int groundY = top + cellHeight - (margin + 1) * zoom;
        for (std::size_t i = 0; i < sheet.images.size(); ++i) {
            const int left = static_cast<int>(i) * cellWidth;
            // Alternating shades show where one step ends and the next begins.
            const std::uint8_t shade = i % 2 == 0 ? 28 : 36;
            canvas.fill(left, top, cellWidth, cellHeight, shade, shade, static_cast<std::uint8_t>(shade + 14));
            // The line starts just under the row at height 0, so art standing on the ground does
            // not cover it. The max keeps it visible at magnification 1, where zoom / 2 is 0.
            canvas.fill(left, groundY + zoom, cellWidth, std::max(zoom / 2, 1), 70, 60, 50);
            const auto& image = *sheet.images[i];
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const raster::Pixel px = image.pixel(x, y);
                    if (px.a == 0) {
                        continue;
                    }
                    // Image row 0 is the sheet's top row: up = bottom + height - 1.
                    const int up = sheet.bottom + (sheet.height - 1 - y);
                    // Heights count upwards and canvas rows downwards, hence the subtraction. In
                    // the example above, image row 0 has up = 2 + 9 = 11 and lands at top + 56 -
                    // 44 = top + 12.
                    canvas.over(left + (margin + x) * zoom, groundY - up * zoom, zoom, px);
                }
            }
        }
        std::printf("%-11s %2zu steps, %3d x %3d art px at (%d, %d)\n", row.name.c_str(), sheet.images.size(),
                    sheet.width, sheet.height, sheet.left, sheet.bottom);
        top += cellHeight;
    }

    std::vector<std::uint8_t> rgba;
    rgba.reserve(canvas.rgb.size() / 3 * 4);
    for (std::size_t i = 0; i < canvas.rgb.size(); i += 3) {
        // Expands RGB to RGBA. The loop's step of 3 relies on the buffer holding whole pixels.
        rgba.insert(rgba.end(), {canvas.rgb[i], canvas.rgb[i + 1], canvas.rgb[i + 2], 255});
    }
    const raster::ImageRef image = raster::Image::make(canvas.width, canvas.height, std::move(rgba));
    const std::string png = image ? raster::encodePng(*image) : std::string();
    // One test covers both failures, since a missing image also leaves the string empty.
    if (png.empty()) {
        std::fprintf(stderr, "effect-sheet: cannot encode the sheet\n");
        return 1;
    }
    if (const std::error_code error = writeFileAtomically(argv[1], png)) {
        std::fprintf(stderr, "effect-sheet: cannot write %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    return 0;
}
