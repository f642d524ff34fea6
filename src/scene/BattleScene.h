#pragma once

// One battle stage: the whole layer tree in which the hero, the monsters, the
// boss, the spirits, the backdrop, the numbers and effects, the badges and
// bars are drawn, with the state the stage keeps between batches. Everything
// it shows is scheduled as keyframe animations from media times it is handed;
// temporary layers remove themselves through transaction completion blocks,
// which hold the scene weakly. Main thread only.

#include "backdrop/LandStill.h"
#include "core/GameState.h"
#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "hibit/NumberFont.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "placement/StripShape.h"
#include "raster/Image.h"
#include "scene/BattlePlan.h"
#include "scene/BossReadyCue.h"
#include "scene/EffectPixels.h"
#include "scene/HiBitLayout.h"
#include "scene/HitEffects.h"
#include "scene/RestCamp.h"
#include "scene/SceneCommand.h"
#include "scene/SkyLayers.h"
#include "scene/SpecialGate.h"
#include "scene/SpriteNode.h"
#include "scene/Stage.h"
#include "scene/StaticLayers.h"
#include "scene/StatusEffects.h"
#include "sky/SkyPalette.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrovan {

class SpiritLayer;
namespace testing {
class StageProbe;
}

// Only the stage's face, its construction and the few statics the program
// and the scene's own helpers need are public. Behind them, the members are
// grouped by the file that defines them:
//
//   tables, geometry, the sprite factory and
//   the transient layers                         BattleScene.cpp
//   playback of a batch                          BattleScenePlayback.cpp
//   the waves' commands                          BattleScenePlayWaves.cpp
//   the boss's commands                          BattleScenePlayBoss.cpp
//   the hero's commands                          BattleScenePlayHero.cpp
//   the spirits' commands                        BattleScenePlaySpirits.cpp
//   the effects' commands                        BattleScenePlayEffects.cpp
//   loops, badges and the match to a game state  BattleSceneSync.cpp
//   actor motion                                 BattleSceneMotion.cpp
//   spirit strikes                               BattleSceneStrikes.cpp
//   backdrop, sky and land                       BattleSceneBackdrop.cpp
//
// then the state: layers, backdrop, actors, playback, the batch's own, and the
// classes the stage owns, each handed only what it draws with:
//
//   the rest camp and the tomb (rest_)           RestCamp.h, RestCamp.cpp
//   status and aura effects (status_)            StatusEffects.h, StatusEffects.cpp
//   hits, numbers and particles (hits_)          HitEffects.h, HitEffects.cpp
//   the spirits (spirits_, made on first use)    SpiritLayer.h, SpiritLayer.cpp
class BattleScene final : public Stage {
    // Declared first: the layers below are built from them.
    layers::LayerRef layer_;
    double scale_;
    HiBitLayout layout_;

public:
    using MediaClock = std::function<double()>;

    // Builds the whole scene: `bounds` in points (only its size enters the
    // layout), `sky` for the sky layers and a sky-tinted hero; `mediaTime`
    // is the clock its animations are scheduled on.
    BattleScene(double scale, layers::Rect bounds, ArtLibrary& library, bool sky, MediaClock mediaTime);
    ~BattleScene() override;
    BattleScene(const BattleScene&) = delete;
    BattleScene& operator=(const BattleScene&) = delete;

    // The stage's face.
    const layers::LayerRef& layer() const override { return layer_; }
    void apply(const std::vector<SceneCommand>& commands, double now) override;
    void sync(const GameState& state, bool resting) override;
    void setRunning(bool value) override;
    void showUnknownHero() override;
    void setAppearance(const Appearance& value) override;
    void setLand(const LandStill& still, bool animated) override;
    void setSky(const std::optional<SkyRender>& render, bool animated) override;
    bool skyEnabled() const override { return skyLayers != nullptr; }
    void setReduceMotion(bool value) override;
    void setBadges(const Badges& badges) override;
    StripShape stripShape() const override { return readyCue->shape(); }
    void setStripShape(StripShape shape) override;
    std::optional<double> bossReadySince() const override { return readySince; }
    void carryOver(const Stage* previous) override;
    void setSpecialClock(SpecialGate::Clock clock) override;

