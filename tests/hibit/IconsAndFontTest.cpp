/*
 * Checks two small drawing helpers that turn characters into pixel buffers. Icons are rows of
 * characters with a colour table, each character drawn as a square block. Text goes through a
 * layout first, a set of dots with a width and height, and is then painted with an optional
 * outline. Both give a tiny blank buffer for empty input.
 */
#include "hibit/EffectArt.h"
#include "hibit/NumberFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrovan {
namespace {

using Font = NumberFont;
using Dots = std::set<NumberFont::Pixel>;

TEST(EffectIcons, DrawsEachCharacterAsABlock) {
    const PixelBuffer skull = EffectArt::buffer(EffectArt::skull(), 1);
    EXPECT_EQ(skull.width, 7);
    EXPECT_EQ(skull.height, 6);
    EXPECT_EQ(skull.at(1, 2), RGBA(0, 0, 0, 255));
    EXPECT_EQ(skull.at(0, 0), RGBA());
    EXPECT_EQ(skull.at(1, 0), RGBA(0xff, 0x3b, 0x75, 255));

    const PixelBuffer plus = EffectArt::buffer(EffectArt::plus(), 2);
    EXPECT_EQ(plus.width, 6);
    EXPECT_EQ(plus.height, 6);
    // At scale 2 each character covers 2 x 2 pixels, so the empty first cell fills x 0 to 1 and
    // the coloured second one x 2 to 3.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        EXPECT_EQ(plus.at(x, y), RGBA());
        EXPECT_EQ(plus.at(x + 2, y), RGBA(125, 255, 154, 255));
    }

    const PixelBuffer question = EffectArt::buffer(EffectArt::question(), 2);
    EXPECT_EQ(question.width, 12);
    EXPECT_EQ(question.height, 16);
    EXPECT_TRUE(EffectArt::image(EffectArt::star(), 1));

    // Every icon is fully coloured where its rows say so.
    for (const EffectArt::Icon* icon :
         {&EffectArt::skull(), &EffectArt::star(), &EffectArt::spark(), &EffectArt::coin(), &EffectArt::rune(),
          &EffectArt::plus(), &EffectArt::question()}) {
        const PixelBuffer drawn = EffectArt::buffer(*icon, 1);
        for (int y = 0; y < drawn.height; ++y) {
            for (int x = 0; x < drawn.width; ++x) {
                const char c = icon->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // The lookup throws if a row uses a character that has no colour, so a gap in a
                // built-in icon's table fails here.
                EXPECT_EQ(drawn.at(x, y), c == '.' ? RGBA() : icon->colors.at(c));
            }
        }
    }
}

TEST(EffectIcons, ShortRowsEmptyIconsAndEmptyCells) {
    const EffectArt::Icon ragged{{"ABA", "A"}, {{'A', RGBA(1, 2, 3, 255)}}};
    const PixelBuffer drawn = EffectArt::buffer(ragged, 1);
    EXPECT_EQ(drawn.width, 3);
    EXPECT_EQ(drawn.height, 2);
    EXPECT_EQ(drawn.at(1, 0), RGBA());  // no colour for B
    EXPECT_EQ(drawn.at(0, 1), RGBA(1, 2, 3, 255));
    // The second row is shorter, so its missing cells are drawn empty and are not read past the
    // end of the string.
    EXPECT_EQ(drawn.at(1, 1), RGBA());
    EXPECT_EQ(drawn.at(2, 1), RGBA());

    // Nothing to draw, or a scale of 0, gives one blank pixel. A buffer without any pixels could
    // not be turned into an image.
    EXPECT_EQ(EffectArt::buffer(EffectArt::Icon{}, 1), PixelBuffer(1, 1));
    EXPECT_EQ(EffectArt::buffer(EffectArt::skull(), 0), PixelBuffer(1, 1));
}

