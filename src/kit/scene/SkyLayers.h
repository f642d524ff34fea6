#pragma once

// The stage's sky layers as the static backdrop layers see them: the layers
// that show the sky image, the one that shows the sun and moon, and the two
// flags that the boss look reads and writes.

#include "layers/Layer.h"

namespace kestrovan {

struct SkyLayers {
    layers::LayerRef sky = layers::Layer::make();
    layers::LayerRef skyTop = layers::Layer::make();
    layers::LayerRef objects = layers::Layer::make();
    // Set by the boss look.
    bool bossShown = false;
    // True while an image of the sun and moon is shown.
    bool hasObjects = false;
};

}  // namespace kestrovan
