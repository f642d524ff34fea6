/*
 * Ties each land to the one shared object that draws it, passes the ruins on to StaticArt with the
 * base sky palette, and scatters motes for land drawings that bring their own test for open sky.
 * Callers get a backdrop from forLand and then ask it for its layers, mask and tracks.
 */
#include "backdrop/Backdrop.h"

#include "backdrop/BeachArt.h"
#include "backdrop/DungeonArt.h"
#include "backdrop/ForestArt.h"
#include "backdrop/MountainArt.h"
#include "backdrop/RuinsArt.h"

#include <cmath>

namespace kestrovan {

LandLighting lighting(Land land) {
    return land == Land::dungeon ? LandLighting::fixed : LandLighting::cycle;
}

const Backdrop& Backdrops::forLand(Land land) {
    // The first call builds all five, and they live until the program ends, so callers may keep
    // the reference.
    static const RuinsBackdrop ruins;
    static const ForestArt forest;
    static const MountainArt mountain;
    static const BeachArt beach;
    static const DungeonArt dungeon;
    switch (land) {
        case Land::ruins:
            return ruins;
        case Land::forest:
            return forest;
        case Land::mountain:
            return mountain;
        case Land::beach:
            return beach;
        case Land::dungeon:
            return dungeon;
    }
    // Reached only by a value that no case names.
    return ruins;
}

void LandArt::motes(Bitmap& bitmap, const SkyPalette& palette, Mulberry32& generator,
                    const std::function<bool(int, int)>& open) {
    for (int i = 0; i < 16; ++i) {
        // Both numbers are drawn before any test, so a hidden mote does not move the later ones.
        const int x = static_cast<int>(std::floor(generator.next() * 220));
        const int y = static_cast<int>(std::floor(generator.next() * 18)) + 2;
        if (x >= 0 && x <= 219 && y >= 0 && y <= 38 && open(x, y) && palette.starAlpha > 0) {
            bitmap.paint(x, y, paint(palette.motes[static_cast<std::size_t>(i % 3)], palette.starAlpha));
        }
    }
}

raster::ImageRef RuinsBackdrop::far(const LandPalette& palette) const {
    return StaticArt::farBackground(palette.base);
}

raster::ImageRef RuinsBackdrop::ground(const LandPalette& palette) const {
    return StaticArt::ground(palette.base);
}

const SkyArt::Mask* RuinsBackdrop::mask() const {
    return &SkyArt::mask();
}

std::vector<MotionTrack> RuinsBackdrop::tracks(const LandPalette&) const {
    return {};
}

}  // namespace kestrovan
