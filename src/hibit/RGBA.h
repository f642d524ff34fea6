#pragma once

// The 8-bit colour of the pixel art: straight (not premultiplied) sRGB with
// alpha, written "#rrggbb" in art files, palettes and the program's tables.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kestrovan {

struct RGBA {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr RGBA() = default;
    constexpr RGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}

    // "#" and exactly six hexadecimal digits (either case) give an opaque
    // colour; any other text gives nothing.
    static std::optional<RGBA> parse(std::string_view text);

    // A colour literal of the program. A bad literal is a programming error:
    // the program stops with "bad color " and the text.
    static RGBA hex(std::string_view text);

    friend constexpr bool operator==(const RGBA&, const RGBA&) = default;
};

// A double channel value in 0...1 as a byte: times 255, halves rounded away
// from zero, clamped to 0...255.
std::uint8_t unitToByte(double value);

// A double in byte units as a byte: halves rounded away from zero, clamped to
// 0...255.
std::uint8_t roundToByte(double value);

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::RGBA> {
    std::size_t operator()(const kestrovan::RGBA& c) const noexcept {
        std::size_t h = 0;
        for (const std::uint8_t channel : {c.r, c.g, c.b, c.a}) {
            h = h * 31 + channel;
        }
        return h;
    }
};