    // The wave bar's share of a game state: the waves fought of the stage,
    // or full while the stage's boss waits.
    static double waveProgress(const GameState& state);
    // Seconds a scene takes to rebake its hero in the class's sample look.
    static double rebakeSeconds(HeroClass heroClass, ArtLibrary& library);
    // The colour of a monster's bursts, by sprite (the playback's helpers
    // read it too).
    static const std::map<std::string, RGBA>& monsterColor();

private:
    // What the tests observe of the stage behind its face.
    friend class testing::StageProbe;

    using NodeRef = std::shared_ptr<SpriteNode>;
    using NodeID = const SpriteNode*;

    enum class HeroAction { attack, special };

    struct Target {
        enum class Kind { monster, boss };
        Kind kind = Kind::boss;
        std::int64_t slot = 0;
        static Target monster(std::int64_t slot) { return {Kind::monster, slot}; }
        static Target boss() { return {Kind::boss, 0}; }
        friend bool operator==(const Target& a, const Target& b) {
            return a.kind == b.kind && (a.kind == Kind::boss || a.slot == b.slot);
        }
    };

    using HitFlash = HitEffects::HitFlash;

    struct Deaths {
        std::set<std::int64_t> live;
        std::set<std::int64_t> removed;
        std::optional<double> end;
    };

    static constexpr double behindSpiritsZ = 9.25;
    static constexpr double bossLongWait = 600;

    // ---- Tables, geometry and the sprite factory (BattleScene.cpp) -----------------------------

    static const std::vector<std::string>& bandArt();
    static RGBA numberOutline();
    static RGBA heroNumberColor();
    static const std::set<std::string>& bossOwnFrames();
    static const std::map<std::string, std::string>& scurryLoop();

    // A named ramp's third colour, opaque; an unknown ramp stops the program.
    static RGBA spark(const std::string& ramp);
    // The slots in ascending order, each mapped to its index (the front monster is 0).
    static std::map<std::int64_t, std::int64_t> ranks(const std::set<std::int64_t>& slots);
    template <class V>
    static std::map<std::int64_t, std::int64_t> ranks(const std::map<std::int64_t, V>& bySlot) {
        std::set<std::int64_t> slots;
        for (const auto& [slot, value] : bySlot) {
            slots.insert(slot);
        }
        return ranks(slots);
    }

    double scale() const { return scale_; }
    const HiBitLayout& layout() const { return layout_; }
    Land land() const { return land_; }
    // Media time now, on the clock the stage was built with.
    double mediaNow() const { return mediaTime_(); }

    // The spirit layer, made on first use.
    SpiritLayer& spirits();

    // The scene's sprite factory.
    NodeRef character(const std::string& sprite, const ArtRemap& remap, const std::string& loop, float glowStrength,
                      bool shadow, int shadowElevation);

    layers::Rect rect(const SpriteNode& node) const;
    layers::Point center(const SpriteNode& node) const;
    layers::Rect heroFrame() const { return rect(*hero); }
    // A hold on the scene for completion blocks: empty once the scene is gone.
    std::weak_ptr<BattleScene*> weakHandle() const { return alive_; }
    int heroRight() const;
    // The sprite boxes of the actors on the stage but one, for the numbers to keep off.
    std::vector<HitEffects::NumberBox> actorsBut(const SpriteNode* owner) const;

    void buildTree(layers::Rect bounds);
    // A layer whose art box starts at art x `left`, `bottom` rows above the
    // ground line, `width` x `height` art pixels, with nearest filters.
    layers::LayerRef artLayer(const raster::ImageRef& image, double left, double bottom, double width,
                              double height) const;
    // Begins a transaction that keeps `layer` among the transient layers until
    // it completes, then takes it off the stage. The caller adds the layer's
    // animations and commits.
    void beginTransient(const layers::LayerRef& layer);
    // Adds `layer` to `parent` (the effects without one) with its animations,
    // as a transient layer that shows only while they run.
    void transient(const layers::LayerRef& layer, layers::AnimationGroup group, const layers::LayerRef& parent);

    // ---- Playback of a batch (BattleScenePlayback.cpp) -----------------------------------------

    // Plays the hero's "attack" or "special" and returns when its blow lands.
    double playHero(const std::string& name, double begin);
    // Clears the per-batch fields and sets up the ones computed from the whole batch.
    void resetBatch(const std::vector<SceneCommand>& commands);
    // `apply` hands each command to its handler below (effects only while
    // running); a handler plays its command from `now`, the hero's blow
    // landing at `hit`, with the batch's fields set up.

