#pragma once

// The running game's skeleton: it builds every long-lived part once, in a
// fixed order, wires their callbacks to itself, and from then on reacts to
// what they report: the panel opening and closing, the strip's battle scene,
// the placement reports and the display settings. Parts never refer to each
// other; every callback holds the coordinator weakly and does nothing once it
// is gone. It is running as soon as it is built; `stop` ends it for good.
// Toolkit-free: windows, tray, panel state and desktop come in through
// `AppServices`. Main thread only.

#include "agents/AgentRefreshTriggers.h"
#include "agents/AgentUpdate.h"
#include "agents/AgentWatcher.h"
#include "app/LandStillLoader.h"
#include "app/LandTracker.h"
#include "app/PanelStateLink.h"
#include "app/ShellWindows.h"
#include "app/SkyCycle.h"
#include "app/StageFeed.h"
#include "app/StatusTray.h"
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
#include "platform/ReduceMotion.h"
#include "platform/SystemEvents.h"
#include "scene/BattleScene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

// Everything the coordinator runs on. The program fills it with the desktop's
// services and windows; `HeadlessServices` fills it with twins that need no
// display. Every service is required but the debug options, the menu items,
// the temporary folder, the activity notifications, reduce motion, the system
// events, the pointer, the status item's frame and the watcher's maker: the
// coordinator refuses to be built without one (std::invalid_argument) rather
// than run on a stand-in.
struct AppServices {
    std::shared_ptr<DisplaySettings> settings;
    // Holds the save and agents.json.
    std::filesystem::path saveDirectory;
    std::optional<DebugLand> debugLand;
    std::optional<DebugStage> debugStage;
    std::vector<StatusMenu::ExtraItem> statusMenuItems;
    // Where old share cards are deleted at start; none leaves them.
    std::optional<std::filesystem::path> temporaryFolder;

    // The main thread's queue (posted work and timers) and a worker for bakes.
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<Executor> worker;
    // Seconds of a monotonic clock: the gates and throttles.
    std::function<double()> uptime;
    // Seconds of the clock the scene's animations are scheduled on.
    std::function<double()> mediaTime;
    // The clock the game counts ticks and rest on, and the date.
    std::shared_ptr<const MonotonicClock> gameClock;
    std::function<Date()> now;
    GameRandomness randomness;

    // The windows, the status item and the panel's state.
    std::shared_ptr<StripWindow> strip;
    std::shared_ptr<HotspotWindow> hotspot;
    std::shared_ptr<PanelWindow> panel;
    std::shared_ptr<StatusTray> tray;
    std::shared_ptr<PanelStateLink> panelState;

    // The desktop.
    std::shared_ptr<const ScreenSource> screens;
    std::shared_ptr<const WindowSource> windows;
    std::shared_ptr<DesktopNotices> notices;
    // This process, whose windows the probe leaves out.
    std::int32_t ownPID = 0;
    std::unique_ptr<IdleSource> idle;
    std::shared_ptr<ActivityNotificationCenter> activityNotifications;
    std::shared_ptr<ReduceMotionSource> reduceMotion;
    // Waking from sleep, for the agents' refreshes.
    std::shared_ptr<SystemEvents> systemEvents;
    // The pointer in the game's points, when known.
    std::function<std::optional<Point>()> mouseLocation = [] { return std::optional<Point>{}; };
    // The status item's button frame, when it has one.
    std::function<std::optional<Rect>()> statusItemFrame = [] { return std::optional<Rect>{}; };

    // Parts made by the caller.
    std::shared_ptr<ArtLibrary> library;
    std::unique_ptr<SkyCycle> skyCycle;
    // The backdrop still of a land; runs on the worker.
    LandStillLoader::Bake bakeStill;
    // Makes the agent watcher around the update handler; none runs without agents.
    std::function<std::shared_ptr<AgentWatcher>(std::function<void(const AgentUpdate&)>)> makeWatcher;
};

class AppCoordinator {
public:
    static constexpr double hoverDelay = 0.3;
    static constexpr double closeDelay = 0.4;
    static constexpr double iconDelay = 1.5;
    static constexpr double stripMoveInterval = 1.0;
    static constexpr double panelWidth = 460;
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
    // The exit save alone, touching no window, for a process about to end
    // without its display; the game counts as stopped afterwards.
    void saveWithoutDisplay();
    // Hides the panel; nothing once stopped.
    void closePanel();
    // Shows the panel; with `key` it also takes the keyboard. Nothing once stopped.
    void openPanel(bool key);

