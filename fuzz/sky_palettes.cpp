// Arbitrary bytes as sky.json: refused or read whole, and every palette read
// keeps its list counts and reads back from its written form.
#include "sky/SkyPalette.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const auto palettes = SkyPalettes::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!palettes) {
        return 0;
    }
    if (palettes->keys.size() != 6) {
        std::abort();
    }
    for (const auto& [key, palette] : palettes->keys) {
        if (palette.sky.size() != 4 || palette.runes.size() != 2 || palette.motes.size() != 3 ||
            palette.ground.top.size() != 2 || palette.ground.mid.size() != 2 || palette.ground.grass.size() != 2) {
            std::abort();
        }
        if (!(SkyPalette::decode(palette.encode()) == palette)) {
            std::abort();
        }
    }
    (void)SkyTint::blend(SkyWeights::at(5, -30), *palettes);
    return 0;
}
