#include "scene/BattleScene.h"

#include "backdrop/RuinsArt.h"
#include "base/Fatal.h"
#include "hibit/EffectArt.h"
#include "hibit/FrameTiming.h"
#include "hibit/Ramps.h"
#include "layers/Timeline.h"
#include "scene/EffectGroups.h"
#include "scene/SpiritLayer.h"
#include "scene/StageColors.h"
#include "sky/SkyArc.h"
#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kestrovan {

using layers::AnimationGroup;
using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using layers::Point;
using layers::Rect;
using stage::fill;
using stage::inner;
using stage::nearest;

BattleScene::BattleScene(double scale, Rect bounds, ArtLibrary& artLibrary, bool sky, MediaClock mediaTime)
    : layer_(Layer::make()),
      scale_(scale),
      layout_(StageRect{0, 0, bounds.width, bounds.height}, scale),
      statics(layout_),
      stage(Layer::make()),
      pools(Layer::make()),
      actors(Layer::make()),
      effects(Layer::make()),
      hud(Layer::make()),
      unknownHero(Layer::make()),
      heroPool(Layer::make()),
      pendingBadge(Layer::make()),
      bossBadge(Layer::make()),
      runeBadge(Layer::make()),
      waveTrack(Layer::make()),
      waveFill(Layer::make()),
      healthTrack(Layer::make()),
      healthFill(Layer::make()),
      library(artLibrary),
      mediaTime_(std::move(mediaTime)),
      rest_({.layout = layout_,
             .ground = statics.layout,
             .scale = scale_,
             .pools = pools,
             .actors = actors,
             .effects = effects,
             .hero = hero,
             .character =
                 [this](const std::string& sprite, const ArtRemap& remap, const std::string& loop, float glowStrength,
                        bool shadow, int shadowElevation) {
                     return character(sprite, remap, loop, glowStrength, shadow, shadowElevation);
                 },
             .icon = iconMaker(),
             .center = centerFinder(),
             .burst = burster()}),
      status_({.library = library,
               .scale = scale_,
               .layer = layer_,
               .pools = pools,
               .effects = effects,
               .pendingBadge = pendingBadge,
               .hero = hero,
               .boss = boss,
               .monsters = monsters,
               .running = running,
               .inkLayer = inkLayer,
               .inkBegin = inkBegin,
               .venomRim = venomRim,
               .transientLayers = transientLayers,
               .heroTextUntil = heroTextUntil,
               .numberOutline = numberOutline(),
               .icon = iconMaker(),
               .artLayer = artLayerMaker(),
               .transient = transientAdder(),
               .center = centerFinder(),
               .burst = burster(),
               .floatShown = [this](const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                                    double begin) { hits_.floatImage(image, centerX, bottom, rise, steps, begin); }}),
      hits_({.library = library,
             .scale = scale_,
             .layout = layout_,
             .layer = layer_,
             .effects = effects,
             .actors = actors,
             .hero = hero,
             .boss = boss,
             .numberBand = numberBand,
             .reduceMotion = reduceMotion,
             .batchHeroDies = batchHeroDies,
             .healthBarKept = healthBarKept,
             .heroTextUntil = heroTextUntil,
             .batchHitFlashes = batchHitFlashes,
             .bossOwnFrames = bossOwnFrames(),
             .numberOutline = numberOutline(),
             .heroNumberColor = heroNumberColor(),
             .behindSpiritsZ = behindSpiritsZ,
             .icon = iconMaker(),
             .artLayer = artLayerMaker(),
             .transient = transientAdder(),
             .heroRight = [this] { return heroRight(); },
             .actorsBut = [this](const SpriteNode* owner) { return actorsBut(owner); }}),
      alive_(std::make_shared<BattleScene*>(this)) {
    numberBand = SkyArc::numberBand(SkyArc::bandSprites(library, bandArt()));
    if (sky) {
        skyLayers = std::make_shared<SkyLayers>(statics, layout_, Rect{0, 0, bounds.width, bounds.height}, numberBand);
    }
    hero = std::make_shared<SpriteNode>("warrior", library, scale_, ArtRemap{}, "idle", 0.9f, sky, true, 0);

    nearest(heroPool);
    heroPool->setOpacity(0.22);
    static const RGBA heroLight = RGBA::hex("#ffb070");
    if (const auto pool = StaticArt::pool(24, 0.5, 18, 3.2, heroLight)) {
        heroPool->setContents(pool->image);
        heroPool->setFrame({layout_.bounds().minX() + scale_ * pool->x,
                            layout_.ground() - scale_ * (pool->top + pool->height), scale_ * pool->width,
                            scale_ * pool->height});
    }
    const double radius = std::max(std::min(bounds.height * 0.5, 8.0), 0.0);
    readyCue = std::make_unique<BossReadyCue>(layout_, library, StripShape{StripShape::Corners::bottom, radius});

    layers::Transaction::begin();
    buildTree(bounds);
    layers::Transaction::commit();
}

