#pragma once

// The running game's skeleton: it builds every long-lived part once, in a
// fixed order, wires their callbacks, and from then on passes on what they
// report. Its own parts carry the rules: `StripPlacement` where the strip,
// the hotspot and the panel stand (and the status item), `PanelWindowRules`
// when the panel opens and closes, and the strip's `StageFeed` what its stage
// shows; the coordinator keeps the game's start and exit save, activity, the
// land and the sky, and when the strip's stage is built and refreshed. Parts
// never refer to each other; every callback holds the coordinator weakly and
// does nothing once it is gone or stopped. It is running as soon as it is
// built; `stop` ends it for good. Toolkit-free: windows, tray, panel state and
// desktop come in through `AppServices`, every one of them required but the
// few marked there. Main thread only.

#include "agents/AgentRefreshTriggers.h"
#include "agents/AgentUpdate.h"
#include "agents/AgentWatcher.h"
#include "app/AppServices.h"
#include "app/LandStillLoader.h"
#include "app/LandTracker.h"
#include "app/PanelStateLink.h"
#include "app/PanelWindowRules.h"
#include "app/ShellWindows.h"
#include "app/SkyCycle.h"
#include "app/StageFeed.h"
#include "app/StatusTray.h"
#include "app/StripPlacement.h"
#include "app/StripPresenter.h"
#include "focus/Activity.h"
#include "focus/ActivityNotifications.h"
#include "focus/ActivityObservers.h"
#include "game/DebugStage.h"
#include "game/GameClock.h"
#include "game/GameController.h"
#include "hibit/ArtLibrary.h"
#include "placement/DesktopSources.h"
#include "placement/DisplaySettings.h"
#include "placement/Gates.h"
#include "placement/PlacementProbe.h"
#include "platform/MainQueue.h"
#include "platform/ObserverList.h"
#include "platform/ReduceMotion.h"
#include "platform/SystemEvents.h"
#include "scene/BattleScene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kestrovan {

class AppCoordinator {
public:
    // Timers may fire this much late.
    static constexpr double timerTolerance = 0.02;

    // Builds, wires and starts everything. Throws std::invalid_argument,
    // naming the service, when a required one is missing.
    explicit AppCoordinator(AppServices services);
    ~AppCoordinator();
    AppCoordinator(const AppCoordinator&) = delete;
    AppCoordinator& operator=(const AppCoordinator&) = delete;

    // Shuts everything down and saves once; later calls do nothing.
    void stop();
    // The exit save alone, touching no window and telling no view, for a
    // process about to end without its display; the game counts as stopped
    // afterwards.
    void saveWithoutDisplay();
    // Hides the panel; nothing once stopped.
    void closePanel();
    // Shows the panel; with `key` it also takes the keyboard. Nothing once stopped.
    void openPanel(bool key);
    // Shows the panel, key, on the Settings tab's edition page. Nothing once stopped.
    void openSettingsExtra();

    // The panel's rectangle now, or none without a target screen.
    std::optional<Rect> panelFrame() const { return panelRules_->frame(); }
    // What a stage beside the strip's (the panel's live battle) plays by: the
    // strip's media clock and the desktop's reduce-motion setting, each
    // change of which reaches it as it reaches the strip's stage. Observing
    // does nothing once the coordinator is gone.
    StageFeed::Environment stageEnvironment();

    const std::shared_ptr<GameController>& controller() const { return controller_; }
    const Activity& activity() const { return *activity_; }
    const GameClock& clock() const { return *clock_; }
    PlacementProbe& probe() { return placement_->probe(); }
    const std::shared_ptr<BattleScene>& scene() const { return scene_; }
    bool sceneLive() const { return sceneLive_; }
    const std::optional<Rect>& stripFrame() const { return placement_->stripFrame(); }
    double stripScale() const { return placement_->stripScale(); }
    std::int64_t sceneBuilds() const { return sceneBuilds_; }
    std::int64_t sceneRefreshes() const { return sceneRefreshes_; }
    const TallWindowGate& gate() const { return placement_->gate(); }
    const LandTracker& landTracker() const { return landTracker_; }
    SkyCycle& skyCycle() { return *skyCycle_; }
    const StripPresenter& presenter() const { return *presenter_; }

private:
    // Wraps a call so that it runs only while the coordinator runs.
    template <class... Args>
    std::function<void(Args...)> weakly(void (AppCoordinator::*method)(Args...));
    template <class... Args>
    std::function<void(Args...)> toRules(void (PanelWindowRules::*method)(Args...));
    template <class... Args>
    std::function<void(Args...)> whileRunning(std::type_identity_t<std::function<void(AppCoordinator&, Args...)>> call);
    static void cancel(std::shared_ptr<RepeatingTimer>& timer);

    void startGame();
    void watchAgents();
    void makeParts();
    void makePanelRules();
    void wire();
    void wirePanel();
    void wireTray();
    void wireSky();
    void startParts();
    void shutDown();

    // The strip's scene.
    void draw(const GameEvents& events, const GameState& state);
    void refreshScene();
    void rebuildScene(Size size, double scale);
    void stripPlaced(Size size, double scale, bool rebuild, StripShape shape);
    void landChanged(bool fromBatch);
    void stillReady(const LandStillLoader::Still& still, const LandChange& change);
    void skyRendered(const std::optional<SkyRender>& render);
    void appearanceChanged();
    void reduceMotionChanged(bool value);
    void debugLandTick();
    void updateSkyVisibility();

    // Activity and the game.
    void activityChanged(const ActivityState& state);
    void gameStarted();
    void sessionLocked(bool locked);
    void forgetLocks();
    void setPaused(bool paused);
    void settingsChanged(DisplaySettings::Change change);

    AppServices services_;
    std::shared_ptr<DisplaySettings> settings_;
    std::shared_ptr<GameController> controller_;
    std::shared_ptr<Activity> activity_;
    std::unique_ptr<ActivityObservers> observers_;
    // The stages that follow the reduce-motion setting, the strip's among them.
    ObserverList motionObservers_;
    std::vector<ActivityNotificationCenter::Token> lockTokens_;
    std::unique_ptr<GameClock> clock_;
    std::unique_ptr<StripPlacement> placement_;
    std::unique_ptr<PanelWindowRules> panelRules_;
    std::shared_ptr<AgentWatcher> watcher_;
    std::unique_ptr<AgentRefreshTriggers> agentTriggers_;
    std::shared_ptr<StripWindow> strip_;
    std::shared_ptr<HotspotWindow> hotspot_;
    std::shared_ptr<PanelWindow> panel_;
    std::shared_ptr<StatusTray> statusMenu_;
    std::shared_ptr<StageFeed> stripFeed_;
    std::shared_ptr<BattleScene> scene_;
    std::unique_ptr<StripPresenter> presenter_;
    std::unique_ptr<SkyCycle> skyCycle_;
    LandTracker landTracker_;
    std::unique_ptr<LandStillLoader> stills_;
    std::optional<DebugLand> debugLand_;
    std::optional<DebugStage> debugStage_;
    std::shared_ptr<RepeatingTimer> debugLandTimer_;
    bool sceneLive_ = false;
    std::optional<SinkID> sink_;
    bool stopped_ = false;
    std::int64_t sceneBuilds_ = 0;
    std::int64_t sceneRefreshes_ = 0;
    // What the callbacks hold, weakly.
    std::shared_ptr<AppCoordinator*> self_;
};

}  // namespace kestrovan
