#pragma once

// The tiny bitmap font of battle numbers and words: 3 x 5 glyphs, small (one
// pixel a dot) or large (2 x 2 pixels a dot), in one colour with an optional
// one-pixel outline that also marks the pixel below and right of every dot.

#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "raster/Image.h"

#include <array>
#include <compare>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan {

struct NumberFont {
    NumberFont() = delete;

    enum class Size { small, large };

    struct Pixel {
        int x = 0;
        int y = 0;

        friend auto operator<=>(const Pixel&, const Pixel&) = default;
    };

    struct Layout {
        int width = 0;
        int height = 0;
        std::set<Pixel> pixels;  // the dots that are on

        friend bool operator==(const Layout&, const Layout&) = default;
    };

    // Five rows of three characters, top first; "1" is a dot that is on.
    using Glyph = std::array<std::string_view, 5>;
    static const std::map<char32_t, Glyph>& glyphs();

    // Left, right, above, below and below-right.
    static constexpr std::array<std::pair<int, int>, 5> outlineOffsets{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}}};

    // The longest text laid out, in characters; the rest is left off.
    static constexpr std::size_t maxCharacters = 4096;

    // The dots of the text, 4 x scale pixels a character, without trailing
    // space; a character without a glyph is blank but keeps its place.
    static Layout layout(std::string_view text, Size size);

    // The text in `color`, ringed by `outline` when one is given (then with a
    // margin of 1); at least 1 x 1 pixels.
    static PixelBuffer buffer(std::string_view text, Size size, RGBA color, std::optional<RGBA> outline = std::nullopt);
    static raster::ImageRef image(std::string_view text, Size size, RGBA color,
                                  std::optional<RGBA> outline = std::nullopt);
};

}  // namespace kestrovan
