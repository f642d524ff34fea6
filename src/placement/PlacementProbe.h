#pragma once

// Measures the target screen and the other windows, runs the placement rules
// and reports when anything that matters changed: the placement, a known
// notch application running, a tall window over the top centre (on this
// desktop: one stacked above the strip and covering it), another program in
// full screen, the accepted island and whether that island moves the strip. It measures on the
// desktop's notices, once more a second after a screen change, when a pending
// island falls due, on a 2-second poll while asked to, and on request.
// Main thread only.

#include "placement/DesktopSources.h"
#include "placement/Gates.h"
#include "placement/Placement.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class PlacementProbe {
public:
    using Uptime = std::function<double()>;

    static constexpr double pollInterval = 2.0;
    static constexpr double pollTolerance = 0.5;
    static constexpr double settleDelay = 1.0;
    static constexpr double settleTolerance = 0.25;
    // An island timer fires this long after the gate's deadline, and never sooner than islandMinimumDelay.
    static constexpr double islandMargin = 0.05;
    static constexpr double islandMinimumDelay = 0.1;
    static constexpr double islandTolerance = 0.25;

    // The sources and the queue must outlive the probe. `uptime` is seconds
    // of a monotonic clock; `ownPID` marks this program's own windows.
    PlacementProbe(const ScreenSource& screens, const WindowSource& windows, DesktopNotices& notices, MainQueue& queue,
                   Uptime uptime, std::int32_t ownPID);
    ~PlacementProbe();
    PlacementProbe(const PlacementProbe&) = delete;
    PlacementProbe& operator=(const PlacementProbe&) = delete;

    StripSide side() const { return side_; }
    // A different side measures at once.
    void setSide(StripSide side);

    // Told the placement, whether a known notch application runs and whether
    // a tall window hangs over the top centre.
    std::function<void(const PlacementResult&, bool knownAppRunning, bool tallWindowOverTop)> onChange =
        [](const PlacementResult&, bool, bool) {};

    // Watches the notices and reports at once; a second start does nothing.
    void start();
    // Drops every notice and timer of the probe.
    void stop();
    // Measures every 2 seconds while on; switching it off still looks at a pending island when it falls due.
    void poll(bool on);
    // Measures and reports even when nothing changed.
    void refresh();
    // One measurement; reports only a change.
    void probe();

    // Of `windows` (front to back), those of other programs stacked above our
    // own window over `strip` and covering part of it; without a strip
    // rectangle, every one above our windows.
    static std::vector<WindowInfo> overStrip(const std::vector<WindowInfo>& windows, const std::optional<Rect>& strip,
                                             std::int32_t ownPID);

    const std::optional<PlacementResult>& result() const { return result_; }
    // A window in the full-screen state covers the target screen.
    bool fullScreen() const { return fullScreen_; }
    bool knownAppRunning() const { return knownAppRunning_; }
    bool tallWindowOverTop() const { return tallWindowOverTop_; }
    const std::optional<Rect>& island() const { return island_; }
    bool islandMovedStrip() const { return islandMovedStrip_; }

private:
    void screenChanged();
    void scheduleIslandCheck(double now);
    static void cancel(std::shared_ptr<RepeatingTimer>& timer);

    const ScreenSource& screens_;
    const WindowSource& windowSource_;
    DesktopNotices& notices_;
    MainQueue& queue_;
    Uptime uptime_;

    StripSide side_ = StripSide::left;
    std::optional<PlacementResult> result_;
    bool knownAppRunning_ = false;
    bool tallWindowOverTop_ = false;
    bool fullScreen_ = false;
    std::optional<Rect> island_;
    bool islandMovedStrip_ = false;
    IslandGate islandGate_;
    std::shared_ptr<RepeatingTimer> islandTimer_;
    double lastMenuBarHeight_ = 0;
    std::vector<DesktopNotices::Token> windowTokens_;
    std::optional<DesktopNotices::Token> screenToken_;
    std::shared_ptr<RepeatingTimer> pollTimer_;
    std::shared_ptr<RepeatingTimer> settleTimer_;
    std::int32_t ownPID_;
    // What the notices and timers hold on to, weakly.
    std::shared_ptr<PlacementProbe*> self_;
};

}  // namespace kestrovan
