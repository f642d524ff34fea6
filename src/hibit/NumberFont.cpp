#include "hibit/NumberFont.h"

#include "base/Utf8.h"

#include <algorithm>

namespace kestrovan {

const std::map<char32_t, NumberFont::Glyph>& NumberFont::glyphs() {
    static const std::map<char32_t, Glyph> table{
        {U'0', {"111", "101", "101", "101", "111"}}, {U'1', {"010", "110", "010", "010", "111"}},
        {U'2', {"111", "001", "111", "100", "111"}}, {U'3', {"111", "001", "111", "001", "111"}},
        {U'4', {"101", "101", "111", "001", "001"}}, {U'5', {"111", "100", "111", "001", "111"}},
        {U'6', {"111", "100", "111", "101", "111"}}, {U'7', {"111", "001", "001", "001", "001"}},
        {U'8', {"111", "101", "111", "101", "111"}}, {U'9', {"111", "101", "111", "001", "111"}},
        {U'+', {"000", "010", "111", "010", "000"}}, {U'-', {"000", "000", "111", "000", "000"}},
        {U'!', {"010", "010", "010", "000", "010"}}, {U'B', {"110", "101", "110", "101", "110"}},
        {U'O', {"111", "101", "101", "101", "111"}}, {U'S', {"111", "100", "111", "001", "111"}},
        {U'Z', {"111", "001", "010", "100", "111"}}, {U'z', {"000", "111", "010", "100", "111"}},
        {U'x', {"000", "101", "010", "101", "000"}}, {U' ', {"000", "000", "000", "000", "000"}},
        {U'L', {"100", "100", "100", "100", "111"}}, {U'V', {"101", "101", "101", "010", "010"}},
        {U'U', {"101", "101", "101", "101", "111"}}, {U'P', {"111", "101", "111", "100", "100"}},
        {U'M', {"101", "111", "111", "101", "101"}}, {U'I', {"111", "010", "010", "010", "111"}},
        {U'C', {"111", "100", "100", "100", "111"}}, {U'K', {"101", "101", "110", "101", "101"}},
        {U'E', {"111", "100", "110", "100", "111"}}, {U'A', {"010", "101", "111", "101", "101"}},
        {U'N', {"110", "101", "101", "101", "101"}},
    };
    return table;
}

NumberFont::Layout NumberFont::layout(std::string_view text, Size size) {
    const int s = size == Size::large ? 2 : 1;
    std::vector<char32_t> characters;
    while (!text.empty() && characters.size() < maxCharacters) {
        char32_t code = 0;
        std::size_t length = decodeUtf8(text, code);
        if (length == 0) {
            length = 1;  // a byte that is not UTF-8: one character without a glyph
            code = 0xFFFD;
        }
        characters.push_back(code);
        text.remove_prefix(length);
    }
    Layout out;
    if (characters.empty()) {
        return out;
    }
    const int n = static_cast<int>(characters.size());
    out.width = n * 4 * s - s;
    out.height = 5 * s;
    const Glyph& blank = glyphs().at(U' ');
    for (int g = 0; g < n; ++g) {
        const auto found = glyphs().find(characters[static_cast<std::size_t>(g)]);
        const Glyph& glyph = found == glyphs().end() ? blank : found->second;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (glyph[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '1') {
                    continue;
                }
                for (int i = 0; i < s; ++i) {
                    for (int j = 0; j < s; ++j) {
                        out.pixels.insert({g * 4 * s + c * s + j, r * s + i});
                    }
                }
            }
        }
    }
    return out;
}

PixelBuffer NumberFont::buffer(std::string_view text, Size size, RGBA color, std::optional<RGBA> outline) {
    const Layout laid = layout(text, size);
    const int p = outline ? 1 : 0;
    PixelBuffer out(std::max(laid.width + 2 * p, 1), std::max(laid.height + 2 * p, 1));
    if (outline) {
        for (const Pixel& dot : laid.pixels) {
            for (const auto& [dx, dy] : outlineOffsets) {
                out.set(dot.x + p + dx, dot.y + p + dy, *outline);
            }
        }
    }
    for (const Pixel& dot : laid.pixels) {
        out.set(dot.x + p, dot.y + p, color);
    }
    return out;
}

raster::ImageRef NumberFont::image(std::string_view text, Size size, RGBA color, std::optional<RGBA> outline) {
    return buffer(text, size, color, outline).image();
}

}  // namespace kestrovan
