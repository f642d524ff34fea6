#pragma once

// A still picture of a layer tree, for the places that want no animation.

#include "layers/Geometry.h"
#include "layers/Layer.h"
#include "raster/Image.h"

#include <optional>

namespace kestrovan::layers {

struct SceneRender {
    // Draws `layer` at media time `at` (now when none) into round(pixelsPerPoint
    // × bounds) pixels over `background`, the layer's top edge on the first row.
    // The layer is taken out of its superlayer and placed with its bounds at
    // the picture's origin; pass a tree built for the still. None when the
    // picture would have no pixel (nothing is moved then).
    static raster::ImageRef image(const LayerRef& layer, double pixelsPerPoint, std::optional<double> at,
                                  Color background);
};

}  // namespace kestrovan::layers
