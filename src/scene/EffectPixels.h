#pragma once

// What the procedural effects share: the coloured pixel they are made of and
// the straight segment they are drawn along (their jitter comes from the
// land art's unitHash). Positions are art pixels: x from the stage's left edge, `up` above
// the ground line.

#include "hibit/RGBA.h"
#include "scene/HiBitLayout.h"

#include <vector>

namespace kestrovan {

namespace IceArt {

/// One coloured pixel of a procedural effect (straight alpha). Every
/// generator of effect art returns these, not only the ice.
struct Pixel {
    int x = 0;
    int up = 0;
    RGBA color;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

}  // namespace IceArt

namespace EffectPixels {

using Pixels = std::vector<IceArt::Pixel>;

/// The cells of the straight line from `from` to `to`, both ends included:
/// one sample per step along the longer axis, halves rounded away from zero.
std::vector<ArtCell> segment(ArtCell from, ArtCell to);

/// Halves away from zero, as a whole number.
int roundInt(double value);

}  // namespace EffectPixels

}  // namespace kestrovan
