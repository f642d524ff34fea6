#pragma once

// The panel's own live copy of the battle: a second battle scene, fed every
// batch of the game's events through a choreographer that drops no effect,
// and kept in step with the hero's looks, the rest state, the sky, the land
// and the desktop's reduce-motion setting. It never feeds anything back to
// the game. One feed per showing of the panel's scene: the next showing
// builds a new scene from the game's state, so nothing that happened while
// the panel was away is replayed.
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

#include <functional>
#include <memory>
#include <optional>

namespace kestrovan {

class PanelSceneFeed : public std::enable_shared_from_this<PanelSceneFeed> {
public:
    // The panel scene's size in points, two points an art pixel.
    static constexpr double width = 438;
    static constexpr double height = 144;
    static constexpr double scale = 2;

    struct Environment {
        // The desktop's reduce-motion setting now.
        std::function<bool()> reduceMotion = [] { return false; };
        // Calls the observer on every change of that setting; gives the
        // function that stops the calls.
        std::function<std::function<void()>(std::function<void()>)> observeReduceMotion;
        // Media time in seconds: what the scene's animations are scheduled on.
        std::function<double()> now;
    };

    static std::shared_ptr<PanelSceneFeed> make(Environment environment);
    PanelSceneFeed(const PanelSceneFeed&) = delete;
    PanelSceneFeed& operator=(const PanelSceneFeed&) = delete;
    ~PanelSceneFeed();

    // Attaches a scene (built at `scale` over width x height points) and
    // registers the sink on the controller. Called once.
    void start(std::shared_ptr<Stage> scene, const std::shared_ptr<GameController>& controller, bool resting,
               bool restLoops, const std::optional<PanelLandChange>& landChange,
               const std::optional<SkyRender>& skyRender);

    void setAppearance(const GameController::Appearance& appearance);
    // A change of rest rebuilds the stage from the game's state; a change of
    // the loops alone starts or stops them.
    void setResting(bool resting, bool restLoops);
    // A land change with a still and a revision not applied yet; animated when
    // it came from play.
    void setLand(const std::optional<PanelLandChange>& landChange);
    // A sky render of a revision not applied yet. It fades only once a new
    // land has been applied since the feed started.
    void setSky(const std::optional<SkyRender>& skyRender);
    // Detaches everything: the observer, the sink and the scene.
    void stop();

    const std::shared_ptr<Stage>& scene() const { return scene_; }

private:
    explicit PanelSceneFeed(Environment environment);
    void sync();
    void play(const GameEvents& events, const GameState& state);

    Environment environment_;
    Choreographer choreographer_;
    std::shared_ptr<Stage> scene_;
    std::weak_ptr<GameController> controller_;
    std::optional<SinkID> sink_;
    bool resting_ = false;
    bool restLoops_ = false;
    std::optional<std::int64_t> skyRevision_;
    std::optional<std::int64_t> landRevision_;
    std::optional<std::int64_t> startLandRevision_;
    std::function<void()> stopObservingMotion_;
};

// The panel's battle drawn once as a still picture at two pixels a point:
// a fresh scene synchronised with `state` (never the live sky, never
// running). None when the picture cannot be made; the caller shows black.
raster::ImageRef panelSceneStill(const GameState& state, const GameController::Appearance& appearance,
                                 ArtLibrary& library, bool resting, const std::shared_ptr<const LandStill>& still);

}  // namespace kestrovan