BattleScene::~BattleScene() = default;

void BattleScene::buildTree(Rect bounds) {
    layer_->setFrame(bounds);
    layer_->setBackgroundColor(fill(stage::black));
    layer_->setMasksToBounds(true);
    const Rect whole{0, 0, bounds.width, bounds.height};
    for (const LayerRef& container : {stage, pools, actors, effects, hud}) {
        container->setFrame(whole);
    }

    layer_->addSublayer(statics.backdrop);
    if (skyLayers) {
        layer_->addSublayer(skyLayers->skyTop);
        layer_->addSublayer(skyLayers->sky);
    }
    layer_->addSublayer(stage);
    layer_->addSublayer(statics.vignette);
    layer_->addSublayer(hud);
    statics.sky = skyLayers;

    if (skyLayers) {
        stage->addSublayer(skyLayers->objects);
    }
    stage->addSublayer(statics.far);
    stage->addSublayer(statics.ground);
    stage->addSublayer(pools);
    stage->addSublayer(actors);
    stage->addSublayer(effects);
    readyCue->attach(stage, statics.ground, actors, hud);

    pools->addSublayer(heroPool);
    hero->root()->setPosition({layout_.hero().x, layout_.hero().y});
    hero->root()->setZPosition(20);
    actors->addSublayer(hero->root());

    static const RGBA healthTrackColor = RGBA::hex("#3a1020");
    healthTrack->setBackgroundColor(fill(healthTrackColor));
    for (const LayerRef& bar : {healthTrack, healthFill, waveTrack, waveFill}) {
        bar->setHidden(true);
        bar->setAnchorPoint({0, 0});
        hud->addSublayer(bar);
    }
    const auto cyan = fill(stage::cyan);
    waveTrack->setBackgroundColor(cyan);
    waveTrack->setOpacity(0.12);
    waveFill->setBackgroundColor(cyan);
    waveFill->setOpacity(0.55);

    for (const LayerRef& badge : {pendingBadge, bossBadge, runeBadge}) {
        badge->setHidden(true);
        nearest(badge);
        hud->addSublayer(badge);
    }
    if (auto skull = EffectArt::image(EffectArt::skull(), 1)) {
        bossBadge->setFrame(
            {layout_.badges()[1].x, layout_.badges()[1].y, scale_ * skull->width(), scale_ * skull->height()});
        bossBadge->setContents(std::move(skull));
    }
    if (auto rune = EffectArt::image(EffectArt::rune(), 1)) {
        runeBadge->setFrame({layout_.badges()[2].x + scale_, layout_.badges()[2].y + scale_, scale_ * rune->width(),
                             scale_ * rune->height()});
        runeBadge->setContents(std::move(rune));
    }

    unknownHero->setContents(EffectArt::image(EffectArt::question(), 2));
    nearest(unknownHero);
    const Rect box = heroFrame();
    unknownHero->setFrame({std::round(box.x + box.width / 2 - 6 * scale_),
                           std::round(box.y + box.height / 2 - 8 * scale_), scale_ * 12, scale_ * 16});
    unknownHero->setHidden(true);
    actors->addSublayer(unknownHero);
}

const std::vector<std::string>& BattleScene::bandArt() {
    static const std::vector<std::string> names{"rat",  "roach",    "skeleton",  "bat",    "ghost", "goblin",
                                                "wolf", "mushroom", "beetle",    "orc",    "harpy", "yeti",
                                                "crab", "pirate",   "jellyfish", "spider", "mimic", "cultist"};
    return names;
}

