#pragma once

// Everything the running game's coordinator is built on, and the check that
// none of what it needs is missing.

#include "agents/AgentUpdate.h"
#include "agents/AgentWatcher.h"
#include "app/LandStillLoader.h"
#include "app/PanelStateLink.h"
#include "app/ShellWindows.h"
#include "app/SkyCycle.h"
#include "app/StatusTray.h"
#include "focus/ActivityNotifications.h"
#include "focus/IdleSource.h"
#include "game/DebugStage.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "hibit/ArtLibrary.h"
#include "placement/DesktopSources.h"
#include "placement/DisplaySettings.h"
#include "platform/Executor.h"
#include "platform/MainQueue.h"
#include "platform/ReduceMotion.h"
#include "platform/SystemEvents.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

// Everything the coordinator runs on. The program fills it with the desktop's
// services and windows; `HeadlessServices` fills it with twins that need no
// display. Every service is required but the debug options, the temporary
// folder, the activity notifications, reduce motion, the system
// events, the pointer, the status item's frame and the watcher's maker: the
// coordinator refuses to be built without one (std::invalid_argument) rather
// than run on a stand-in.
struct AppServices {
    std::shared_ptr<DisplaySettings> settings;
    // Holds the save and agents.json.
    std::filesystem::path saveDirectory;
    std::optional<DebugLand> debugLand;
    std::optional<DebugStage> debugStage;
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

// Throws std::invalid_argument, naming the first required service missing.
void requireServices(const AppServices& services);

}  // namespace kestrovan
