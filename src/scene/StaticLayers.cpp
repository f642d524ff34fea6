/*
 * Builds the still layers behind the battle from the stage's layout, then switches them between
 * the normal and the boss look. Sizes are worked out in art pixels and multiplied by the layout's
 * scale, once, in the constructor. Attaching the layers to a tree is left to the owner. `setBoss`
 * also reaches the sky and motion layers, but just those registered and still alive when it is
 * called.
 */
#include "scene/StaticLayers.h"

#include "backdrop/RuinsArt.h"
#include "layers/Timeline.h"
#include "scene/StageColors.h"
#include "sky/StaticArt.h"

namespace kestrovan {

namespace {

layers::Color layerColor(RGBA color, double alpha = 1) {
    const auto c = StaticArt::color(color, alpha);
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

StaticLayers::StaticLayers(const HiBitLayout& stage)
    : backdrop(layers::GradientLayer::make()),
      far(layers::Layer::make()),
      ground(layers::Layer::make()),
      vignette(layers::Layer::make()),
      layout(stage) {
    const double scale = layout.scale();
    const double artHeight = layout.artSize().height;
    backdrop->setFrame({0, 0, scale * layout.visibleWidth(), scale * artHeight});
    backdrop->setStartPoint({0.5, 1});
    backdrop->setEndPoint({0.5, 0});
    backdrop->setHidden(true);

    const double originX = layout.bounds().minX();
    const double originY = layout.ground() - 3 * scale;
    // Without an image the layer stays empty but valid, so later calls need no null check. The
    // frame is set first because the move gives the image away.
    if (auto image = StaticArt::farBackground(SkyPalette::night())) {
        far->setFrame({originX, originY, image->width() * scale, image->height() * scale});
        far->setContents(std::move(image));
    }
    if (auto image = StaticArt::ground(SkyPalette::night())) {
        // The strip is 6 art rows high whatever the image's height; its width follows the image.
        ground->setFrame({originX, originY, image->width() * scale, 6 * scale});
        ground->setContents(std::move(image));
    }
    // Nearest-neighbour sampling keeps the art's pixels hard-edged when scaled.
    for (const auto& layer : {far, ground}) {
        layer->setMagnificationFilter(layers::Filter::nearest);
        layer->setMinificationFilter(layers::Filter::nearest);
    }
    buildVignette(layout.visibleWidth(), artHeight);
}

void StaticLayers::buildVignette(double width, double height) {
    const double scale = layout.scale();
    vignette->setFrame({0, 0, width * scale, height * scale});
    auto sides = layers::GradientLayer::make();
    sides->setFrame({0, 0, width * scale, height * scale});
    sides->setStartPoint({0, 0.5});
    sides->setEndPoint({1, 0.5});
    // Colours and locations pair up by index. On a stage 200 art pixels wide the left edge starts
    // at 0.92, falls to 0.3 at 5 and is clear at 12; the clear part ends at 164 and darkens to
    // 0.75 at the right edge.
    sides->setColors({layerColor(stage::black, 0.92), layerColor(stage::black, 0.3), layerColor(stage::black, 0),
                      layerColor(stage::black, 0), layerColor(stage::black, 0.75)});
    sides->setLocations({0, 0.025, 0.06, 0.82, 1});
    vignette->addSublayer(sides);
    auto band = layers::GradientLayer::make();
    // The band covers the top 8 art rows, half black at the upper edge and clear at its lower one.
    band->setFrame({0, (height - 8) * scale, width * scale, 8 * scale});
    band->setColors({layerColor(stage::black, 0.5), layerColor(stage::black, 0)});
    band->setStartPoint({0.5, 1});
    band->setEndPoint({0.5, 0});
    vignette->addSublayer(band);
}

void StaticLayers::setBoss(bool shown, bool enraged) {
    static const RGBA bossBackdrop = RGBA::hex("#1a040c");
    static const RGBA enragedBackdrop = RGBA::hex("#2e0614");
    backdrop->setHidden(!shown);
    backdrop->setColors({layerColor(stage::black), layerColor(enraged ? enragedBackdrop : bossBackdrop)});
    // The far and motion layers get the same opacity, so they dim and recover together.
    const double dim = shown ? 0.7 : 1;
    far->setOpacity(dim);
    if (const auto layer = motion.lock()) {
        layer->setOpacity(dim);
    }
    if (const auto layers = sky.lock()) {
        layers::Transaction::begin();
        layers->bossShown = shown;
        layers->sky->setHidden(shown);
        layers->skyTop->setHidden(shown);
        // Objects come back after a boss only if the sky has some; the other two sky layers depend
        // on the boss alone.
        layers->objects->setHidden(shown || !layers->hasObjects);
        layers::Transaction::commit();
    }
}

}  // namespace kestrovan
