#pragma once

// The seven tiny icons written into the program (skull, star, spark, coin,
// rune, plus sign, question mark), drawn as blocks of cell x cell pixels with
// no outline, shading or glow.

#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "raster/Image.h"

#include <map>
#include <string>
#include <vector>

namespace kestrovan {

struct EffectArt {
    EffectArt() = delete;

    struct Icon {
        // Top row first; a character without a colour is transparent.
        std::vector<std::string> rows;
        std::map<char, RGBA> colors;

        friend bool operator==(const Icon&, const Icon&) = default;
    };

    static const Icon& skull();
    static const Icon& star();
    static const Icon& spark();
    static const Icon& coin();
    static const Icon& rune();
    static const Icon& plus();
    static const Icon& question();

    // The largest cell drawn; larger cells draw at this size.
    static constexpr int maxCell = 256;

    // The icon with every character a cell x cell block: (cell x widest row)
    // by (cell x rows) pixels, each side at least 1. A cell of 0 or less gives
    // a 1 x 1 transparent buffer.
    static PixelBuffer buffer(const Icon& icon, int cell);
    static raster::ImageRef image(const Icon& icon, int cell);
};

}  // namespace kestrovan