    // ---- The waves' commands (BattleScenePlayWaves.cpp) ----------------------------------------

    void play(const command::SpawnWave& c, double now, double hit);
    void play(const command::MonsterJoin& c, double now, double hit);
    void play(const command::Fade& c, double now, double hit);
    void play(const command::MonsterRevive& c, double now, double hit);
    void play(const command::MonsterLunge& c, double now, double hit);
    void play(const command::MonsterPounce& c, double now, double hit);
    void play(const command::MonsterFrostStrike& c, double now, double hit);
    void play(const command::MonsterHeavyBlow& c, double now, double hit);
    void play(const command::MonsterShot& c, double now, double hit);
    void play(const command::MonsterDive& c, double now, double hit);
    void play(const command::MonsterWindup& c, double now, double hit);
    void play(const command::MonsterSting& c, double now, double hit);
    void play(const command::MonsterCapped& c, double now, double hit);
    void play(const command::MonsterMiss& c, double now, double hit);
    void play(const command::MonsterBlock& c, double now, double hit);
    void play(const command::PackCall& c, double now, double hit);
    void play(const command::MonsterHealCast& c, double now, double hit);
    void play(const command::MonsterHealed& c, double now, double hit);
    void play(const command::MonsterEnvenom& c, double now, double hit);
    // The monster in `slot`, none for the boss.
    NodeRef monsterNode(std::int64_t slot) const;
    // Plays the sprite's "cue" once under `key`.
    static void cue(SpriteNode& node, double at, const std::string& key);

    // ---- The boss's commands (BattleScenePlayBoss.cpp) -----------------------------------------

    void play(const command::BossEnter& c, double now, double hit);
    void play(const command::BossRage& c, double now, double hit);
    void play(const command::BossDefeated& c, double now, double hit);
    void play(const command::BossLeave& c, double now, double hit);
    void play(const command::BossCrack& c, double now, double hit);
    void play(const command::BossBrood& c, double now, double hit);
    void play(const command::BossRegen& c, double now, double hit);
    void play(const command::BossPoisoned& c, double now, double hit);
    void play(const command::BossInk& c, double now, double hit);
    void play(const command::BossBolt& c, double now, double hit);
    // Whether a boss of this sprite is on stage.
    bool bossIs(const char* sprite) const;
    // The troll's regeneration or poisoned cue, `animation` played at `hit`.
    void trollCue(const std::string& animation, double hit);

    // ---- The hero's commands (BattleScenePlayHero.cpp) -----------------------------------------

    void play(const command::HeroPlus& c, double now, double hit);
    void play(const command::HeroWhiteFlash& c, double now, double hit);
    void play(const command::HeroDeath& c, double now, double hit);
    void play(const command::HeroRespawn& c, double now, double hit);
    void play(const command::HeroGlow& c, double now, double hit);
    void play(const command::HeroFlash& c, double now, double hit);
    void play(const command::HeroBlink& c, double now, double hit);
    void play(const command::HeroFreeze& c, double now, double hit);
    void play(const command::HeroZap& c, double now, double hit);
    void play(const command::HeroInk& c, double now, double hit);
    void play(const command::HeroInkClear& c, double now, double hit);
    void play(const command::HeroPoison& c, double now, double hit);
    void play(const command::Shield& c, double now, double hit);

    // ---- The spirits' commands (BattleScenePlaySpirits.cpp) ------------------------------------

    void play(const command::SpiritsChanged& c, double now, double hit);
    void play(const command::SpiritAttack& c, double now, double hit);

    // ---- The effects' commands (BattleScenePlayEffects.cpp) ------------------------------------

    void play(const command::BugHit& c, double now, double hit);
    void play(const command::Burst& c, double now, double hit);
    void play(const command::Coin& c, double now, double hit);
    void play(const command::Star& c, double now, double hit);
    void play(const command::Skull& c, double now, double hit);
    void play(const command::Tint& c, double now, double hit);
    void play(const command::Number& c, double now, double hit);
    void play(const command::ExplosionNumbers& c, double now, double hit);
    void play(const command::ItemGlint& c, double now, double hit);
    // The burst colour of a monster's or the boss's sprite.
    static RGBA colorOf(const SpriteNode& node);

    // ---- Loops, badges and the match to a game state (BattleSceneSync.cpp) ---------------------

