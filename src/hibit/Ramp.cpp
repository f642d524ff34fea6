/*
 * Fills a ramp from colour literals and checks each indexed access, stopping the program on a
 * mistake in either.
 */
#include "hibit/Ramp.h"

#include "base/Fatal.h"

#include <string>

namespace kestrovan {

Ramp::Ramp(std::initializer_list<std::string_view> hexTexts) {
    // This comes before the loop, which writes without a bounds check and would run past the
    // array.
    if (hexTexts.size() != colors.size()) {
        fatal("a ramp needs " + std::to_string(colors.size()) + " colours, not " + std::to_string(hexTexts.size()));
    }
    std::size_t i = 0;
    for (const std::string_view text : hexTexts) {
        colors[i++] = RGBA::hex(text);
    }
}

const RGBA& Ramp::operator[](std::size_t index) const {
    if (index >= colors.size()) {
        fatal("ramp index " + std::to_string(index) + " is past the ramp's " + std::to_string(colors.size()) +
              " colours");
    }
    return colors[index];
}

}  // namespace kestrovan
