#pragma once

// A colour ramp: six shades from the lightest (index 0) to the darkest
// (index 5). The baker shades with 0...4, fills flat frames with 2 and draws
// the outline beside a material with 4 (lit side) and 5 (shadow side).

#include "hibit/RGBA.h"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace kestrovan {

struct Ramp {
    std::array<RGBA, 6> colors{};

    Ramp() = default;
    explicit Ramp(const std::array<RGBA, 6>& shades) : colors(shades) {}
    // Six colour literals, lightest first; any other count or a bad literal
    // stops the program.
    Ramp(std::initializer_list<std::string_view> hexTexts);

    // The shade at `index`; an index outside 0...5 stops the program.
    const RGBA& operator[](std::size_t index) const;

    friend bool operator==(const Ramp&, const Ramp&) = default;
};

}  // namespace kestrovan

template <>
struct std::hash<kestrovan::Ramp> {
    std::size_t operator()(const kestrovan::Ramp& ramp) const noexcept {
        std::size_t h = 0;
        for (const kestrovan::RGBA& c : ramp.colors) {
            h = h * 1000003 + std::hash<kestrovan::RGBA>{}(c);
        }
        return h;
    }
};
