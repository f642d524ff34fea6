#pragma once

// The sky that follows the sun. While switched on it keeps a place for the
// sky (a SkyLocation), bakes the current land's images for the six key
// palettes on a worker, and whenever something relevant happens (and once a
// minute while a sky is on screen) mixes them for the sun at that place and
// moment and hands the owner a SkyRender. Switching off tears everything
// down and reports a render of none. Main thread only, except the bake.

#include "backdrop/LandPalettes.h"
#include "backdrop/SkyBakes.h"
#include "core/Identifiers.h"
#include "platform/Executor.h"
#include "platform/MainQueue.h"
#include "platform/SystemEvents.h"
#include "platform/TimeNotices.h"
#include "scene/SkyLayers.h"
#include "sky/SkyLocation.h"
#include "sky/SkyPalette.h"
#include "sky/SystemTimeZone.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace kestrovan {

class SkyCycle {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Interval in seconds, whether it repeats, and what it runs on the main thread.
    using MakeTimer = std::function<std::shared_ptr<RepeatingTimer>(double, bool, std::function<void()>)>;
    using MakeLocation = std::function<std::unique_ptr<SkyLocation>()>;

    static constexpr double minuteInterval = 60;

    // What the cycle runs on and listens to; all must outlive it.
    struct Services {
        // Where results and the location's start arrive.
        Executor& main;
        // Where bakes run.
        Executor& worker;
        // Waking from sleep.
        SystemEvents& system;
        // Clock and time-zone changes.
        TimeNotices& time;
        // The system's zone, for the next local midnight.
        const SystemTimeZone& zone;
        // Makes `zone` (and the process) take up a changed time zone.
        std::function<void()> rereadZone = [] {};
    };

    // Stores its arguments and starts nothing. Without sky palettes nothing
    // is ever baked; without land palettes every land is baked as the ruins.
    SkyCycle(std::optional<SkyPalettes> palettes, std::optional<LandPalettes> landPalettes, Services services,
             MakeTimer makeTimer, MakeLocation makeLocation, Clock now = std::chrono::system_clock::now);
    ~SkyCycle();
    SkyCycle(const SkyCycle&) = delete;
    SkyCycle& operator=(const SkyCycle&) = delete;

    // The default timers: on the main queue, with a tolerance of a sixth of
    // the interval, at most 10 seconds. `queue` must outlive the timers.
    static MakeTimer scheduledTimer(MainQueue& queue);

    // The next local 00:00 after `now` in `zone`: where midnight does not
    // exist that day, the first time after the gap; where it comes twice, the
    // first of the two. None when no midnight is found in the next days.
    static std::optional<std::chrono::system_clock::time_point> nextMidnight(std::chrono::system_clock::time_point now,
                                                                             const SystemTimeZone& zone);

    // A new render, or none when the cycle turns off.
    std::function<void(const std::optional<SkyRender>&)> onRender = [](const std::optional<SkyRender>&) {};
    // The place in use, or none when off.
    std::function<void(const std::optional<SkyLocation::Source>&)> onSourceChange =
        [](const std::optional<SkyLocation::Source>&) {};
    // Whether the location permission prompt is up.
    std::function<void(bool)> onPromptChange = [](bool) {};

    // Switches on or off; `allowPrompt` lets the location ask for permission.
    void setEnabled(bool enabled, bool allowPrompt);
    // Whether some scene showing the sky is on screen.
    void setVisible(bool visible);
    // Bakes a different land; `fade` makes its first render fade in.
    void setLand(Land land, bool fade);
    // Asks the location to decide its place again, without prompting.
    void updateLocation();

    // The last render, never fading; none while off or before the first.
    const std::optional<SkyRender>& current() const { return current_; }
    bool enabled() const { return enabled_; }
    std::int64_t revision() const { return revision_; }
    const std::shared_ptr<const SkyBakes>& bakes() const { return bakes_; }

private:
    void turnOn(bool allowPrompt);
    void turnOff();
    void recompute();
    void updateMinuteTimer();
    void startBake(bool fade);
    void acceptBake(std::int64_t generation, std::int64_t bakeGeneration, bool fade,
                    std::shared_ptr<const SkyBakes> baked);
    void scheduleMidnight();
    void timeZoneChanged();
    // Runs `action` on the cycle while it exists and is on.
    std::function<void()> whileOn(void (SkyCycle::*action)());
    static void cancel(std::shared_ptr<RepeatingTimer>& timer);

    std::optional<SkyRender> current_;
    std::unique_ptr<SkyLocation> location_;
    bool enabled_ = false;
    Land land_ = Land::ruins;
    std::shared_ptr<const SkyPalettes> palettes_;
    std::shared_ptr<const LandPalettes> landPalettes_;
    Services services_;
    Clock now_;
    MakeTimer makeTimer_;
    MakeLocation makeLocation_;
    std::shared_ptr<const SkyBakes> bakes_;
    // Bake generations still running; their results go through acceptBake.
    std::set<std::int64_t> bakesInFlight_;
    std::shared_ptr<RepeatingTimer> minuteTimer_;
    std::shared_ptr<RepeatingTimer> midnightTimer_;
    std::optional<SystemEvents::ObserverID> wakeObserver_;
    std::vector<TimeNotices::Token> timeObservers_;
    bool visible_ = false;
    std::int64_t revision_ = 0;
    bool holding_ = false;
    std::int64_t generation_ = 0;
    std::int64_t bakeGeneration_ = 0;
    bool pendingFade_ = false;
    std::shared_ptr<SkyCycle*> self_;
};

}  // namespace kestrovan
