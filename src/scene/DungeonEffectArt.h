#pragma once

// Effects drawn pixel by pixel for each step (1/12 s): a monster's heal
// mote and sigil, the healed tint of a sprite, and the boss's soul bolt.

#include "hibit/PixelBuffer.h"
#include "scene/EffectPixels.h"

#include <unordered_set>
#include <vector>

namespace kestrovan {

namespace HealArt {

extern const RGBA violet;
extern const RGBA lilac;
extern const RGBA core;
extern const RGBA flashTint;

/// A mote that arcs from `from` to `to` in three steps.
std::vector<IceArt::Pixel> mote(ArtCell from, ArtCell to, int step);

/// A ring around (cx, up) that opens, turns and fades out by step 12.
std::vector<IceArt::Pixel> sigil(int cx, int up, int step);

/// The healed look of a sprite frame from its own bake (`shade`) and its flat
/// bake: the body moves toward a pale violet, its outline turns violet. Bakes
/// of different sizes give a transparent buffer of `shade`'s size.
PixelBuffer flash(const PixelBuffer& shade, const PixelBuffer& flat);

}  // namespace HealArt

namespace SoulBoltArt {

extern const RGBA lit;
extern const RGBA fire;
extern const RGBA core;

/// The seven frames of the soul bolt: four of flight from the boss (x 116) to
/// the hero, whose right edge is at `heroRight`, and three of impact there.
/// Pixels on a cell of `clear` are left out.
std::vector<std::vector<IceArt::Pixel>> frames(int heroRight, const std::unordered_set<ArtCell>& clear);

}  // namespace SoulBoltArt

}  // namespace kestrovan