TEST(NumberFont, LaysOutGlyphsWithoutTrailingSpace) {
    const Font::Layout one = Font::layout("1", Font::Size::small);
    EXPECT_EQ(one.width, 3);
    EXPECT_EQ(one.height, 5);
    EXPECT_EQ(one.pixels, (Dots{{1, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}, {0, 4}, {1, 4}, {2, 4}}));

    // Two glyphs of 3 with a gap of 1 make 7, with no gap after the last. The large size doubles
    // every dot, hence 14 x 10 below.
    EXPECT_EQ(Font::layout("12", Font::Size::small).width, 7);
    const Font::Layout large = Font::layout("12", Font::Size::large);
    EXPECT_EQ(large.width, 14);
    EXPECT_EQ(large.height, 10);

    // The dash is the middle row of the small glyph, y = 2, three dots wide. Doubled, it covers x
    // 0 to 5 and y 4 to 5.
    Dots dash;
    for (int x = 0; x < 6; ++x) {
        dash.insert({x, 4});
        dash.insert({x, 5});
    }
    EXPECT_EQ(Font::layout("-", Font::Size::large).pixels, dash);

    // A character without a glyph keeps its place; so does one outside ASCII.
    for (const std::string text : {"1?1",
                                   "1\xc3\xa9"
                                   "1",
                                   "1\xff"
                                   "1"}) {
        // Three places and two gaps: 3 + 1 + 3 + 1 + 3 = 11. The two-byte character takes one
        // place, not two, and so does the stray byte.
        const Font::Layout spaced = Font::layout(text, Font::Size::small);
        EXPECT_EQ(spaced.width, 11);
        for (const Font::Pixel& p : spaced.pixels) {
            EXPECT_TRUE(p.x <= 2 || p.x >= 8) << p.x;
        }
        // Only the two ones draw anything, with eight dots each.
        EXPECT_EQ(spaced.pixels.size(), 16u);
    }

    EXPECT_EQ(Font::layout("", Font::Size::large), Font::Layout{});
    // The letter O shares its shape with the digit, while upper and lower case are kept apart in
    // the next check.
    EXPECT_EQ(Font::layout("O", Font::Size::small), Font::layout("0", Font::Size::small));
    EXPECT_NE(Font::layout("z", Font::Size::small), Font::layout("Z", Font::Size::small));
    EXPECT_EQ(Font::glyphs().size(), 31u);
}

TEST(NumberFont, OutlineRingsEveryDotAndMarksBelowRight) {
    const RGBA c(255, 255, 255, 255);
    const RGBA o(10, 20, 30, 255);
    const PixelBuffer drawn = Font::buffer("1", Font::Size::small, c, o);
    EXPECT_EQ(drawn.width, 5);
    // Each dot marks its four direct neighbours and the one diagonally below right. That is why
    // the bottom right corner is filled, while the other corners of the base stay empty.
    EXPECT_EQ(drawn.height, 7);
    // The digit one padded by 1: . = empty, c = colour, o = outline.
    const char* expected[] = {
        "..o..", ".oco.", "occo.", ".oco.", ".oco.", "occco", ".oooo",
    };
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            const char want = expected[y][x];
            // A dot's own colour wins where the outline of a neighbouring dot falls on it.
            EXPECT_EQ(drawn.at(x, y), want == 'c' ? c : want == 'o' ? o : RGBA()) << x << "," << y;
        }
    }

    // Without an outline, an empty text still gets one pixel. With one, the padding alone gives 0
    // + 2 on each axis.
    EXPECT_EQ(Font::buffer("", Font::Size::small, c), PixelBuffer(1, 1));
    EXPECT_EQ(Font::buffer("", Font::Size::small, c, o), PixelBuffer(2, 2));
    const PixelBuffer plain = Font::buffer("12", Font::Size::large, c);
    EXPECT_EQ(plain.width, 14);
    // No outline means no padding, so the top dot of the digit, at x = 1, starts at x = 2 when
    // doubled.
    EXPECT_EQ(plain.at(2, 0), c);
    EXPECT_EQ(plain.at(0, 0), RGBA());
    EXPECT_TRUE(Font::image("LVL UP!", Font::Size::large, c, o));
}

}  // namespace
}  // namespace kestrovan
