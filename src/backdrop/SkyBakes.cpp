/*
 * Prepares the images for every sky key ahead of time, then blends them by weight when a picture
 * is needed. A bake goes through one of three routes: the ruins, a land with fixed lighting, or a
 * land that follows the sky. It yields a complete set or a null pointer, so the mixer can look up
 * any key without checking. The mixer reuses baked images where one key is enough and otherwise
 * blends their bytes.
 */
#include "backdrop/SkyBakes.h"

#include "backdrop/Backdrop.h"
#include "backdrop/RuinsArt.h"
#include "sky/StaticArt.h"

#include <algorithm>

namespace kestrovan {

// Defined only here, so code elsewhere cannot create one and has to go through make, although the
// constructor is public for make_shared.
struct SkyBakes::Private {};

std::optional<SkyKeyImages> SkyKeyImages::make(raster::ImageRef sky, raster::ImageRef far, raster::ImageRef ground) {
    if (!sky || !far || !ground) {
        return std::nullopt;
    }
    SkyKeyImages images;
    // The bytes must be taken before the image references are moved away below.
    images.skyBytes = sky->bytes();
    images.farBytes = far->bytes();
    images.groundBytes = ground->bytes();
    images.sky = std::move(sky);
    images.far = std::move(far);
    images.ground = std::move(ground);
    return images;
}

SkyBakes::SkyBakes(const Private&, std::map<SkyKey, SkyKeyImages> keys, SkyArt::Mask mask, Land land,
                   SkyArc::Profile arc, bool hasSky, std::optional<LandPalettes> palettes)
    : keys_(std::move(keys)),
      mask_(std::move(mask)),
      land_(land),
      arc_(arc),
      hasSky_(hasSky),
      palettes_(std::move(palettes)) {}

std::shared_ptr<const SkyBakes> SkyBakes::make(std::map<SkyKey, SkyKeyImages> keys, SkyArt::Mask mask, Land land,
                                               SkyArc::Profile arc, bool hasSky, std::optional<LandPalettes> palettes) {
    // Map keys are distinct, so the count alone shows that none is missing. The unchecked lookup
    // in images(key) relies on this.
    if (keys.size() != allSkyKeys.size()) {
        return nullptr;
    }
    return std::make_shared<const SkyBakes>(Private{}, std::move(keys), std::move(mask), land, arc, hasSky,
                                            std::move(palettes));
}

std::shared_ptr<const SkyBakes> SkyBakes::bake(const SkyPalettes& palettes) {
    std::map<SkyKey, SkyKeyImages> keys;
    for (const SkyKey key : allSkyKeys) {
        const SkyPalette& p = palettes[key];
        auto images = SkyKeyImages::make(SkyArt::gradient(p), StaticArt::farBackground(p), StaticArt::ground(p));
        if (!images) {
            return nullptr;
        }
        keys.emplace(key, std::move(*images));
    }
    return make(std::move(keys), SkyArt::mask(), Land::ruins, Backdrops::forLand(Land::ruins).arc(), true,
                std::nullopt);
}

std::shared_ptr<const SkyBakes> SkyBakes::bake(const LandPalettes& palettes, Land land) {
    const Backdrop& backdrop = Backdrops::forLand(land);
    if (land == Land::ruins) {
        const auto ruins = bake(palettes.sky);
        if (!ruins) {
            return nullptr;
        }
        // The shared ruins bake carries no land palettes, so its parts are copied into a new
        // object that does.
        return make(ruins->keys_, ruins->mask_, ruins->land_, ruins->arc_, ruins->hasSky_, palettes);
    }
    if (lighting(land) == LandLighting::fixed) {
        const LandPalette p = palettes.palette(land, SkyKey::night);
        // Fixed lighting uses the night palette throughout. Setting every sky colour to the first
        // makes the gradient a single flat colour, and the empty check must come first because
        // front() needs an element.
        SkyPalette flat = p.base;
        if (flat.sky.empty()) {
            return nullptr;
        }
        std::fill(flat.sky.begin(), flat.sky.end(), flat.sky.front());
        auto images = SkyKeyImages::make(SkyArt::gradient(flat), backdrop.far(p), backdrop.ground(p));
        if (!images) {
            return nullptr;
        }
        SkyArt::Mask mask = SkyArt::Mask::empty();
        if (!mask.image) {
            return nullptr;
        }
        std::map<SkyKey, SkyKeyImages> keys;
        // Each key gets the same images, which keeps the six-key rule while drawing only once.
        for (const SkyKey key : allSkyKeys) {
            keys.emplace(key, *images);
        }
        return make(std::move(keys), std::move(mask), land, backdrop.arc(), false, palettes);
    }
    // Checked before the loop so that a land without a mask fails before anything is drawn.
    const SkyArt::Mask* mask = backdrop.mask();
    if (!mask) {
        return nullptr;
    }
    std::map<SkyKey, SkyKeyImages> keys;
    for (const SkyKey key : allSkyKeys) {
        const LandPalette p = palettes.palette(land, key);
        auto images = SkyKeyImages::make(SkyArt::gradient(p.base), backdrop.far(p), backdrop.ground(p));
        if (!images) {
            return nullptr;
        }
        keys.emplace(key, std::move(*images));
    }
    return make(std::move(keys), *mask, land, backdrop.arc(), true, palettes);
}

namespace SkyMixer {

std::vector<std::uint8_t> mix(std::span<const Layer> layers) {
    if (layers.empty()) {
        return {};
    }
    const std::size_t size = layers.front().bytes.size();
    // Sums stay in floating point so that rounding happens once, at the end. Bytes 100 and 201
    // with weights 0.25 and 0.75 give 25 + 150.75 = 175.75, stored as 176.
    std::vector<double> sums(size, 0.0);
    for (const Layer& layer : layers) {
        const std::size_t n = std::min(size, layer.bytes.size());
        const std::uint8_t* bytes = layer.bytes.data();
        const double w = layer.weight;
        for (std::size_t i = 0; i < n; ++i) {
            sums[i] += w * bytes[i];
        }
    }
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double v = sums[i];
        // Halves away from zero; the sums of non-negative weights are never negative.
        out[i] = v >= 254.5 ? 255 : v > 0 ? static_cast<std::uint8_t>(v + 0.5) : 0;
    }
    return out;
}

Images images(const SkyBakes& bakes, const SkyWeights& weights) {
    std::optional<SkyKey> single;
    const auto live = weights.live();
    // Tested before the live keys, so the weights have no influence on a land with fixed lighting.
    if (lighting(bakes.land()) == LandLighting::fixed) {
        single = SkyKey::night;
    } else if (live.size() == 1) {
        single = live.front().key;
    } else if (live.empty()) {
        // Weights with nothing live: the night, as the land palettes' blend does.
        single = SkyKey::night;
    }
    if (single) {
        const SkyKeyImages& k = bakes.images(*single);
        return {k.sky, k.far, k.ground};
    }
    // The layers only borrow the bytes held by the bakes, which must stay alive until mix returns.
    // Weights are used as given, without scaling them to a sum of 1.
    const auto mixed = [&](auto member, int height) {
        std::vector<Layer> layers;
        layers.reserve(live.size());
        for (const auto& pair : live) {
            layers.push_back({bakes.images(pair.key).*member, pair.weight});
        }
        return StaticArt::premultipliedImage(mix(layers), 220, height);
    };
    return {mixed(&SkyKeyImages::skyBytes, 39), mixed(&SkyKeyImages::farBytes, 39),
            mixed(&SkyKeyImages::groundBytes, 6)};
}

}  // namespace SkyMixer

}  // namespace kestrovan
