/*
 * Turns text into dots by looking up each decoded character in a fixed glyph table and walking the
 * glyph's cells. Both the set of lit pixels and the painted buffer come from the same decoding,
 * size and dot-walking helpers, so a dot lands in the same place in either, apart from the outline
 * margin. The image is made from the painted buffer.
 */
#include "hibit/NumberFont.h"

#include "base/Utf8.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kestrovan {

// The table is built once, and its views point at string literals, so references to it stay valid.
// Lower-case letters other than z and x have no entry and come out blank. O shares its dots with
// 0, and S with 5.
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

namespace {

// The characters of the text that are laid out; a byte that is not UTF-8 is
// one character without a glyph.
std::vector<char32_t> charactersOf(std::string_view text) {
    std::vector<char32_t> characters;
    while (!text.empty() && characters.size() < NumberFont::maxCharacters) {
        char32_t code = 0;
        std::size_t length = decodeUtf8(text, code);
        if (length == 0) {
            // Stepping one byte past a bad sequence lets decoding resume behind it; a step of 0
            // would repeat the same character up to the cap. The code stored here has no glyph, so
            // it keeps a blank cell.
            length = 1;
            code = 0xFFFD;
        }
        characters.push_back(code);
        text.remove_prefix(length);
    }
    return characters;
}

// Calls `on(x, y)` for every pixel of a dot that is on, `scale` pixels a dot.
template <typename On>
void eachDot(const std::vector<char32_t>& characters, int scale, On on) {
    // The lookup throws if the space entry is missing, so the table has to keep it even though its
    // dots are all off.
    const NumberFont::Glyph& blank = NumberFont::glyphs().at(U' ');
    for (std::size_t g = 0; g < characters.size(); ++g) {
        const auto found = NumberFont::glyphs().find(characters[g]);
        const NumberFont::Glyph& glyph = found == NumberFont::glyphs().end() ? blank : found->second;
        // A cell is three dots plus one of gap: at scale 2, the character at index 2 starts at x =
        // 2 * 4 * 2 = 16.
        const int left = static_cast<int>(g) * 4 * scale;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (glyph[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '1') {
                    continue;
                }
                for (int i = 0; i < scale; ++i) {
                    for (int j = 0; j < scale; ++j) {
                        on(left + c * scale + j, r * scale + i);
                    }
                }
            }
        }
    }
}

int scaleOf(NumberFont::Size size) {
    return size == NumberFont::Size::large ? 2 : 1;
}

// The width and height of `count` characters laid out `scale` pixels a dot:
// three dots a glyph and one between glyphs, five dots high; none for none.
std::pair<int, int> extentOf(std::size_t count, int scale) {
    const int n = static_cast<int>(count);
    // The last gap is taken off: three characters at scale 2 are 3 * 8 - 2 = 22 wide and 10 high.
    // Zero is handled apart because the formula would give a negative width.
    return n > 0 ? std::pair{n * 4 * scale - scale, 5 * scale} : std::pair{0, 0};
}

}  // namespace

NumberFont::Layout NumberFont::layout(std::string_view text, Size size) {
    const std::vector<char32_t> characters = charactersOf(text);
    Layout out;
    if (characters.empty()) {
        return out;
    }
    const int s = scaleOf(size);
    std::tie(out.width, out.height) = extentOf(characters.size(), s);
    eachDot(characters, s, [&](int x, int y) { out.pixels.insert({x, y}); });
    return out;
}

PixelBuffer NumberFont::buffer(std::string_view text, Size size, RGBA color, std::optional<RGBA> outline) {
    // The dots straight from the glyphs, as `layout` places them.
    const std::vector<char32_t> characters = charactersOf(text);
    const int s = scaleOf(size);
    const auto [width, height] = extentOf(characters.size(), s);
    const int p = outline ? 1 : 0;
    // Empty text without an outline would give a 0 x 0 buffer, from which no image can be made;
    // with an outline it is 2 x 2 and transparent.
    PixelBuffer out(std::max(width + 2 * p, 1), std::max(height + 2 * p, 1));
    // The whole ring goes down before the first coloured dot. In a single pass, the outline of a
    // later dot would overwrite neighbouring dots already painted.
    if (outline) {
        eachDot(characters, s, [&](int x, int y) {
            for (const auto& [dx, dy] : outlineOffsets) {
                out.set(x + p + dx, y + p + dy, *outline);
            }
        });
    }
    eachDot(characters, s, [&](int x, int y) { out.set(x + p, y + p, color); });
    return out;
}

raster::ImageRef NumberFont::image(std::string_view text, Size size, RGBA color, std::optional<RGBA> outline) {
    return buffer(text, size, color, outline).image();
}

}  // namespace kestrovan
