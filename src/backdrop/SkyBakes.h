#pragma once

// The sky that follows the sun is baked once per land: for each of the six
// key palettes a sky gradient, a far layer and a ground strip, kept with their
// bytes. Each redraw mixes the baked images by the current sky weights.

#include "backdrop/LandPalettes.h"
#include "core/Identifiers.h"
#include "raster/Image.h"
#include "sky/SkyArc.h"
#include "sky/SkyArt.h"
#include "sky/SkyPalette.h"
#include "sky/SkyWeights.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestrovan {

struct SkyKeyImages {
    raster::ImageRef sky;     // 220 x 39
    raster::ImageRef far;     // 220 x 39
    raster::ImageRef ground;  // 220 x 6
    std::vector<std::uint8_t> skyBytes;
    std::vector<std::uint8_t> farBytes;
    std::vector<std::uint8_t> groundBytes;

    // None unless all three images are present.
    static std::optional<SkyKeyImages> make(raster::ImageRef sky, raster::ImageRef far, raster::ImageRef ground);
};

class SkyBakes final {
public:
    // The ruins from the six sky palettes alone.
    static std::shared_ptr<const SkyBakes> bake(const SkyPalettes& palettes);
    // One land from the land palettes.
    static std::shared_ptr<const SkyBakes> bake(const LandPalettes& palettes, Land land);

    // None unless `keys` holds exactly the six keys.
    static std::shared_ptr<const SkyBakes> make(std::map<SkyKey, SkyKeyImages> keys, SkyArt::Mask mask, Land land,
                                                SkyArc::Profile arc, bool hasSky, std::optional<LandPalettes> palettes);

    const std::map<SkyKey, SkyKeyImages>& keys() const { return keys_; }
    const SkyKeyImages& images(SkyKey key) const { return keys_.at(key); }
    const SkyArt::Mask& mask() const { return mask_; }
    Land land() const { return land_; }
    const SkyArc::Profile& arc() const { return arc_; }
    // False only for the land with fixed lighting, which shows no sky, sun or moon.
    bool hasSky() const { return hasSky_; }
    // None when baked from the sky palettes alone.
    const std::optional<LandPalettes>& palettes() const { return palettes_; }

    struct Private;
    SkyBakes(const Private&, std::map<SkyKey, SkyKeyImages> keys, SkyArt::Mask mask, Land land, SkyArc::Profile arc,
             bool hasSky, std::optional<LandPalettes> palettes);

private:
    std::map<SkyKey, SkyKeyImages> keys_;
    SkyArt::Mask mask_;
    Land land_;
    SkyArc::Profile arc_;
    bool hasSky_;
    std::optional<LandPalettes> palettes_;
};

namespace SkyMixer {

struct Images {
    raster::ImageRef sky;
    raster::ImageRef far;
    raster::ImageRef ground;
};

struct Layer {
    std::span<const std::uint8_t> bytes;
    double weight = 0;
};

// The bakes' images for these weights: one key's own images when a single key
// is live (and always for the land with fixed lighting), else the byte mix of
// the live keys.
Images images(const SkyBakes& bakes, const SkyWeights& weights);

// Byte i of the result is the weighted sum of byte i of the layers, halves
// away from zero, clamped to 0...255; as long as the first layer. Layers
// shorter than the first add nothing beyond their end; no layers give nothing.
std::vector<std::uint8_t> mix(std::span<const Layer> layers);

}  // namespace SkyMixer

}  // namespace kestrovan
