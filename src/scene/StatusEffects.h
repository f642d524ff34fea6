#pragma once

// Effects that show a state of an actor: rim lights, the shield's pulse, the
// frozen hero, the ink cloud and its clearing, heal flashes, the venom rim's
// blink, the level-up pillar and the glint of a dropped item. They are drawn
// as the stage's transient layers in its pools, its effects or over a
// sprite; they are handed those layers, the art library, the stage's
// actors and the ink and venom layers it keeps, with the stage's helpers for
// art layers, transient layers, bursts and floating words. Main thread only.

#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "raster/Image.h"
#include "scene/SpriteNode.h"
#include "scene/StageServices.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class StatusEffects {
public:
    using NodeRef = std::shared_ptr<SpriteNode>;

    // What the effects take from the stage; the references outlive them.
    struct Context {
        ArtLibrary& library;
        double scale = 1;
        // The stage's whole layer, whose bounds a glint fills.
        const layers::LayerRef& layer;
        const layers::LayerRef& pools;
        const layers::LayerRef& effects;
        const layers::LayerRef& pendingBadge;
        const NodeRef& hero;
        const NodeRef& boss;
        const std::map<std::int64_t, NodeRef>& monsters;
        const bool& running;
        // The ink cloud over the hero and when it began, which the stage
        // forgets when it matches a game state.
        layers::LayerRef& inkLayer;
        std::optional<double>& inkBegin;
        const std::vector<layers::LayerRef>& venomRim;
        // The stage's transient layers, by layer.
        std::map<const layers::Layer*, layers::LayerRef>& transientLayers;
        // Until when the hero's words show.
        double& heroTextUntil;
        // The outline of the stage's numbers and words.
        RGBA numberOutline;
        stage::IconMaker icon;
        stage::ArtLayerMaker artLayer;
        stage::TransientAdder transient;
        stage::CenterFinder center;
        stage::Burster burst;
        // Floats an image as the numbers float, kept among the numbers shown.
        std::function<void(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                           double begin)>
            floatShown;
    };

    explicit StatusEffects(Context context) : c_(std::move(context)) {}

    void edgeLight(SpriteNode& node, RGBA color, const std::vector<float>& values, double begin);
    void pulse(const layers::LayerRef& layer, double begin);
    void clearInk(double at);
    void levelUp(double begin);
    void glint(Rarity rarity, double begin);
    void freezeHero(double begin);
    void inkCloud(std::int64_t seconds, double begin);
    void healFlash(SpriteNode& node, double begin);
    void blinkVenomRim(double begin);

private:
    Context c_;
};

}  // namespace kestrovan
