#pragma once

// What keeps a battle stage in step with the game: every batch of the game's
// events played through a choreographer, the game's state on a change of
// rest, the hero's looks, the land, the sky and the desktop's reduce-motion
// setting. It never feeds anything back to the game. The strip and the
// panel's Battle tab each have one, of their own kind:
//
// - the strip's plays at most six effects a batch, puts the pending-choice,
//   boss, rebirth, wave and health badges up after every batch, and syncs the
//   stage to the new run after a rebirth; its stage is replaced whenever the
//   strip's size, scale or sky changes, and the new one takes the old one's
//   boss-ready age and shape over;
// - the panel's drops no effect and clears the badges (the Battle tab draws
//   its own); there is one feed per showing of the panel's scene, so nothing
//   that happened while the panel was away is replayed.
//
// A land change is applied once per revision and animated only when it came
// from play after the stage was built; a sky render is applied once per
// revision and fades only once the game's land moved past the one the stage
// was built at. Without a stage every call but the bookkeeping does nothing.
//
// Main thread only. The controller holds the feed's sink, the sink holds the
// feed weakly, and the feed holds the controller weakly.

#include "app/LandTracker.h"
#include "app/PanelLandChange.h"
#include "backdrop/LandStill.h"
#include "game/GameController.h"
#include "scene/BattleScene.h"
#include "scene/Choreographer.h"
#include "scene/SkyLayers.h"
#include "scene/Stage.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace kestrovan {

class StageFeed : public std::enable_shared_from_this<StageFeed> {
public:
    // The panel's stage in points, two points an art pixel.
    static constexpr double panelWidth = 438;
    static constexpr double panelHeight = 144;
    static constexpr double panelScale = 2;

    // What sets the two feeds apart.
    struct Kind {
        // The most effects one batch plays; the rest are dropped.
        std::int64_t eventCap;
        // Whether the strip's badges go up after every batch; otherwise they
        // are cleared whenever the stage is synced.
        bool badges;
        // Whether a batch holding a rebirth is followed by a sync to the new run.
        bool syncAfterRebirth;
    };
    static constexpr Kind strip{6, true, true};
    static constexpr Kind panel{std::numeric_limits<std::int64_t>::max(), false, false};

    struct Environment {
        // Media time in seconds: what a batch is played from.
        std::function<double()> now;
        // The desktop's reduce-motion setting now.
        std::function<bool()> reduceMotion = [] { return false; };
        // Calls the observer on every change of that setting; gives the
        // function that stops the calls. None leaves the changes to the
        // feed's owner (`setReduceMotion`).
        std::function<std::function<void()>(std::function<void()>)> observeReduceMotion;
    };

    static std::shared_ptr<StageFeed> make(Kind kind, const std::shared_ptr<GameController>& controller,
                                           Environment environment);
    StageFeed(const StageFeed&) = delete;
    StageFeed& operator=(const StageFeed&) = delete;
    ~StageFeed();

    // Feeds `stage` from now on; the stage fed before stops running. The new
    // stage opens on the last land still given (never animated), the sky
    // (never faded), the hero's looks, the old stage's boss-ready age and
    // shape and the reduce-motion setting, in that order. It counts as built
    // at the land revision reached so far.
    void attach(std::shared_ptr<Stage> stage, const std::optional<SkyRender>& sky);
    // The clock for the stages this feed plays: the start of the art's step
    // that media time is in, the moment its batches are played from, so
    // that what a stage begins itself (its loops, a rebuild) keeps in step
    // with them.
    std::function<double()> stageClock() const;
    // Plays every batch of the game from now on, until `stop`.
    void listen();
    // Plays one batch: its effects from the step of media time now (see
    // `stageClock`), then the sync after a rebirth and the badges as the kind
    // asks.
    void play(const GameEvents& events, const GameState& state);
    // Shows the game as it stands, when one is loaded (the hero's looks, then
    // the state, resting or not), clears the badges as the kind asks, and
    // starts or stops the stage's loops.
    void show(bool resting, bool running);
    // The hero of no known class and nothing else, for a game not loaded.
    void showUnknownHero();
    void setRunning(bool running);

    void setAppearance(const GameController::Appearance& appearance);
    // Shows the game at this rest, its loops running while awake or when
    // the rest loops.
    void showResting(bool resting, bool restLoops);
    // A change of rest shows the game again; a change of the loops alone
    // starts or stops them.
    void setResting(bool resting, bool restLoops);
    // A land change with a still, kept for the next stage too; animated when
    // it came from play.
    void setLand(const std::optional<PanelLandChange>& landChange);
    // The land revision the game has reached, baked or not yet.
    void setLandRevision(std::int64_t revision);
    // A sky render; none keeps the sky shown.
    void setSky(const std::optional<SkyRender>& skyRender);
    void setReduceMotion(bool reduceMotion);
    // Detaches everything: the observer, the sink and the stage.
    void stop();

    const std::shared_ptr<Stage>& stage() const { return stage_; }

private:
    StageFeed(Kind kind, const std::shared_ptr<GameController>& controller, Environment environment);
    void observeReduceMotion();

    Kind kind_;
    Environment environment_;
    Choreographer choreographer_;
    std::shared_ptr<Stage> stage_;
    std::weak_ptr<GameController> controller_;
    std::optional<SinkID> sink_;
    bool resting_ = false;
    bool restLoops_ = false;
    std::optional<std::int64_t> skyRevision_;
    std::optional<PanelLandChange> land_;
    // The land revision the stage was built at, and the one reached since.
    std::int64_t landBuiltAt_ = 0;
    std::int64_t landReached_ = 0;
    std::function<void()> stopObservingMotion_;
};

// The panel's battle drawn once as a still picture at two pixels a point:
// a fresh scene synchronised with `state` (never the live sky, never
// running). None when the picture cannot be made; the caller shows black.
raster::ImageRef panelSceneStill(const GameState& state, const GameController::Appearance& appearance,
                                 ArtLibrary& library, bool resting, const std::shared_ptr<const LandStill>& still);

}  // namespace kestrovan
