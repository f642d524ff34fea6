#include "hibit/Ramp.h"

#include <cstdlib>

namespace kestrovan {

Ramp::Ramp(std::initializer_list<std::string_view> hexTexts) {
    if (hexTexts.size() != colors.size()) {
        std::abort();
    }
    std::size_t i = 0;
    for (const std::string_view text : hexTexts) {
        colors[i++] = RGBA::hex(text);
    }
}

const RGBA& Ramp::operator[](std::size_t index) const {
    if (index >= colors.size()) {
        std::abort();
    }
    return colors[index];
}

}  // namespace kestrovan
