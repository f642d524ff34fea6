#pragma once

// The beach: a sea of three bands, five soft clouds, a headland on the left
// with a small striped lighthouse, two leaning palms on the right and motes
// in the open sky; sand with rare grass and stones; the glittering sea with
// its foam line, and the lighthouse lamp blinking.

#include "backdrop/Backdrop.h"

#include <array>
#include <string_view>
#include <vector>

namespace kestrovan {

class BeachArt final : public Backdrop {
public:
    enum class Part { roof, housing, body, stripe };
    struct Row {
        int y = 0;
        int half = 0;
        Part part = Part::body;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct Cloud {
        int x, y, w;
    };
    struct Palm {
        int x, top, lean;
    };
    struct Pixel {
        int x = 0;
        int y = 0;
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };

    static constexpr std::array<Cloud, 5> clouds{
        {{74, 24, 26}, {84, 23, 14}, {138, 25, 30}, {148, 24, 16}, {196, 24, 22}}};
    static constexpr std::array<Palm, 2> palms{{{184, 15, 4}, {201, 18, -3}}};
    static constexpr std::array<std::string_view, 6> fronds{"...XXX..XX...", ".XX...XX..XX.", "X...XXXXX...X",
                                                            "...X..X..X...", "..X...X...X..", ".X....X....X."};
    static constexpr std::array<std::array<double, 2>, 9> headland{
        {{0, 20}, {8, 19}, {18, 19}, {30, 21}, {40, 24}, {48, 27}, {56, 29}, {62, 32}, {66, 36}}};
    static constexpr int lighthouseX = 52;

    BeachArt() : Backdrop(Land::beach, {5, 9, 1}) {}

    // The row where the headland starts in a column; 36 where there is none.
    static int headTop(int x);
    // The lighthouse, top row first.
    static std::vector<Row> lighthouseRows();
    // Both palms: the first one's trunk and fronds, then the second's.
    static const std::vector<Pixel>& palmPixels();

    raster::ImageRef far(const LandPalette& palette) const override;
    raster::ImageRef ground(const LandPalette& palette) const override;
    const SkyArt::Mask* mask() const override;
    std::vector<MotionTrack> tracks(const LandPalette& palette) const override;
};

}  // namespace kestrovan
