// scenery-sheet: a contact sheet of the scenery, for review by eye.
//
//   scenery-sheet [--scale N] [--lat D --lon D] [--day YYYY-MM-DD] -o sheet.png
//
// The first five rows are the lands (ruins, forest, mountain, beach, dungeon),
// one column per sky key (night, dawn, dusk, morning, afternoon, noon): the
// key's sky, far layer and ground strip as the stage stacks them, with the
// first frame of every motion track laid over the far layer. The last two rows
// are a day of sky over the forest at one place, every two hours from 00:00
// UTC: the mixed sky with the sun and moon on their arc.

#include "backdrop/Backdrop.h"
#include "backdrop/LandPalettes.h"
#include "backdrop/SkyBakes.h"
#include "base/AtomicFile.h"
#include "core/IsoDate.h"
#include "raster/Png.h"
#include "sky/SkyArc.h"
#include "sky/SkyMoment.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;

// The size of a stage cell in art pixels. The call to SkyArc::image in main passes 220 as a
// literal, so changing the width here alone leaves the two unequal.
constexpr int cellW = 220;
constexpr int cellH = 39;
constexpr int gap = 3;

// Holds colour as doubles, so that stacking many translucent layers does not round at each one;
// image() converts to bytes once at the end.
struct Sheet {
    int width;
    int height;
    std::vector<double> px;  // premultiplied, 0...1

    // Starts as opaque dark grey, which stays visible in the gaps between the cells.
    Sheet(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 4, 0.0) {
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = 0.12;
            px[i + 1] = 0.12;
            px[i + 2] = 0.14;
            px[i + 3] = 1;
        }
    }

    // Lays the image over the sheet with its top-left corner at (ox, oy),
    // drawing only inside the stage cell whose top-left corner is (cx, cy).
    void over(const raster::Image* image, int ox, int oy, int cx, int cy, double opacity = 1) {
        // Lets callers pass a layer that may be absent, such as the sky objects in the land rows.
        if (!image) {
            return;
        }
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const int sx = ox + x;
                const int sy = oy + y;
                // Clips to the cell as well as to the sheet, so a layer that is wider than the
                // stage or moved sideways cannot spill into a neighbour.
                if (sx < cx || sy < cy || sx >= std::min(width, cx + cellW) || sy >= std::min(height, cy + cellH)) {
                    continue;
                }
                const auto p = image->pixel(x, y);
                double* d = px.data() + (static_cast<std::size_t>(sy) * width + sx) * 4;
                // The opacity scales alpha and colour alike, as premultiplied colour requires. An
                // opaque channel of 255 at opacity 0.5 over 0.12 gives 0.5 + 0.12 * 0.5 = 0.56.
                const double a = opacity * p.a / 255.0;
                d[0] = opacity * p.r / 255.0 + d[0] * (1 - a);
                d[1] = opacity * p.g / 255.0 + d[1] * (1 - a);
                d[2] = opacity * p.b / 255.0 + d[2] * (1 - a);
                d[3] = a + d[3] * (1 - a);
            }
        }
    }

    // Returns an enlarged byte copy and leaves the sheet as it is. The scale must be at least 1,
    // because it is used as a divisor.
    raster::ImageRef image(int scale) const {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * scale * height * scale * 4);
        for (int y = 0; y < height * scale; ++y) {
            for (int x = 0; x < width * scale; ++x) {
                const double* s = px.data() + (static_cast<std::size_t>(y / scale) * width + x / scale) * 4;
                for (int c = 0; c < 4; ++c) {
                    // The clamp catches sums that drift just outside 0 to 1, and adding 0.5 rounds
                    // to nearest: 0.12 becomes 31.1, stored as 31.
                    bytes[(static_cast<std::size_t>(y) * width * scale + x) * 4 + c] =
                        static_cast<std::uint8_t>(std::clamp(s[c], 0.0, 1.0) * 255 + 0.5);
                }
            }
        }
        return raster::Image::make(width * scale, height * scale, std::move(bytes));
    }
};