    // The panel's rectangle now, or none without a target screen.
    std::optional<Rect> panelFrame() const;

    const std::shared_ptr<GameController>& controller() const { return controller_; }
    const Activity& activity() const { return *activity_; }
    const GameClock& clock() const { return *clock_; }
    PlacementProbe& probe() { return *probe_; }
    const std::shared_ptr<BattleScene>& scene() const { return scene_; }
    bool sceneLive() const { return sceneLive_; }
    const std::optional<Rect>& stripFrame() const { return stripFrame_; }
    double stripScale() const { return stripScale_; }
    std::int64_t sceneBuilds() const { return sceneBuilds_; }
    std::int64_t sceneRefreshes() const { return sceneRefreshes_; }
    const TallWindowGate& gate() const { return gate_; }
    const LandTracker& landTracker() const { return landTracker_; }
    SkyCycle& skyCycle() { return *skyCycle_; }
    const StripPresenter& presenter() const { return *presenter_; }

private:
    // Wraps a member call so that it runs only while the coordinator exists.
    template <class... Args>
    std::function<void(Args...)> weakly(void (AppCoordinator::*method)(Args...));
    template <class Result, class... Args>
    std::function<Result(Args...)> weakly(Result fallback, std::function<Result(AppCoordinator&, Args...)> call);
    std::shared_ptr<RepeatingTimer> after(double seconds, void (AppCoordinator::*method)());
    static void cancel(std::shared_ptr<RepeatingTimer>& timer);

    void wire();

    // The panel.
    void hotspotHover(bool inside);
    void panelHover(bool inside);
    void hoverFired();
    void openWithKey();
    void scheduleClose();
    void closeFired();
    void setPanelAside();
    void restorePanel();
    void panelHeightChanged(double height);
    void noteShown();
    std::optional<std::string> menuMessage();
    void updateSkyVisibility();
    bool gateBlocks() const;

    // The strip's scene.
    void draw(const GameEvents& events, const GameState& state);
    void refreshScene();
    void rebuildScene(Size size, double scale);
    void landChanged(bool fromBatch);
    void stillReady(const LandStillLoader::Still& still, const LandChange& change);
    void skyRendered(const std::optional<SkyRender>& render);
    void activityChanged(const ActivityState& state);
    void gameStarted();
    void sessionLocked(bool locked);
    void forgetLocks();
    void updateStatusIcon();
    void iconFired();
    bool statusIconWanted() const;
    void appearanceChanged();
    void reduceMotionChanged(bool value);
    void debugLandTick();
    void promptChanged(bool up);
    void connectBegan();
    void connectEnded();
    void setPaused(bool paused);
    void showSettingsAndOpen();

    // Placement.
    void placementChanged(const PlacementResult& result, bool known, bool tall);
    void stripMoved();
    void settingsChanged(DisplaySettings::Change change);

    AppServices services_;
    std::shared_ptr<DisplaySettings> settings_;
    std::shared_ptr<GameController> controller_;
    std::shared_ptr<Activity> activity_;
    std::shared_ptr<PanelStateLink> panelState_;
    std::unique_ptr<ActivityObservers> observers_;
    std::vector<ActivityNotificationCenter::Token> lockTokens_;
    std::unique_ptr<GameClock> clock_;
    std::unique_ptr<PlacementProbe> probe_;
    std::shared_ptr<AgentWatcher> watcher_;
    std::unique_ptr<AgentRefreshTriggers> agentTriggers_;
    std::shared_ptr<ArtLibrary> library_;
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
    std::optional<Rect> stripFrame_;
    double stripScale_ = 0;
    bool knownAppRunning_ = false;
    std::optional<Rect> island_;
    TallWindowGate gate_;
    bool sceneLive_ = false;
    bool overHotspot_ = false;
    bool overPanel_ = false;
    bool pickerUp_ = false;
    bool locationPromptUp_ = false;
    std::shared_ptr<RepeatingTimer> hoverTimer_;
    std::shared_ptr<RepeatingTimer> closeTimer_;
    std::shared_ptr<RepeatingTimer> iconTimer_;
    double lastStripMoveFix_ = -std::numeric_limits<double>::infinity();
    bool noteSeen_ = false;
    std::optional<SinkID> sink_;
    bool stopped_ = false;
    std::int64_t sceneBuilds_ = 0;
    std::int64_t sceneRefreshes_ = 0;
    // What the callbacks hold, weakly.
    std::shared_ptr<AppCoordinator*> self_;
};

}  // namespace kestrovan
