#pragma once

// What the stage lends the parts that draw on it (its hits, its status
// effects, its rest camp, its spirits): its cache of drawn images, its layers
// of art, its transient layers, where a sprite stands and its bursts of sparks.

#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Geometry.h"
#include "layers/Layer.h"
#include "raster/Image.h"

#include <functional>
#include <string>

namespace kestrovan {
class SpriteNode;
}

namespace kestrovan::stage {

// The stage's image of a key, drawn once and kept.
using IconMaker = std::function<raster::ImageRef(const std::string& key, const std::function<PixelBuffer()>& draw)>;
// A layer showing an image of art, its bottom-left corner at (left, bottom).
using ArtLayerMaker = std::function<layers::LayerRef(const raster::ImageRef& image, double left, double bottom,
                                                     double width, double height)>;
// Adds a layer under `parent` for as long as its animations run.
using TransientAdder =
    std::function<void(const layers::LayerRef& layer, layers::AnimationGroup group, const layers::LayerRef& parent)>;
// The middle of a sprite on the stage.
using CenterFinder = std::function<layers::Point(const SpriteNode& node)>;
// A burst of sparks of `color` at `at`, `spread` wide, from media time `begin`.
using Burster = std::function<void(layers::Point at, RGBA color, double spread, double begin)>;

}  // namespace kestrovan::stage
