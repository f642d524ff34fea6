// The stage's backdrop: the live sky or a land's baked still, the land's
// motion tracks, the cross-fade between lands, the sky's tint on the lit
// sprites, the contact shadows' strength and the reduce-motion switch.

#include "backdrop/Backdrop.h"
#include "backdrop/SkyBakes.h"
#include "layers/Timeline.h"
#include "scene/BattleScene.h"
#include "scene/ContactShadow.h"
#include "scene/EffectGroups.h"
#include "scene/SpiritLayer.h"

#include <cmath>

namespace kestrovan {

using layers::LayerRef;

namespace {

// Shows the scenery behind the fight from one of two sources: a ready-made still through setLand,
// or the live sky through setSky. A change of land goes through applyBackdrop, which swaps the
// pictures, replaces the motion strips and cross-fades if the scene is running with motion
// allowed. Both sources then finish by setting the strip alphas and the contact shadows. While sky
// layers exist and litBySky is set, setLand does nothing, so a still cannot overwrite the sky. The
// motion layers are made on demand, and fadeGeneration ties their delayed removal to the latest
// fade.
std::map<std::string, std::vector<RGBA>> extraColors(const LandPalette& palette);

}  // namespace

// Without sky layers the list is empty, so no sprite is tinted. The campfire and tomb take the
// sky's tint but are left out of shadowedNodes.
std::vector<BattleScene::NodeRef> BattleScene::tintedNodes() const {
    if (!skyLayers) {
        return {};
    }
    return actorNodes({hero, boss, rest_.campfire(), rest_.tomb()});
}

std::vector<BattleScene::NodeRef> BattleScene::shadowedNodes() const {
    return actorNodes({hero, boss});
}

// Null entries among the fixed nodes are skipped, so callers may pass an absent boss or tomb.
// Monsters are added unchecked, and callers dereference the result, so the map must hold no null
// node.
std::vector<BattleScene::NodeRef> BattleScene::actorNodes(std::initializer_list<NodeRef> fixed) const {
    std::vector<NodeRef> out;
    for (const NodeRef& n : fixed) {
        if (n) {
            out.push_back(n);
        }
    }
    for (const auto& [slot, n] : monsters) {
        out.push_back(n);
    }
    if (spirits_) {
        for (auto& n : spirits_->allNodes()) {
            out.push_back(std::move(n));
        }
    }
    return out;
}

void BattleScene::setShadowOpacity(float opacity) {
    shadowOpacity = opacity;
    for (const NodeRef& n : shadowedNodes()) {
        if (n->shadow()) {
            stage::QuietTransaction quiet;
            n->shadow()->setOpacity(opacity);
        }
    }
}

// Overwrites motion without detaching an earlier container, so callers check that motion is empty
// first. The container copies the far layer's frame and opacity and sits directly above it.
std::shared_ptr<MotionLayers> BattleScene::makeMotion() {
    motion = std::make_shared<MotionLayers>(statics.far->frame(), scale_);
    motion->container()->setOpacity(statics.far->opacity());
    stage->insertSublayerAbove(motion->container(), statics.far);
    statics.motion = motion->container();
    return motion;
}

// Does nothing unless every condition holds, so it can be called after any change of land or
// setting. The strips take their start from stepOrigin, not from the moment of the call.
void BattleScene::startMotion() {
    if (running && !resting && !reduceMotion && stepOrigin && motion) {
        motion->start(*stepOrigin);
    }
}

// A fade overtaken by a newer one must not clean up: if fade 4 starts before fade 3 ends, the call
// for 3 finds fadeGeneration at 4 and returns. Strips in place mean the current land uses the
// container, so it stays too.
void BattleScene::landFadeEnded(std::int64_t generation) {
    if (generation != fadeGeneration || !motion || !motion->strips().empty()) {
        return;
    }
    stage::QuietTransaction quiet;
    motion->container()->removeFromSuperlayer();
    motion.reset();
}

// Null pictures leave their layers as they are, and applyRest can fill them inside the same
// transaction.
void BattleScene::applyBackdrop(Land newLand, const raster::ImageRef& far, const raster::ImageRef& ground,
                                const std::vector<MotionTrack>& tracks, bool animated,
                                const std::vector<LayerRef>& alsoFading, const std::function<void()>& applyRest) {
    const bool fades = animated && newLand != land_ && running && !resting && !reduceMotion;
    // A land with tracks needs its container before the fade is set up, or the container would
    // miss the list of fading layers below.
    if (fades && !tracks.empty() && !motion) {
        stage::QuietTransaction quiet;
        makeMotion();
    }
    {
        stage::QuietTransaction quiet;
        if (fades) {
            const std::int64_t generation = ++fadeGeneration;
            // The block holds a weak handle, so a fade that ends after the scene is gone does
            // nothing and does not keep the scene alive.
            layers::Transaction::setCompletionBlock([scene = weakHandle(), generation] {
                if (const auto alive = scene.lock()) {
                    (*alive)->landFadeEnded(generation);
                }
            });
            layers::FadeTransition fade;
            fade.duration = landFadeSeconds;
            fade.preferredFrameRate = 24;
            std::vector<LayerRef> fading{statics.far, statics.ground};
            if (motion) {
                fading.push_back(motion->container());
            }
            fading.insert(fading.end(), alsoFading.begin(), alsoFading.end());
            for (const LayerRef& layer : fading) {
                layer->addAnimation(fade, landFadeKey);
            }
        }
        if (far) {
            statics.far->setContents(far);
        }
        if (ground) {
            statics.ground->setContents(ground);
        }
        if (applyRest) {
            applyRest();
        }
        // There are three outcomes. New tracks replace the strips; no tracks during a fade empties
        // the container but keeps it until landFadeEnded, so the old strips can fade out; no
        // tracks and no fade removes it at once.
        if (!tracks.empty()) {
            if (!motion) {
                makeMotion();
            }
            motion->set(tracks, layout_.visibleWidth());
        } else if (fades) {
            if (motion) {
                motion->set({}, layout_.visibleWidth());
            }
        } else if (motion) {
            motion->container()->removeFromSuperlayer();
            motion.reset();
        }
        // Set last, because the fade test above compares the new land with the old one.
        land_ = newLand;
    }
    stage::QuietTransaction quiet;
    startMotion();
}

void BattleScene::setLand(const LandStill& still, bool animated) {
    if (skyLayers && litBySky) {
        return;
    }
    applyBackdrop(still.land, still.far, still.ground, still.tracks, animated, {}, {});
    if (motion) {
        stage::QuietTransaction quiet;
        motion->setAlphas(still.palette);
    }
    // A land missing from the table gets a shadow opacity of 0.6.
    const auto& fixed = ContactShadow::landOpacity();
    const auto found = fixed.find(still.land);
    setShadowOpacity(found == fixed.end() ? 0.6f : found->second);
}

void BattleScene::setSky(const std::optional<SkyRender>& render, bool animated) {
    if (!skyLayers || !render) {
        return;
    }
    litBySky = true;
    const Land skyLand = render->bakes->land();
    std::optional<LandPalette> palette;
    if (render->bakes->palettes()) {
        palette = render->bakes->palettes()->blend(skyLand, render->moment.weights);
    }
    // Within the same land nothing fades. The strips are recoloured rather than rebuilt, and only
    // when the blended extra colours differ from those last used.
    if (skyLand == land_) {
        skyLayers->apply(render, statics.far, statics.ground);
        if (palette && motion) {
            auto colors = extraColors(*palette);
            if (!motionColors || *motionColors != colors) {
                stage::QuietTransaction quiet;
                motion->recolor(Backdrops::forLand(skyLand).tracks(*palette));
                motionColors = std::move(colors);
            }
        }
    } else {
        const std::vector<MotionTrack> tracks =
            palette ? Backdrops::forLand(skyLand).tracks(*palette) : std::vector<MotionTrack>{};
        std::vector<LayerRef> fading{skyLayers->objects};
        // The sky layers join the fade only when exactly one of the two lands is the dungeon.
        // Between two other lands just the objects layer is added.
        if ((land_ == Land::dungeon) != (skyLand == Land::dungeon)) {
            fading.push_back(skyLayers->sky);
            fading.push_back(skyLayers->skyTop);
        }
        // The lambda captures by reference, which holds only because applyBackdrop calls it before
        // returning; storing it for later would leave dangling references.
        applyBackdrop(skyLand, nullptr, nullptr, tracks, animated, fading,
                      [&] { skyLayers->apply(render, statics.far, statics.ground); });
        motionColors = palette ? std::optional(extraColors(*palette)) : std::nullopt;
    }
    if (palette && motion) {
        stage::QuietTransaction quiet;
        motion->setAlphas(*palette);
    }
    SkyTint newTint = render->moment.tint;
    if (skyLand == Land::dungeon && palette) {
        const auto& t = palette->base.tint;
        // Moves each channel from 1 towards the tint colour by the amount. With amount 0.5 and a
        // channel of 51, 51/255 is 0.2, so the factor is 1 - 0.5 * 0.8 = 0.6. An amount of 0 gives
        // 1, no tint.
        const auto channel = [&](std::uint8_t c) { return 1 - t.amount * (1 - static_cast<double>(c) / 255); };
        newTint = SkyTint{channel(t.color.r), channel(t.color.g), channel(t.color.b)};
    }
    tint = newTint;
    for (const NodeRef& n : tintedNodes()) {
        if (n->tinted()) {
            n->setTint(tint);
        }
    }
    const auto& fixed = ContactShadow::landOpacity();
    const auto found = fixed.find(skyLand);
    // A land's fixed opacity wins over the one worked out from the moment's weights.
    setShadowOpacity(found == fixed.end() ? ContactShadow::opacity(render->moment.weights) : found->second);
}

void BattleScene::setReduceMotion(bool value) {
    if (value == reduceMotion) {
        return;
    }
    reduceMotion = value;
    stage::QuietTransaction quiet;
    readyCue->removeAnimations();
    if (running && !readyCue->rim()->isHidden()) {
        const double now = mediaNow();
        using Mode = BossReadyTiming::Mode;
        // Reduced motion overrides the waiting time. Otherwise a missing readySince counts as a
        // long wait and gives the slow mode.
        const Mode mode = reduceMotion                                         ? Mode::still
                          : (!readySince || now - *readySince >= bossLongWait) ? Mode::slow
                                                                               : Mode::breath;
        readyCue->start(mode, now, std::nullopt);
    }
    if (!reduceMotion) {
        startMotion();
    } else if (motion) {
        // Only the animations go. The strips and their container stay, so startMotion can set them
        // going again when the switch is turned off.
        for (const auto& strip : motion->strips()) {
            strip.layer->removeAnimation("motion");
        }
    }
}

namespace {

std::map<std::string, std::vector<RGBA>> extraColors(const LandPalette& palette) {
    std::map<std::string, std::vector<RGBA>> out;
    for (const auto& [name, colors] : palette.extra) {
        out[name] = colors.colors;
    }
    return out;
}

}  // namespace

}  // namespace kestrovan
