/*
 * Converts colour text to bytes, with one strict parser behind both the optional and the fatal
 * form, and rounds doubles to channel bytes.
 */
#include "hibit/RGBA.h"

#include "base/Fatal.h"
#include "base/HexDigit.h"

#include <cmath>
#include <string>

namespace kestrovan {

std::optional<RGBA> RGBA::parse(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        v = v * 16 + static_cast<std::uint32_t>(digit);
    }
    // For "#ff8fb6" the shifts give 255, 143 and 182.
    return RGBA(static_cast<std::uint8_t>((v >> 16) & 255), static_cast<std::uint8_t>((v >> 8) & 255),
                static_cast<std::uint8_t>(v & 255), 255);
}

RGBA RGBA::hex(std::string_view text) {
    if (const auto colour = parse(text)) {
        return *colour;
    }
    fatal("bad color " + std::string(text));
}

std::uint8_t roundToByte(double value) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(value > 0)) {
        return 0;
    }
    const double rounded = std::round(value);
    // The limit is tested before the cast, since casting an out-of-range double is undefined.
    return rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded);
}

std::uint8_t unitToByte(double value) {
    return roundToByte(value * 255);
}

}  // namespace kestrovan
