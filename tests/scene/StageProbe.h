#pragma once

// What the tests see of a battle stage behind its face: its layers and
// actors, the state it keeps between batches and within one, its tables, and
// its effects played one at a time. The windows and feeds never need any of
// it; a test that can observe the same through the layer tree does so.

#include "scene/BattleScene.h"
#include "scene/SpiritLayer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrovan::testing {

class StageProbe {
public:
    using NodeRef = BattleScene::NodeRef;
    using NodeID = BattleScene::NodeID;
    using HitFlash = BattleScene::HitFlash;

    explicit StageProbe(BattleScene& scene) : s_(scene) {}

    // ---- Tables ----

    static const std::vector<std::string>& bandArt() { return BattleScene::bandArt(); }
    static RGBA numberOutline() { return BattleScene::numberOutline(); }
    static RGBA heroNumberColor() { return BattleScene::heroNumberColor(); }
    static const std::map<std::string, std::string>& scurryLoop() { return BattleScene::scurryLoop(); }
    static RGBA spark(const std::string& ramp) { return BattleScene::spark(ramp); }
    static std::map<std::int64_t, std::int64_t> ranks(const std::set<std::int64_t>& slots) {
        return BattleScene::ranks(slots);
    }
    static double digitWidth() { return HitEffects::digitWidth(); }
    // The depth of the sheets drawn behind the spirits.
    static constexpr double behindSpiritsZ = BattleScene::behindSpiritsZ;
    // The key of the animations that fade one land into the next.
    static constexpr const char* landFadeKey = BattleScene::landFadeKey;

    // ---- Geometry and sprites ----

    double scale() const { return s_.scale(); }
    const HiBitLayout& layout() const { return s_.layout(); }
    Land land() const { return s_.land(); }
    layers::Point center(const SpriteNode& node) const { return s_.center(node); }
    layers::Rect heroFrame() const { return s_.heroFrame(); }
    int heroRight() const { return s_.heroRight(); }
    NodeRef character(const std::string& sprite, const ArtRemap& remap, const std::string& loop, float glowStrength,
                      bool shadow, int shadowElevation) {
        return s_.character(sprite, remap, loop, glowStrength, shadow, shadowElevation);
    }
    SpiritLayer& spirits() { return s_.spirits(); }

    // ---- Layers ----

    const StaticLayers& statics() const { return s_.statics; }
    const std::shared_ptr<SkyLayers>& skyLayers() const { return s_.skyLayers; }
    const layers::LayerRef& stage() const { return s_.stage; }
    const layers::LayerRef& pools() const { return s_.pools; }
    const layers::LayerRef& actors() const { return s_.actors; }
    const layers::LayerRef& effects() const { return s_.effects; }
    const layers::LayerRef& hud() const { return s_.hud; }
    const layers::LayerRef& unknownHero() const { return s_.unknownHero; }
    const layers::LayerRef& heroPool() const { return s_.heroPool; }
    const layers::LayerRef& pendingBadge() const { return s_.pendingBadge; }
    const layers::LayerRef& bossBadge() const { return s_.bossBadge; }
    const layers::LayerRef& runeBadge() const { return s_.runeBadge; }
    const layers::LayerRef& waveTrack() const { return s_.waveTrack; }
    const layers::LayerRef& waveFill() const { return s_.waveFill; }
    const layers::LayerRef& healthTrack() const { return s_.healthTrack; }
    const layers::LayerRef& healthFill() const { return s_.healthFill; }
    BossReadyCue& readyCue() const { return *s_.readyCue; }
    // The pool of light under the spirits' rim light of a colour, made on first use.
    layers::LayerRef rimPool(RGBA color) { return s_.rimPool(color); }
    // The images the stage drew once and keeps, by name.
    const std::map<std::string, raster::ImageRef>& icons() const { return s_.icons; }

    // ---- Backdrop ----

    const SkyTint& tint() const { return s_.tint; }
    float shadowOpacity() const { return s_.shadowOpacity; }
    // Lights the actors made from now on as under a sky, without a sky render.
    void light(SkyTint tint, float shadowOpacity) {
        s_.tint = tint;
        s_.shadowOpacity = shadowOpacity;
    }
    const std::shared_ptr<MotionLayers>& motion() const { return s_.motion; }
    bool litBySky() const { return s_.litBySky; }
    // Land fades are counted; a fade's end acts only for the latest.
    std::int64_t fadeGeneration() const { return s_.fadeGeneration; }
    void landFadeEnded(std::int64_t generation) { s_.landFadeEnded(generation); }

    // ---- Actors ----

