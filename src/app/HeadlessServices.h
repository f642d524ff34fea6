#pragma once

// A whole set of services for the coordinator that needs no display: the
// windows, tray and panel state are the recording twins, the desktop is a
// hand-set screen with no other windows, time moves only when the owner
// advances it, and no agents are read. Tests drive a whole coordinator
// through it; the tools that play the strip without a screen run on it too.
// The object owns every twin and must outlive the coordinator built on it.

#include "app/AppCoordinator.h"
#include "app/ShellFakes.h"
#include "focus/IdleSource.h"
#include "platform/ManualExecutor.h"
#include "platform/ManualMainQueue.h"
#include "platform/ManualSystemEvents.h"
#include "platform/TimeNotices.h"
#include "sky/SystemTimeZone.h"

#include <filesystem>
#include <memory>

namespace kestrovan {

class HeadlessServices {
public:
    // A bare 1920 × 1080 screen, no notch, no top panel.
    static ScreenReading bareScreen();

    HeadlessServices();
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    // The services over these twins; the idle source goes with them (see `idle`).
    AppServices services(std::shared_ptr<DisplaySettings> settings, std::filesystem::path saveDirectory);

    // Moves time (the queue's timers, the uptime, the game's clock and the
    // media time) forward, then runs what was posted and what the worker holds.
    void advance(double seconds);
    // Runs posted work and the worker's bakes until none is left.
    void settle();

    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualExecutor> worker = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualScreenSource> screens = std::make_shared<ManualScreenSource>();
    std::shared_ptr<ManualWindowSource> windows = std::make_shared<ManualWindowSource>();
    std::shared_ptr<ManualDesktopNotices> notices = std::make_shared<ManualDesktopNotices>();
    std::shared_ptr<ManualActivityNotifications> activityNotifications =
        std::make_shared<ManualActivityNotifications>();
    std::shared_ptr<ManualReduceMotion> reduceMotion = std::make_shared<ManualReduceMotion>();
    std::shared_ptr<ManualSystemEvents> systemEvents = std::make_shared<ManualSystemEvents>();
    std::shared_ptr<ManualTimeNotices> timeNotices = std::make_shared<ManualTimeNotices>();
    std::shared_ptr<ManualTimeZone> zone = std::make_shared<ManualTimeZone>("UTC", 0);
    std::shared_ptr<ManualMonotonicClock> gameClock = std::make_shared<ManualMonotonicClock>();
    std::shared_ptr<FakeStripWindow> strip = std::make_shared<FakeStripWindow>();
    std::shared_ptr<FakeHotspotWindow> hotspot = std::make_shared<FakeHotspotWindow>();
    std::shared_ptr<FakePanelWindow> panel = std::make_shared<FakePanelWindow>();
    std::shared_ptr<FakeStatusTray> tray = std::make_shared<FakeStatusTray>();
    std::shared_ptr<FakePanelStateLink> panelState = std::make_shared<FakePanelStateLink>();
    std::shared_ptr<ArtLibrary> library;
    // Set by `services`; owned by the coordinator's activity.
    ManualIdleSource* idle = nullptr;
    // Seconds since start: the uptime and the media time.
    double uptime = 1000;
    Date date = Date{std::chrono::sys_days{std::chrono::year{2026} / 6 / 1}};
    std::optional<Point> mouse;
    std::optional<Rect> statusItem;
};

}  // namespace kestrovan
