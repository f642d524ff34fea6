#pragma once

// The two still scenes that replace the battle: the camp where the hero
// sleeps beside a fire while the game banks rest, and the tomb of a dead hero.
// It draws the fire and the tomb among the stage's actors, the fire's glow in
// its pools and the sleeping letters among its effects; it is handed those
// layers, the layout, the stage's hero, its sprite factory, its icon cache
// and its bursts. Main thread only.

#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "layers/Layer.h"
#include "raster/Image.h"
#include "scene/HiBitLayout.h"
#include "scene/SpriteNode.h"
#include "scene/StageServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class RestCamp {
public:
    using NodeRef = std::shared_ptr<SpriteNode>;

    // What the camp takes from the stage; the references outlive it.
    struct Context {
        const HiBitLayout& layout;
        // The ground's layout, the glow's pools are laid on.
        const HiBitLayout& ground;
        double scale = 1;
        const layers::LayerRef& pools;
        const layers::LayerRef& actors;
        const layers::LayerRef& effects;
        const NodeRef& hero;
        std::function<NodeRef(const std::string& sprite, const ArtRemap& remap, const std::string& loop,
                              float glowStrength, bool shadow, int shadowElevation)>
            character;
        // The stage's image of a key, drawn once and kept.
        stage::IconMaker icon;
        stage::CenterFinder center;
        stage::Burster burst;
    };

    explicit RestCamp(Context context) : c_(std::move(context)) {}

    void showRest();
    void startRestLoops(double begin);
    void removeRest();
    void showTomb(std::optional<double> begin);
    // Takes the tomb off the stage, if there is one.
    void removeTomb();

    const NodeRef& campfire() const { return campfire_; }
    const NodeRef& tomb() const { return tomb_; }
    // The fire's two glows and the two sleeping letters.
    const std::vector<layers::LayerRef>& restLayers() const { return restLayers_; }
    const std::vector<layers::LayerRef>& restZ() const { return restZ_; }

private:
    raster::ImageRef letterImage(RGBA color);

    Context c_;
    NodeRef campfire_;
    NodeRef tomb_;
    std::vector<layers::LayerRef> restLayers_;
    std::vector<layers::LayerRef> restZ_;
};

}  // namespace kestrovan