// Stacks one cell from back to front: sky, sun and moon, far layer, motion tracks, ground. The
// order matters, since the far layer has to hide the objects behind it and the ground strip covers
// the lower end of the tracks.
void stage(Sheet& sheet, int ox, int oy, const raster::ImageRef& sky, const raster::Image* objects, int objectsTop,
           const raster::ImageRef& far, const raster::ImageRef& ground, const std::vector<MotionTrack>& tracks,
           const LandPalette* palette) {
    sheet.over(sky.get(), ox, oy, ox, oy);
    sheet.over(objects, ox, oy + objectsTop, ox, oy);
    sheet.over(far.get(), ox, oy, ox, oy);
    for (const MotionTrack& track : tracks) {
        double opacity = 1;
        // Opacity stays 1 without a palette, without a slot, or when the palette lacks that slot;
        // the contains test guards the lookup.
        if (palette && track.alphaSlot && palette->extra.contains(*track.alphaSlot)) {
            opacity = palette->alpha(*track.alphaSlot);
        }
        if (const auto* contents = std::get_if<MotionTrack::Contents>(&track.kind)) {
            // The brightest frame shows best where a track lies.
            const raster::Image* best = nullptr;
            // Starts below 0 so that even a fully transparent frame, with sum 0, can be chosen. On
            // a tie the earlier frame stays, and with no frames best remains null and nothing is
            // drawn.
            int bestAlpha = -1;
            for (const auto& frame : contents->frames) {
                int sum = 0;
                // Sums the alpha bytes only, which sit at offsets 3, 7, 11 and so on.
                for (std::size_t i = 3; i < frame->bytes().size(); i += 4) {
                    sum += frame->bytes()[i];
                }
                if (sum > bestAlpha) {
                    bestAlpha = sum;
                    best = frame.get();
                }
            }
            sheet.over(best, ox + track.rect.x, oy + track.rect.y, ox, oy, opacity);
        } else if (const auto* position = std::get_if<MotionTrack::Position>(&track.kind)) {
            // A moving image is shown at one fixed spot, 40 art pixels right of its track's left
            // edge.
            sheet.over(position->image.get(), ox + track.rect.x + 40, oy + track.rect.y, ox, oy, opacity);
        }
    }
    // The strip begins at row 39 - 6 = 33, so at most its first six rows show and the rest is
    // clipped.
    sheet.over(ground.get(), ox, oy + cellH - 6, ox, oy);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int scale = 3;
    double lat = 48.2;
    double lon = 16.4;
    std::string day = "2026-06-21";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue) {
            out = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            // The clamp turns a value that atoi reads as 0 into 1, which keeps image() from
            // dividing by zero.
            scale = std::clamp(std::atoi(argv[++i]), 1, 8);
        } else if (arg == "--lat" && hasValue) {
            lat = std::atof(argv[++i]);
        } else if (arg == "--lon" && hasValue) {
            lon = std::atof(argv[++i]);
        } else if (arg == "--day" && hasValue) {
            day = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: scenery-sheet [--scale N] [--lat D --lon D] [--day YYYY-MM-DD] -o sheet.png\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "scenery-sheet: no output file (-o)\n");
        return 2;
    }
    const auto& sky = SkyPalettes::bundled();
    const auto& lands = LandPalettes::bundled();
    if (!sky || !lands) {
        std::fprintf(stderr, "scenery-sheet: the bundled sky.json or backdrops.json is missing or refused\n");
        return 1;
    }
    const auto date = parseIsoDate(day + "T00:00:00Z");
    if (!date) {
        std::fprintf(stderr, "scenery-sheet: bad day %s\n", day.c_str());
        return 2;
    }
    // The count is taken as seconds: the hourly loop adds multiples of 3600.0 to it.
    const double midnight = static_cast<double>(date->time_since_epoch().count());

    const int columns = 6;
    // Five rows for the lands and two for the twelve moments of the day, six to a row.
    const int rows = 5 + 2;
    // One gap before the first cell and one after each: 6 * 223 + 3 = 1341 by 7 * 42 + 3 = 297 art
    // pixels.
    Sheet sheet(columns * (cellW + gap) + gap, rows * (cellH + gap) + gap);
    const Land landRows[] = {Land::ruins, Land::forest, Land::mountain, Land::beach, Land::dungeon};
    for (int r = 0; r < 5; ++r) {
        const Land land = landRows[r];
        // One bake per land holds the images for all sky keys, so it is made once, outside the
        // column loop.
        const auto bakes = SkyBakes::bake(*lands, land);
        if (!bakes) {
            std::fprintf(stderr, "scenery-sheet: land %d did not bake\n", r);
            return 1;
        }
        const Backdrop& backdrop = Backdrops::forLand(land);
        for (int c = 0; c < columns; ++c) {
            const SkyKey key = allSkyKeys[static_cast<std::size_t>(c)];
            const auto& images = bakes->images(key);
            const LandPalette palette = lands->palette(land, key);
            stage(sheet, gap + c * (cellW + gap), gap + r * (cellH + gap), images.sky, nullptr, 0, images.far,
                  images.ground, backdrop.tracks(palette), &palette);
        }
    }
    // The same bake has already succeeded in the land loop, which returns 1 otherwise. It serves
    // all twelve moments; only the mixing weights and the sky objects change between them.
    const auto forest = SkyBakes::bake(*lands, Land::forest);
    for (int h = 0; h < 12; ++h) {
        const double instant = midnight + h * 2 * 3600.0;
        const SkyMoment moment = SkyMoment::at(instant, {lat, lon}, *sky);
        const auto mixed = SkyMixer::images(*forest, moment.weights);
        const auto objects = SkyArc::image(moment, 220, forest->mask(), 20, forest->arc());
        // Continues below the land rows: h = 7, which is 14:00, falls in row 5 + 7 / 6 = 6 and
        // column 7 % 6 = 1.
        const int r = 5 + h / columns;
        const int c = h % columns;
        // Passes no tracks and no palette, so these cells show only the mixed layers with the sun
        // and moon.
        stage(sheet, gap + c * (cellW + gap), gap + r * (cellH + gap), mixed.sky, objects.image.get(), objects.top,
              mixed.far, mixed.ground, {}, nullptr);
        std::printf("%02d:00 UTC  elevation %6.2f  sun %.2f  moon %.2f\n", h * 2, moment.sun.elevation,
                    objects.sunOpacity, objects.moonOpacity);
    }
    const auto image = sheet.image(scale);
    const std::string png = image ? raster::encodePng(*image) : std::string();
    // An empty string stops the test before the write, so a failed encoding does not touch the
    // output file.
    if (png.empty() || writeFileAtomically(out, png)) {
        std::fprintf(stderr, "scenery-sheet: could not write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