const std::map<std::string, RGBA>& BattleScene::monsterColor() {
    static const std::map<std::string, RGBA> colors = [] {
        const RGBA beetle = RGBA::hex("#e4f45c");
        std::map<std::string, RGBA> m{{"beetle", beetle}, {"king", beetle}, {"boss", stage::rose}};
        const std::pair<const char*, const char*> ramps[] = {
            {"ghost", "GH"},   {"orc", "OR"},      {"slime", "M"},      {"harpy", "HP"}, {"yeti", "YT"},
            {"rat", "RT"},     {"troll", "TR"},    {"roach", "RC"},     {"crab", "CB"},  {"roachling", "RC"},
            {"pirate", "W"},   {"skeleton", "BN"}, {"jellyfish", "JF"}, {"bat", "BT"},   {"octopus", "OC"},
            {"tower", "GM"},   {"spider", "SP"},   {"goblin", "GB"},    {"mimic", "MW"}, {"wolf", "WF"},
            {"cultist", "CU"}, {"mushroom", "MS"}, {"lich", "LC"},
        };
        for (const auto& [sprite, ramp] : ramps) {
            m[sprite] = spark(ramp);
        }
        return m;
    }();
    return colors;
}

RGBA BattleScene::numberOutline() {
    static const RGBA color = RGBA::hex("#120a1c");
    return color;
}

RGBA BattleScene::heroNumberColor() {
    static const RGBA color = Ramps::named().at("O")[1];
    return color;
}

const std::set<std::string>& BattleScene::bossOwnFrames() {
    static const std::set<std::string> names{"tower", "king", "troll", "octopus", "lich"};
    return names;
}

const std::map<std::string, std::string>& BattleScene::scurryLoop() {
    static const std::map<std::string, std::string> loops{{"rat", "cue"}, {"wolf", "run"}, {"harpy", "fly"}};
    return loops;
}

RGBA BattleScene::spark(const std::string& ramp) {
    const auto& named = Ramps::named();
    const auto found = named.find(ramp);
    if (found == named.end()) {
        fatal("unknown ramp " + ramp);
    }
    const RGBA c = found->second[2];
    return {c.r, c.g, c.b, 255};
}

std::map<std::int64_t, std::int64_t> BattleScene::ranks(const std::set<std::int64_t>& slots) {
    std::map<std::int64_t, std::int64_t> out;
    std::int64_t rank = 0;
    for (const std::int64_t slot : slots) {
        out[slot] = rank++;
    }
    return out;
}

void BattleScene::setStripShape(StripShape shape) {
    layers::Transaction::begin();
    readyCue->setShape(shape);
    layers::Transaction::commit();
}

SpiritLayer& BattleScene::spirits() {
    if (!spirits_) {
        spirits_ = std::make_unique<SpiritLayer>(
            SpiritLayer::Context{.library = library,
                                 .scale = scale_,
                                 .layout = layout_,
                                 .ground = statics.layout,
                                 .actors = actors,
                                 .pools = pools,
                                 .effects = effects,
                                 .character =
                                     [this](const std::string& sprite, const ArtRemap& remap, const std::string& loop,
                                            float glowStrength, bool shadow, int shadowElevation) {
                                         return character(sprite, remap, loop, glowStrength, shadow, shadowElevation);
                                     },
                                 .beginTransient = [this](const LayerRef& layer) { beginTransient(layer); },
                                 .burst = burster()});
    }
    return *spirits_;
}

BattleScene::NodeRef BattleScene::character(const std::string& sprite, const ArtRemap& remap, const std::string& loop,
                                            float glowStrength, bool shadow, int shadowElevation) {
    auto node = std::make_shared<SpriteNode>(sprite, library, scale_, remap, loop, glowStrength, skyLayers != nullptr,
                                             shadow, shadowElevation);
    node->setTint(tint);
    if (node->shadow()) {
        layers::Transaction::begin();
        node->shadow()->setOpacity(shadowOpacity);
        layers::Transaction::commit();
    }
    return node;
}

