#include "placement/PlacementProbe.h"

#include "placement/NotchApps.h"
#include "platform/OneShotTimer.h"

#include <algorithm>
#include <utility>

namespace kestrovan {

namespace {

// Calls `action` on the probe unless it is gone.
std::function<void()> weakly(const std::shared_ptr<PlacementProbe*>& self, void (PlacementProbe::*action)()) {
    return [weak = std::weak_ptr(self), action] {
        if (const auto self = weak.lock()) {
            ((*self)->*action)();
        }
    };
}

}  // namespace

std::vector<WindowInfo> PlacementProbe::overStrip(const std::vector<WindowInfo>& windows,
                                                  const std::optional<Rect>& strip, std::int32_t ownPID) {
    // The list runs front to back, but not every window manager keeps it in
    // stacking order (fluxbox lists windows as they were made). What holds
    // everywhere is the layer: a window lies over ours only when it comes
    // before ours in the list and is kept at least as high. Without our
    // window in the list (it bypasses the window manager or is not shown),
    // only windows kept above others can lie over it.
    const auto covers = [&](const WindowInfo& window) { return !strip || window.bounds.intersects(*strip); };
    const auto own = std::find_if(windows.begin(), windows.end(),
                                  [&](const WindowInfo& window) { return window.pid == ownPID && covers(window); });
    const int ownLayer = own != windows.end() ? own->layer : NotchApps::statusLevel;
    std::vector<WindowInfo> over;
    for (auto window = windows.begin(); window != own; ++window) {
        if (window->pid != ownPID && window->layer >= ownLayer && covers(*window)) {
            over.push_back(*window);
        }
    }
    return over;
}

PlacementProbe::PlacementProbe(const ScreenSource& screens, const WindowSource& windows, DesktopNotices& notices,
                               MainQueue& queue, Uptime uptime, std::int32_t ownPID)
    : screens_(screens),
      windowSource_(windows),
      notices_(notices),
      queue_(queue),
      uptime_(std::move(uptime)),
      ownPID_(ownPID),
      self_(std::make_shared<PlacementProbe*>(this)) {}

PlacementProbe::~PlacementProbe() {
    stop();
}

void PlacementProbe::setSide(StripSide side) {
    if (side != side_) {
        side_ = side;
        probe();
    }
}

void PlacementProbe::start() {
    if (screenToken_) {
        return;
    }
    windowTokens_.push_back(notices_.observeWindows(weakly(self_, &PlacementProbe::probe)));
    screenToken_ = notices_.observeScreens(weakly(self_, &PlacementProbe::screenChanged));
    refresh();
}

void PlacementProbe::stop() {
    for (const auto token : std::exchange(windowTokens_, {})) {
        notices_.remove(token);
    }
    if (screenToken_) {
        notices_.remove(*std::exchange(screenToken_, std::nullopt));
    }
    poll(false);
    cancel(islandTimer_);
    cancel(settleTimer_);
}

void PlacementProbe::poll(bool on) {
    if (!on) {
        cancel(pollTimer_);
        scheduleIslandCheck(uptime_());
        return;
    }
    if (pollTimer_) {
        return;
    }
    pollTimer_ = queue_.startRepeatingTimer(pollInterval, pollTolerance, weakly(self_, &PlacementProbe::probe));
    probe();
}

void PlacementProbe::refresh() {
    result_.reset();
    probe();
}

void PlacementProbe::screenChanged() {
    refresh();
    cancel(settleTimer_);
    settleTimer_ = startOneShotTimer(queue_, settleDelay, settleTolerance, [weak = std::weak_ptr(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->settleTimer_.reset();
            (*self)->refresh();
        }
    });
}

void PlacementProbe::scheduleIslandCheck(double now) {
    cancel(islandTimer_);
    if (pollTimer_) {
        return;
    }
    const auto deadline = islandGate_.deadline();
    if (!deadline) {
        return;
    }
    const double delay = std::max(*deadline - now + islandMargin, islandMinimumDelay);
    islandTimer_ = startOneShotTimer(queue_, delay, islandTolerance, [weak = std::weak_ptr(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->islandTimer_.reset();
            (*self)->probe();
        }
    });
}

void PlacementProbe::cancel(std::shared_ptr<RepeatingTimer>& timer) {
    if (const auto running = std::exchange(timer, nullptr)) {
        running->invalidate();
    }
}

void PlacementProbe::probe() {
    const auto screen = screens_.targetScreen();
    if (!screen) {
        return;
    }
    const Rect& frame = screen->frame;
    const WindowListing listing = windowSource_.windows();
    const auto& windows = listing.windows;

    // This desktop marks full screen as a state of the active window; a
    // window that simply covers the whole monitor counts as well.
    const bool fullScreen = listing.fullScreen || NotchApps::isFullscreen(windows, listing.frontPID, screen->monitor);

    const double barNow = screen->menuBarHeight;
    if (!fullScreen && barNow > 0) {
        lastMenuBarHeight_ = barNow;
    }
    // Status items and islands are still recognised while the bar is hidden.
    const double barForWindows = std::max(barNow, lastMenuBarHeight_);

    const double now = uptime_();
    islandGate_.update(NotchApps::island(windows, frame, barForWindows, ownPID_), now);
    scheduleIslandCheck(now);

    PlacementInput input;
    input.screenFrame = frame;
    input.menuBarHeight = barNow;
    input.notch = screen->notch;
    input.statusItems = NotchApps::statusItems(windows, frame, barForWindows, ownPID_);
    input.side = side_;
    input.isFullscreenSpace = fullScreen;
    input.lastMenuBarHeight = lastMenuBarHeight_;
    input.backingScale = screen->backingScale;
    input.island = islandGate_.island;

    const PlacementResult placed = place(input);
    // No other application's identifiers are known on this desktop, and none
    // of their preferences can be read.
    const bool known = NotchApps::anyRunning(
        {}, [](std::string_view bundleID) { return NotchApps::featureOff(bundleID, NotchApps::readPreference); });
    // A window that merely reaches the top edge under the strip, as new and
    // maximised windows do, hides nothing of it.
    const auto* strip = placed.placed();
    const bool tall = NotchApps::tallWindowAtTopCenter(
        overStrip(NotchApps::withoutIsland(windows, islandGate_.island),
                  strip != nullptr ? std::optional(strip->rect) : std::nullopt, ownPID_),
        frame, ownPID_);
    const bool moved = islandMovesStrip(input);

    // Only a window in the full-screen state hides the strip: on a desktop
    // without a top panel a maximised window fills the monitor too. It need
    // not be active: with two monitors the user works on the other one.
    const bool fullScreenState = listing.fullScreen;
    if (result_ && *result_ == placed && known == knownAppRunning_ && tall == tallWindowOverTop_ &&
        islandGate_.island == island_ && moved == islandMovedStrip_ && fullScreenState == fullScreen_) {
        return;
    }
    fullScreen_ = fullScreenState;
    result_ = placed;
    knownAppRunning_ = known;
    tallWindowOverTop_ = tall;
    island_ = islandGate_.island;
    islandMovedStrip_ = moved;
    onChange(placed, known, tall);
}

}  // namespace kestrovan
