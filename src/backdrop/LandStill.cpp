/*
 * Draws one land with a single night palette into a shared, immutable bundle. A missing far or
 * ground image ends the bake with a null pointer before the tracks are made.
 */
#include "backdrop/LandStill.h"

#include "backdrop/Backdrop.h"

namespace kestrovan {

std::shared_ptr<const LandStill> LandStill::bake(const LandPalettes* palettes, Land land) {
    // The result stores this value, so its land reads ruins after a fallback.
    const Land drawn = palettes ? land : Land::ruins;
    const Backdrop& backdrop = Backdrops::forLand(drawn);
    LandPalette palette = palettes ? palettes->palette(land, SkyKey::night) : LandPalette{SkyPalette::night(), {}};
    auto far = backdrop.far(palette);
    if (!far) {
        return nullptr;
    }
    auto ground = backdrop.ground(palette);
    if (!ground) {
        return nullptr;
    }
    auto tracks = backdrop.tracks(palette);
    return std::make_shared<const LandStill>(drawn, std::move(far), std::move(ground), std::move(tracks),
                                             std::move(palette));
}

}  // namespace kestrovan
