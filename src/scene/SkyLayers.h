#pragma once

// The sky behind the battle as layers: one rendered state of the sky
// (`SkyRender`), the layers that show it on a stage (`SkyLayers`: the sky
// image, the colour above it, and the sun and moon cut by the skyline), and the
// land's animated backdrop strips (`MotionLayers`). The images come from the
// scenery; these layers only show them. Main thread only.

#include "backdrop/LandPalettes.h"
#include "backdrop/MotionTrack.h"
#include "backdrop/SkyBakes.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "raster/Image.h"
#include "scene/HiBitLayout.h"
#include "sky/SkyArt.h"
#include "sky/SkyMoment.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class StaticLayers;

// One rendered state of the sky.
struct SkyRender {
    // The sky gradient, the far backdrop and the ground, mixed for the moment.
    SkyMixer::Images images;
    SkyMoment moment;
    std::shared_ptr<const SkyBakes> bakes;
    // Grows with every render; a consumer skips a revision it has applied.
    std::int64_t revision = 0;
    // Whether the sun and moon are drawn.
    bool objects = true;
    // Whether the stage cross-fades to this render.
    bool fade = false;

    // A render whose images are the bakes mixed by the moment's weights.
    static SkyRender make(const SkyMoment& moment, std::shared_ptr<const SkyBakes> bakes, std::int64_t revision,
                          bool objects, bool fade);
};

// The mask's rows from `top` down as an image; none when no row is left.
raster::ImageRef croppedMask(const SkyArt::Mask& mask, int top);

class SkyLayers {
public:
    // `sceneBounds` are the scene's own bounds (origin 0); `band` is the number
    // band whose rows the sun and moon may use.
    SkyLayers(const StaticLayers& statics, const HiBitLayout& layout, layers::Rect sceneBounds, int band);
    SkyLayers(const SkyLayers&) = delete;
    SkyLayers& operator=(const SkyLayers&) = delete;

    // Shows a render: its sky here, its far and ground images on the stage's
    // backdrop layers, and the sun and moon. A render whose revision is shown
    // already changes nothing.
    void apply(const std::optional<SkyRender>& render, const layers::LayerRef& far, const layers::LayerRef& ground);

    // The colour of the image's top-left pixel, opaque.
    static layers::Color topColor(const raster::Image& image);

    layers::LayerRef sky;
    layers::LayerRef skyTop;
    layers::LayerRef objects;
    layers::LayerRef objectsMask;
    int band = 0;
    double visibleWidth = 0;
    std::int64_t revision = -1;
    // Set by the boss look, which hides the sky; honoured by every later apply.
    bool bossShown = false;
    // Whether the last applied render had a sun or moon to show.
    bool hasObjects = false;
};

class MotionLayers {
public:
    struct Strip {
        MotionTrack track;
        layers::LayerRef layer;
    };

    MotionLayers(layers::Rect frame, double scale);
    MotionLayers(const MotionLayers&) = delete;
    MotionLayers& operator=(const MotionLayers&) = delete;

    const layers::LayerRef& container() const { return container_; }
    const std::vector<Strip>& strips() const { return strips_; }
    double scale() const { return scale_; }

    // Replaces the strips with the tracks that start within the visible width; starts nothing.
    void set(const std::vector<MotionTrack>& tracks, double visibleWidth);
    // Starts every strip not running, each `phase` steps after `origin`.
    void start(double origin);
    // Swaps in recoloured tracks by id, keeping each running strip's begin time.
    void recolor(const std::vector<MotionTrack>& tracks);
    // Each strip's opacity from its palette slot; a strip at 0 is hidden.
    void setAlphas(const LandPalette& palette);

    // The strip's endless animation from `begin`: its frames, or its image slid by its offsets.
    layers::KeyframeAnimation animation(const MotionTrack& track, const layers::Layer& layer, double begin) const;

private:
    layers::LayerRef container_;
    std::vector<Strip> strips_;
    double scale_;
};

}  // namespace kestrovan
