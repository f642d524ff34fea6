#pragma once

// The backdrop layers behind the battle stage: the boss backdrop gradient, the
// far layer, the ground strip and the vignette. The stage adds them to its
// layer tree, registers its sky layers and its motion layer here (weakly), and
// switches the boss look, which hides or dims those too.
//
// Art images are rows from the top; layer frames are y-up with the ground at
// the bottom. The one conversion is here: an art row r of an image placed with
// its bottom edge at y = b covers y from b + (height - 1 - r) x scale upwards,
// which the layer engine does by drawing an image's top row at its layer's top
// edge. So far and ground sit on the same origin, 3 art rows below the ground
// line, and the horizon row 36 of the far layer falls on the ground line.

#include "layers/Layer.h"
#include "scene/HiBitLayout.h"
#include "scene/SkyLayers.h"

#include <memory>

namespace kestrovan {

class StaticLayers {
public:
    explicit StaticLayers(const HiBitLayout& layout);

    // Shows or hides the boss look: the dark backdrop (redder when enraged),
    // the far and motion layers dimmed, the sky hidden.
    void setBoss(bool shown, bool enraged);

    std::shared_ptr<layers::GradientLayer> backdrop;
    layers::LayerRef far;
    layers::LayerRef ground;
    layers::LayerRef vignette;
    std::weak_ptr<SkyLayers> sky;
    std::weak_ptr<layers::Layer> motion;
    HiBitLayout layout;

private:
    void buildVignette(double width, double height);
};

}  // namespace kestrovan
