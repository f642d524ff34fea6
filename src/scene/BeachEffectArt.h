#pragma once

// Effects drawn pixel by pixel for each step (1/12 s) of their animation:
// the zap bolt of a sting, the ink cloud over the inked hero and the tracer
// of a pistol shot.

#include "scene/EffectPixels.h"

#include <vector>

namespace kestrovan {

namespace ZapArt {

/// A jagged bolt with a cyan halo from `from` to `to`; its shape changes every
/// step, and step 2 is its fading step.
std::vector<IceArt::Pixel> pixels(ArtCell from, ArtCell to, int step);

}  // namespace ZapArt

namespace InkArt {

/// A dark cloud of five ellipses with a lit top, centred over the columns
/// anchorX + minX ... anchorX + maxX and hanging from the row maxY - 1; it
/// grows over its first three steps, drifts, and drips from step 4 on.
std::vector<IceArt::Pixel> pixels(int anchorX, int minX, int maxX, int maxY, int step);

/// The cloud layer's opacity for each of `steps` steps: in over the first
/// three, out over the last six.
std::vector<float> opacity(int steps);

}  // namespace InkArt

namespace ShotArt {

/// A tracer flying from the muzzle to the hero (the hero at the smaller x),
/// its bright head at the low end.
std::vector<IceArt::Pixel> pixels(int hero, int muzzle, int step);

}  // namespace ShotArt

}  // namespace kestrovan