    void startLoops();
    void startLoopsAt(double t);
    void stopStage();
    void heroLookChanged();
    void updateBadges(std::int64_t pending, bool bossReady, bool rebirthWorth, std::optional<double> waves,
                      std::optional<double> health);
    // The badge and bar values of a game state, as the strip shows them after a batch.
    struct BadgeValues {
        std::int64_t pending = 0;
        bool bossReady = false;
        BossKind readyBoss = BossKind::bugBoss;
        bool rebirthWorth = false;
        double waves = 0;
        double health = 0;
    };
    static BadgeValues badgeValues(const GameState& state);
    static BossKind landBoss(Land land);
    void setReadyCue(bool ready, bool shown);
    void startReadyCue(double begin);
    void setHero(HeroClass heroClass);
    void addBoss();
    void removeBoss();
    void addMonster(std::int64_t slot, const std::string& art);
    void clearMonsters();
    void dropTransients();
    void relayoutMonsters(std::optional<double> begin, const std::map<std::int64_t, std::int64_t>& walks);
    void showShield();
    void showVenomRim();
    void removeVenomRim();
    static void stopAll(const layers::LayerRef& layer);
    raster::ImageRef icon(const std::string& key, const std::function<PixelBuffer()>& draw);
    // icon, artLayer, transient, center and the hits' burst, as the parts the
    // stage owns take them.
    stage::IconMaker iconMaker();
    stage::ArtLayerMaker artLayerMaker();
    stage::TransientAdder transientAdder();
    stage::CenterFinder centerFinder();
    stage::Burster burster();
    static PixelBuffer pendingDot();

    // ---- Actor motion (BattleSceneMotion.cpp) --------------------------------------------------

    NodeRef node(std::int64_t slot) const;
    double landing(std::int64_t slot, double time) const;
    std::int64_t rankOf(std::int64_t slot) const;
    void slide(SpriteNode& node, double begin, bool shuffle);
    static bool drops(const std::string& sprite, std::int64_t slot, bool reduceMotion);
    void drop(SpriteNode& node, double now, double begin);
    void move(const layers::LayerRef& layer, const std::string& keyPath, const std::vector<std::int64_t>& offsets,
              std::int64_t steps, double begin, const std::string& key, bool backwards) const;
    double bugAttack(SpriteNode& node, double begin, const std::string& animation);
    double die(const NodeRef& node, double begin, bool animate, const std::optional<std::string>& then);
    // Slides an actor off the stage; gives when it is gone.
    double slideOut(const NodeRef& node, bool animate, double begin);
    void leaveBrood(bool animate, double begin);
    void heroDied(bool animate, double begin);
    // How long the fallen hero flickers out before its tomb rises.
    static constexpr double heroFallSeconds = 0.5;
    void heroRespawned(bool animate, double begin);
    void setBossPool();
    void shake(double begin);
    void blink(SpriteNode& node, const std::vector<float>& values, const std::vector<std::int64_t>& steps,
               double begin);
    void hide(SpriteNode& node, double from, double until);
    void replayHitFlashes(SpriteNode& node);

    // ---- Spirit strikes (BattleSceneStrikes.cpp) -----------------------------------------------

    void spiritStrike(SpiritID spirit, const std::vector<SpiritShotHit>& hits, double now);
    void endSpiritStrikes(double now);
    layers::LayerRef rimPool(RGBA color);

    // ---- Backdrop, sky and land (BattleSceneBackdrop.cpp) --------------------------------------

    void startMotion();
    std::shared_ptr<MotionLayers> makeMotion();
    void landFadeEnded(std::int64_t generation);
    void setShadowOpacity(float opacity);
    void applyBackdrop(Land newLand, const raster::ImageRef& far, const raster::ImageRef& ground,
                       const std::vector<MotionTrack>& tracks, bool animated,
                       const std::vector<layers::LayerRef>& alsoFading, const std::function<void()>& applyRest);
    std::vector<NodeRef> tintedNodes() const;
    std::vector<NodeRef> shadowedNodes() const;
    // The given nodes that exist, then every monster and spirit.
    std::vector<NodeRef> actorNodes(std::initializer_list<NodeRef> fixed) const;
    static constexpr double landFadeSeconds = 1.5;
    static constexpr const char* landFadeKey = "transition";

    // ---- State: layers -------------------------------------------------------------------------

