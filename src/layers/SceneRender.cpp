/*
 * Renders a still by moving the layer under a temporary root sized to whole pixels, then drawing
 * that root once.
 */
#include "layers/SceneRender.h"

#include "layers/Render.h"
#include "layers/Timeline.h"

#include <cmath>

namespace kestrovan::layers {

raster::ImageRef SceneRender::image(const LayerRef& layer, double pixelsPerPoint, std::optional<double> at,
                                    Color background) {
    if (!layer || !(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint)) {
        return nullptr;
    }
    const Rect bounds = layer->bounds();
    const double width = std::floor(pixelsPerPoint * bounds.width + 0.5);
    const double height = std::floor(pixelsPerPoint * bounds.height + 0.5);
    if (!(width >= 1 && height >= 1)) {
        return nullptr;
    }
    const LayerRef root = Layer::make();
    Transaction::begin();
    layer->removeFromSuperlayer();
    // Position places the anchor point, so a 100-point width anchored at 0.5 needs x = 50 to start
    // at 0.
    layer->setPosition({bounds.width * layer->anchorPoint().x, bounds.height * layer->anchorPoint().y});
    root->setAnchorPoint({0, 0});
    // Sized back from the rounded pixels: 10.3 points at scale 2 round to 21 pixels, giving a
    // 10.5-point root.
    root->setFrame({0, 0, width / pixelsPerPoint, height / pixelsPerPoint});
    root->addSublayer(layer);
    Transaction::commit();
    return render(*root, at.value_or(Timeline::current().now()), pixelsPerPoint, background);
}

}  // namespace kestrovan::layers
