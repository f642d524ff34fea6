#pragma once

// The battle stage as the windows and feeds see it: what they hand it (the
// batches of commands, the game's state, the hero's looks, the land, the sky,
// the strip's badges and shape) and the one layer tree they draw. Everything
// else about a stage (its actors, effects and the state it keeps between
// batches) stays behind this face. `BattleScene` is the stage; a feed's tests
// pass their own.
//
// Main thread only. Animations are scheduled on the media time the stage was
// built with, and a batch plays from the media time it is handed.

#include "backdrop/LandStill.h"
#include "core/GameState.h"
#include "core/Identifiers.h"
#include "hibit/HeroLook.h"
#include "layers/Layer.h"
#include "placement/StripShape.h"
#include "scene/SceneCommand.h"
#include "scene/SkyLayers.h"
#include "scene/SpecialGate.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

class Stage {
public:
    // What the strip shows over its battle: the pending-choice dot, the
    // boss-ready cue, the rebirth rune and the wave and health bars (a bar
    // without a value is not shown). The default shows none of them.
    struct Badges {
        std::int64_t pending = 0;
        bool bossReady = false;
        BossKind readyBoss = BossKind::bugBoss;
        bool rebirthWorth = false;
        std::optional<double> waves;
        std::optional<double> health;
        friend bool operator==(const Badges&, const Badges&) = default;
    };

    virtual ~Stage() = default;

    // The root of the layer tree a window draws.
    virtual const layers::LayerRef& layer() const = 0;

    // Plays one batch from media time `now` (dropped while resting).
    virtual void apply(const std::vector<SceneCommand>& commands, double now) = 0;
    // Makes the stage match a game state at once, without animation.
    virtual void sync(const GameState& state, bool resting) = 0;
    // Starts or stops the stage's loops.
    virtual void setRunning(bool running) = 0;
    // Shows a hero of no known class and nothing else, for a game not loaded.
    virtual void showUnknownHero() = 0;

    // The hero's looks by class; the hero is rebuilt only when they change how it looks.
    virtual void setAppearance(const Appearance& appearance) = 0;
    virtual void setLand(const LandStill& still, bool animated) = 0;
    virtual void setSky(const std::optional<SkyRender>& render, bool animated) = 0;
    // Whether the stage was built with the sky's layers.
    virtual bool skyEnabled() const = 0;
    virtual void setReduceMotion(bool reduceMotion) = 0;

    // The strip's own decorations.
    virtual void setBadges(const Badges& badges) = 0;
    virtual StripShape stripShape() const = 0;
    virtual void setStripShape(StripShape shape) = 0;
    // Since when the boss-ready cue has shown, in media time, if it shows.
    virtual std::optional<double> bossReadySince() const = 0;
    // Takes over the boss-ready cue's age and the strip's shape from the stage
    // this one replaces, or starts both afresh without one.
    virtual void carryOver(const Stage* previous) = 0;
    // The clock the hero's specials are paced on (the system uptime unless set).
    virtual void setSpecialClock(SpecialGate::Clock clock) = 0;
};

}  // namespace kestrovan
