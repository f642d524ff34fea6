/*
 * Turns small text grids into pixel images. Each icon is built once, on first use, from rows of
 * characters and a map from character to colour, and is then handed out by reference. Drawing
 * looks up each character in that map and fills one square block per hit; nothing drawn is kept,
 * so each call paints again.
 */
#include "hibit/EffectArt.h"

#include <algorithm>
#include <cstddef>

namespace kestrovan {

namespace {

EffectArt::Icon icon(std::vector<std::string> rows, std::initializer_list<std::pair<char, const char*>> colours) {
    EffectArt::Icon made;
    made.rows = std::move(rows);
    for (const auto& [key, hex] : colours) {
        // A character listed twice keeps its first colour, as emplace does not overwrite.
        made.colors.emplace(key, RGBA::hex(hex));
    }
    return made;
}

}  // namespace

const EffectArt::Icon& EffectArt::skull() {
    // E has a colour entry, so its cells are painted black, while '.' has none and stays
    // transparent.
    static const Icon art =
        icon({".PPPPP.", "PPPPPPP", "PEPPPEP", "PPPEPPP", ".PPPPP.", ".P.P.P."}, {{'P', "#ff3b75"}, {'E', "#000000"}});
    return art;
}

const EffectArt::Icon& EffectArt::star() {
    static const Icon art = icon({"...Y...", "...Y...", ".YYWYY.", "YYWWWYY", ".YYWYY.", "..Y.Y..", ".Y...Y."},
                                 {{'W', "#ffffff"}, {'Y', "#ffd84d"}});
    return art;
}

const EffectArt::Icon& EffectArt::spark() {
    static const Icon art = icon({"..W..", "..W..", "WWYWW", "..W..", "..W.."}, {{'W', "#ffffff"}, {'Y', "#ffd84d"}});
    return art;
}

const EffectArt::Icon& EffectArt::coin() {
    static const Icon art = icon({".YY.", "YKKY", "YKKY", ".YY."}, {{'Y', "#cf8629"}, {'K', "#ffe17d"}});
    return art;
}

const EffectArt::Icon& EffectArt::rune() {
    static const Icon art = icon({"..Y..", ".YWY.", "YW.WY", ".YWY.", "..Y.."}, {{'Y', "#ffd84d"}, {'W', "#fff6b0"}});
    return art;
}

const EffectArt::Icon& EffectArt::plus() {
    static const Icon art = icon({".G.", "GGG", ".G."}, {{'G', "#7dff9a"}});
    return art;
}

const EffectArt::Icon& EffectArt::question() {
    static const Icon art = icon({".WWWW.", "WWSSWW", "SS..WW", "...WWS", "..WWS.", "..SS..", "..WW..", "..SS.."},
                                 {{'W', "#eef0ff"}, {'S', "#5f5f9a"}});
    return art;
}

PixelBuffer EffectArt::buffer(const Icon& icon, int cell) {
    // Negative cells become 0 before the casts to size_t below, which would turn them into huge
    // values; at 0 the block loops paint nothing.
    cell = std::clamp(cell, 0, maxCell);
    std::size_t columns = icon.rows.empty() ? 1 : 0;
    for (const std::string& row : icon.rows) {
        columns = std::max(columns, row.size());
    }
    // The floor of 1 covers cell 0 and icons without rows; the ceiling is 2^20 pixels. The skull,
    // 7 by 6 characters, at cell 3 gives 21 by 18.
    const auto side = [cell](std::size_t count) {
        return static_cast<int>(std::clamp<std::size_t>(count * static_cast<std::size_t>(cell), 1, 1u << 20));
    };
    PixelBuffer out(side(columns), side(icon.rows.size()));
    for (std::size_t r = 0; r < icon.rows.size(); ++r) {
        const std::string& row = icon.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const auto colour = icon.colors.find(row[c]);
            if (colour == icon.colors.end()) {
                continue;
            }
            const std::size_t left = c * static_cast<std::size_t>(cell);
            const std::size_t top = r * static_cast<std::size_t>(cell);
            // The checks against the buffer's size matter once a side has hit the ceiling: blocks
            // beyond it are cut off instead of written outside.
            for (std::size_t y = top;
                 y < top + static_cast<std::size_t>(cell) && y < static_cast<std::size_t>(out.height); ++y) {
                for (std::size_t x = left;
                     x < left + static_cast<std::size_t>(cell) && x < static_cast<std::size_t>(out.width); ++x) {
                    out.set(static_cast<int>(x), static_cast<int>(y), colour->second);
                }
            }
        }
    }
    return out;
}

raster::ImageRef EffectArt::image(const Icon& icon, int cell) {
    return buffer(icon, cell).image();
}

}  // namespace kestrovan
