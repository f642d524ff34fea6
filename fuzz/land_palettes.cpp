// Arbitrary bytes as backdrops.json against the shipped sky palettes: refused
// or read whole, and the palettes read can be asked for every declared slot
// and blended.
#include "backdrop/LandPalettes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const auto& sky = SkyPalettes::bundled();
    if (!sky) {
        std::abort();
    }
    const auto palettes = LandPalettes::read(std::string_view(reinterpret_cast<const char*>(data), size), *sky);
    if (!palettes) {
        return 0;
    }
    for (const auto& declared : LandPalettes::declared) {
        for (SkyKey key : allSkyKeys) {
            const LandPalette palette = palettes->palette(declared.land, key);
            if (palette.colors(declared.slot).size() != declared.colors) {
                std::abort();
            }
            const double alpha = palette.alpha(declared.slot);
            if (!(alpha >= 0 && alpha <= 1)) {
                std::abort();
            }
        }
        (void)palettes->blend(declared.land, SkyWeights::at(6, -90));
        (void)palettes->blend(declared.land, SkyWeights::at(29, 0));
    }
    return 0;
}