Rect BattleScene::rect(const SpriteNode& node) const {
    const Point p = node.root()->position();
    const SpriteNode::Box& box = node.box();
    return {p.x + box.minX * scale_, p.y + box.minY * scale_, (box.maxX - box.minX) * scale_,
            (box.maxY - box.minY) * scale_};
}

Point BattleScene::center(const SpriteNode& node) const {
    const Rect r = rect(node);
    return {scale_ * std::round((r.x + r.width / 2) / scale_), scale_ * std::round((r.y + r.height / 2) / scale_)};
}

int BattleScene::heroRight() const {
    return static_cast<int>(std::trunc(hero->box().maxX + 6)) - 2;
}

stage::CenterFinder BattleScene::centerFinder() {
    return [this](const SpriteNode& node) { return center(node); };
}

stage::Burster BattleScene::burster() {
    return [this](Point at, RGBA color, double spread, double begin) { hits_.burst(at, color, spread, begin); };
}

stage::IconMaker BattleScene::iconMaker() {
    return [this](const std::string& key, const std::function<PixelBuffer()>& draw) { return icon(key, draw); };
}

stage::ArtLayerMaker BattleScene::artLayerMaker() {
    return [this](const raster::ImageRef& image, double left, double bottom, double width, double height) {
        return artLayer(image, left, bottom, width, height);
    };
}

stage::TransientAdder BattleScene::transientAdder() {
    return [this](const LayerRef& layer, AnimationGroup animations, const LayerRef& parent) {
        transient(layer, std::move(animations), parent);
    };
}

std::vector<HitEffects::NumberBox> BattleScene::actorsBut(const SpriteNode* owner) const {
    std::vector<HitEffects::NumberBox> boxes;
    const auto add = [&](const NodeRef& node) {
        if (!node || node.get() == owner || node->root()->isHidden() || node->root()->opacity() <= 0) {
            return;
        }
        const layers::Point p = node->root()->position();
        const SpriteNode::Box& box = node->box();
        const double x = (p.x - layout_.bounds().minX()) / scale_;
        const double y = (p.y - layout_.ground()) / scale_;
        boxes.push_back({x + box.minX,
                         x + box.maxX,
                         y + box.minY,
                         y + box.maxY,
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity(),
                         node.get(),
                         {}});
    };
    add(hero);
    add(boss);
    add(rest_.tomb());
    for (const auto& [slot, node] : monsters) {
        add(node);
    }
    if (spirits_ && spirits_->mode() == SpiritLayer::Mode::fight) {
        for (const auto& node : spirits_->allNodes()) {
            add(node);
        }
    }
    return boxes;
}

LayerRef BattleScene::artLayer(const raster::ImageRef& image, double left, double bottom, double width,
                               double height) const {
    LayerRef layer = Layer::make();
    layer->setContents(image);
    nearest(layer);
    layer->setFrame(
        {layout_.bounds().minX() + left * scale_, layout_.ground() + bottom * scale_, width * scale_, height * scale_});
    return layer;
}

void BattleScene::transient(const LayerRef& layer, AnimationGroup animations, const LayerRef& parent) {
    const bool fades = std::any_of(animations.animations.begin(), animations.animations.end(),
                                   [](const KeyframeAnimation& a) { return a.keyPath == "opacity"; });
    if (!fades) {
        const auto n = std::max<std::int64_t>(std::llround(animations.duration * 12), 1);
        animations.animations.push_back(inner("opacity", std::vector<double>{1.0}, {n}, false));
    }
    layer->setOpacity(0);
    animations.fillMode = layers::FillMode::forwards;
    animations.removedOnCompletion = false;
    beginTransient(layer);
    (parent ? parent : effects)->addSublayer(layer);
    layer->addAnimation(std::move(animations), "oneShot");
    layers::Transaction::commit();
}

void BattleScene::beginTransient(const layers::LayerRef& layer) {
    transientLayers[layer.get()] = layer;
    layers::Transaction::begin();
    layers::Transaction::setCompletionBlock([scene = weakHandle(), layer] {
        if (const auto alive = scene.lock()) {
            layer->removeFromSuperlayer();
            (*alive)->transientLayers.erase(layer.get());
        }
    });
}

}  // namespace kestrovan