    const NodeRef& hero() const { return s_.hero; }
    const std::optional<HeroClass>& heroClass() const { return s_.heroClass; }
    const std::map<std::int64_t, NodeRef>& monsters() const { return s_.monsters; }
    // Stands a sprite in a monster's slot, as the stage's own monsters stand.
    void standMonster(std::int64_t slot, const NodeRef& node) {
        s_.actors->addSublayer(node->root());
        s_.monsters[slot] = node;
    }
    const NodeRef& boss() const { return s_.boss; }
    void setBoss(NodeRef node) { s_.boss = std::move(node); }
    bool bossEnraged() const { return s_.bossEnraged; }
    const layers::LayerRef& bossPool() const { return s_.bossPool; }
    const NodeRef& campfire() const { return s_.rest_.campfire(); }
    const NodeRef& tomb() const { return s_.rest_.tomb(); }
    const std::vector<layers::LayerRef>& restLayers() const { return s_.rest_.restLayers(); }
    const std::vector<layers::LayerRef>& restZ() const { return s_.rest_.restZ(); }
    const layers::LayerRef& inkLayer() const { return s_.inkLayer; }
    const std::optional<double>& inkBegin() const { return s_.inkBegin; }
    // The boss's ink a sync found, still to play when the loops start.
    const std::optional<std::int64_t>& syncedInk() const { return s_.syncedInk; }
    const std::vector<layers::LayerRef>& venomRim() const { return s_.venomRim; }
    void setVenomRim(std::vector<layers::LayerRef> rim) { s_.venomRim = std::move(rim); }
    bool arrivalPending() const { return s_.arrivalPending; }
    bool reduceMotion() const { return s_.reduceMotion; }
    void setReduceMotionFlag(bool value) { s_.reduceMotion = value; }
    // When each monster's spirit shot lands, by slot.
    const std::map<std::int64_t, double>& spiritArrivals() const { return s_.spiritArrivals; }
    // The monsters a spirit's shot kills, with when they die.
    const std::map<NodeID, std::pair<NodeRef, double>>& spiritDeaths() const { return s_.spiritDeaths; }
    void addSpiritDeath(NodeID id, NodeRef node, double at) { s_.spiritDeaths[id] = {std::move(node), at}; }

    // ---- Playback ----

    SpecialGate& gate() const { return s_.gate; }
    double heroBusyUntil() const { return s_.heroBusyUntil; }
    void setHeroBusyUntil(double t) { s_.heroBusyUntil = t; }
    bool running() const { return s_.running; }
    // Marks the stage as running without starting its loops.
    void setRunningFlag(bool value) { s_.running = value; }
    bool resting() const { return s_.resting; }
    bool slideIn() const { return s_.slideIn; }
    // The layers that take themselves off the stage when their animations end.
    const std::map<const layers::Layer*, layers::LayerRef>& transientLayers() const { return s_.transientLayers; }
    std::int64_t burstCount() const { return s_.hits_.burstCount(); }
    // The numbers and words shown or still to show, with the sprites they stand for.
    const std::vector<HitEffects::NumberBox>& shownNumbers() { return s_.hits_.shownNumbers(); }
    double heroTextUntil() const { return s_.heroTextUntil; }
    // The numbers and heal pluses asked for, and those that found no place.
    const HitEffects::Placings& numberPlacings() const { return s_.hits_.numberPlacings(); }
    const HitEffects::Placings& plusPlacings() const { return s_.hits_.plusPlacings(); }

    // ---- The batch being played ----

    void resetBatch(const std::vector<SceneCommand>& commands) { s_.resetBatch(commands); }
    const std::set<std::int64_t>& batchStrikes() const { return s_.batchStrikes; }
    void setBatchHeroDies(bool value) { s_.batchHeroDies = value; }
    const std::map<NodeID, std::int64_t>& batchNumbers() const { return s_.hits_.batchNumbers(); }
    const std::map<NodeID, double>& batchNumberBegins() const { return s_.hits_.batchNumberBegins(); }
    const std::optional<double>& bugStrike() const { return s_.bugStrike; }
    const std::map<NodeID, std::vector<HitFlash>>& batchHitFlashes() const { return s_.batchHitFlashes; }

    // ---- Effects, one at a time ----

    void whiteFlash(double begin) { s_.hits_.whiteFlash(begin); }
    void burst(layers::Point at, RGBA color, double spread, double begin) { s_.hits_.burst(at, color, spread, begin); }
    void coin(double x, double begin) { s_.hits_.coin(x, begin); }
    void number(std::int64_t value, NumberStyle style, SpriteNode& over, double begin, bool stagger) {
        s_.hits_.number(value, style, over, begin, stagger);
    }
    void floatImage(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps, double begin) {
        s_.hits_.floatImage(image, centerX, bottom, rise, steps, begin);
    }
    void hitFlash(SpriteNode& node, double begin, bool spirit) { s_.hits_.hitFlash(node, begin, spirit); }
    void hitCue(SpriteNode& node, double begin, double hit) { s_.hits_.hitCue(node, begin, hit); }
    void flinch(double begin) { s_.hits_.flinch(begin); }
    void streak(int muzzle, double begin) { s_.hits_.streak(muzzle, begin); }
    void overMonsters(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin) {
        s_.hits_.overMonsters(frames, begin);
    }
    void edgeLight(SpriteNode& node, RGBA color, const std::vector<float>& values, double begin) {
        s_.status_.edgeLight(node, color, values, begin);
    }
    void pulse(const layers::LayerRef& layer, double begin) { s_.status_.pulse(layer, begin); }
    void clearInk(double at) { s_.status_.clearInk(at); }
    void levelUp(double begin) { s_.status_.levelUp(begin); }
    void glint(Rarity rarity, double begin) { s_.status_.glint(rarity, begin); }
    void freezeHero(double begin) { s_.status_.freezeHero(begin); }
    void inkCloud(std::int64_t seconds, double begin) { s_.status_.inkCloud(seconds, begin); }
    void healFlash(SpriteNode& node, double begin) { s_.status_.healFlash(node, begin); }
    void blinkVenomRim(double begin) { s_.status_.blinkVenomRim(begin); }
    void showRest() { s_.rest_.showRest(); }
    void startRestLoops(double begin) { s_.rest_.startRestLoops(begin); }
    void removeRest() { s_.rest_.removeRest(); }
    void showTomb(std::optional<double> begin) { s_.rest_.showTomb(begin); }

private:
    BattleScene& s_;
};

}  // namespace kestrovan::testing