    StaticLayers statics;
    std::shared_ptr<SkyLayers> skyLayers;
    layers::LayerRef stage;
    layers::LayerRef pools;
    layers::LayerRef actors;
    layers::LayerRef effects;
    layers::LayerRef hud;
    layers::LayerRef unknownHero;
    layers::LayerRef heroPool;
    layers::LayerRef pendingBadge;
    layers::LayerRef bossBadge;
    layers::LayerRef runeBadge;
    layers::LayerRef waveTrack;
    layers::LayerRef waveFill;
    layers::LayerRef healthTrack;
    layers::LayerRef healthFill;
    std::unique_ptr<BossReadyCue> readyCue;
    // The art the layers are baked from.
    ArtLibrary& library;
    int numberBand = 0;
    std::map<std::string, std::map<std::string, std::string>> appearance;

    // ---- State: backdrop, sky and land ---------------------------------------------------------

    SkyTint tint;
    float shadowOpacity = 0.6f;
    std::shared_ptr<MotionLayers> motion;
    bool litBySky = false;
    std::optional<std::map<std::string, std::vector<RGBA>>> motionColors;
    std::optional<double> stepOrigin;
    std::int64_t fadeGeneration = 0;
    Land land_ = Land::ruins;

    // ---- State: actors -------------------------------------------------------------------------

    NodeRef hero;
    std::map<std::int64_t, double> spiritArrivals;
    std::map<NodeID, std::pair<NodeRef, double>> spiritDeaths;
    std::optional<HeroClass> heroClass;
    std::optional<GameState> state;
    std::map<std::int64_t, NodeRef> monsters;
    NodeRef boss;
    bool bossEnraged = false;
    BossKind bossKind = BossKind::bugBoss;
    bool bossCracked = false;
    layers::LayerRef bossPool;
    std::unordered_map<RGBA, layers::LayerRef> rimPools;
    layers::LayerRef shieldRing;
    layers::LayerRef inkLayer;
    std::optional<double> inkBegin;
    std::optional<std::int64_t> syncedInk;
    std::vector<layers::LayerRef> venomRim;
    // Since when the boss-ready cue shows.
    std::optional<double> readySince;
    bool arrivalPending = false;
    // When the last boss to leave or fall is off the stage: the gate's cue
    // waits for it, so that one boss shows at a time.
    std::optional<double> bossGoneAt;
    bool reduceMotion = false;
    std::unique_ptr<SpiritLayer> spirits_;

    // ---- State: playback -----------------------------------------------------------------------

    MediaClock mediaTime_;
    SpecialGate gate;
    double heroBusyUntil = 0;
    bool running = false;
    bool resting = false;
    bool slideIn = true;
    std::map<const layers::Layer*, layers::LayerRef> transientLayers;
    // Whether the stage keeps a health bar (the strip does, the panel does
    // not): the hero's numbers then keep clear of its place, shown or not,
    // since it may come with the very batch they show in.
    bool healthBarKept = false;
    std::map<std::string, raster::ImageRef> icons;

    // ---- State: the batch being played ---------------------------------------------------------

    std::set<std::int64_t> batchFading;
    std::set<std::int64_t> batchStrikes;
    std::set<std::int64_t> batchSpores;
    bool batchHeroDies = false;
    std::optional<double> batchBroodEnd;
    std::optional<std::pair<std::string, double>> batchBossCue;
    bool batchBossInks = false;
    bool batchBossRages = false;
    std::optional<double> batchInkAt;
    std::optional<Deaths> batchDeaths;
    double heroTextUntil = 0;
    std::optional<double> bugStrike;
    std::map<NodeID, std::vector<HitFlash>> batchHitFlashes;
    std::map<std::int64_t, double> batchHealAt;
    std::set<std::int64_t> batchEnvenoms;

    // ---- State: the classes the stage owns -----------------------------------------------------

    // The camp and the tomb, handed the layers above and the actors' hero.
    RestCamp rest_;
    // The actors' status effects, handed the layers above, the actors, the
    // ink and venom layers and the playback's transient layers.
    StatusEffects status_;
    // The hits, numbers and particles, handed the layers above, the hero and
    // the boss, the batch's values they read and the playback's helpers.
    HitEffects hits_;

    // Declared last: completion blocks hold it weakly.
    std::shared_ptr<BattleScene*> alive_;
};

}  // namespace kestrovan
