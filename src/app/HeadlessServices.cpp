#include "app/HeadlessServices.h"

#include "backdrop/LandStill.h"
#include "platform/MemoryUserDefaults.h"
#include "platform/OneShotTimer.h"
#include "sky/ManualLocationService.h"
#include "sky/SkyCoordinateStore.h"
#include "sky/TimeZoneTable.h"

namespace kestrovan {

ScreenReading HeadlessServices::bareScreen() {
    ScreenReading screen;
    screen.monitor = Rect{0, 0, 1920, 1080};
    screen.frame = screen.monitor;
    return screen;
}

HeadlessServices::HeadlessServices() : library(std::make_shared<ArtLibrary>(ArtLibrary::bundledDirectory())) {
    screens->screen = bareScreen();
}

AppServices HeadlessServices::services(std::shared_ptr<DisplaySettings> settings, std::filesystem::path saveDirectory) {
    AppServices s;
    s.settings = std::move(settings);
    s.saveDirectory = std::move(saveDirectory);
    s.mainQueue = mainQueue;
    s.worker = worker;
    s.uptime = [this] { return uptime; };
    s.mediaTime = [this] { return uptime; };
    s.gameClock = gameClock;
    s.now = [this] { return date; };
    s.strip = strip;
    s.hotspot = hotspot;
    s.panel = panel;
    s.tray = tray;
    s.panelState = panelState;
    s.screens = screens;
    s.windows = windows;
    s.notices = notices;
    s.ownPID = 1;
    auto idleSource = std::make_unique<ManualIdleSource>(0);
    idle = idleSource.get();
    s.idle = std::move(idleSource);
    s.activityNotifications = activityNotifications;
    s.reduceMotion = reduceMotion;
    s.systemEvents = systemEvents;
    s.mouseLocation = [this] { return mouse; };
    s.statusItemFrame = [this] { return statusItem; };
    s.library = library;
    auto defaults = std::make_shared<MemoryUserDefaults>();
    s.skyCycle = std::make_unique<SkyCycle>(
        SkyPalettes::bundled(), LandPalettes::bundled(),
        SkyCycle::Services{*mainQueue, *worker, *systemEvents, *timeNotices, *zone},
        [queue = mainQueue](double interval, bool repeats, std::function<void()> fire) {
            return repeats ? queue->startRepeatingTimer(interval, 0, std::move(fire))
                           : startOneShotTimer(*queue, interval, 0, std::move(fire));
        },
        [this, defaults] {
            return std::make_unique<SkyLocation>(
                SkyCoordinateStore(*defaults), TimeZoneTable::bundled(), *zone, *mainQueue,
                [] { return std::make_shared<ManualLocationService>(); },
                [this] { return std::chrono::system_clock::time_point(date); });
        },
        [this] { return std::chrono::system_clock::time_point(date); });
    s.bakeStill = [](Land land) {
        return LandStill::bake(LandPalettes::bundled() ? &*LandPalettes::bundled() : nullptr, land);
    };
    return s;
}

void HeadlessServices::advance(double seconds) {
    uptime += seconds;
    gameClock->advance(seconds);
    mainQueue->advance(seconds);
    settle();
}

void HeadlessServices::settle() {
    for (int round = 0; round < 100; ++round) {
        const std::size_t ran = worker->runAll() + mainQueue->runAll();
        if (ran == 0) {
            return;
        }
    }
}

}  // namespace kestrovan
