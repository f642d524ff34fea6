#pragma once

// Where the strip and its hotspot stand, and where the panel opens under
// them. The placement probe reports the strip's rectangle (or none), whether
// an application that covers the notch area is running and whether a tall
// window reaches over the top; on each report this part frames, shapes and
// shows or hides the two windows, holds the strip off the screen while
// another program is in full screen (when the settings say so) and keeps the
// tall-window gate that refuses the panel while such a window stays. The
// status item shows when the settings ask for it, when the strip is turned
// off, or once the strip has stayed off the screen for `iconDelay`.
//
// What follows from a report reaches the owner through `Hooks`, in this
// order: the note about another application, the gate closing, then either
// the strip gone or the strip placed, and last a refresh. A report that moves
// the strip by no more than `shouldMove` allows, at the same size, scale and
// sky, does nothing at all. When the window system moves the strip away the
// probe looks again, at most once a second.
//
// Toolkit-free; main thread only. Nothing it holds fires after `stop`.

#include "app/ShellWindows.h"
#include "app/StatusTray.h"
#include "placement/DesktopSources.h"
#include "placement/DisplaySettings.h"
#include "placement/Gates.h"
#include "placement/PlacementProbe.h"
#include "placement/StripShape.h"
#include "platform/MainQueue.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace kestrovan {

class StripPlacement {
public:
    static constexpr double moveInterval = 1.0;
    static constexpr double iconDelay = 1.5;
    // Timers may fire this much late.
    static constexpr double timerTolerance = 0.02;

    struct Services {
        std::shared_ptr<DisplaySettings> settings;
        std::shared_ptr<StripWindow> strip;
        std::shared_ptr<HotspotWindow> hotspot;
        std::shared_ptr<StatusTray> tray;
        std::shared_ptr<const ScreenSource> screens;
        std::shared_ptr<MainQueue> mainQueue;
        // Seconds of a monotonic clock: the gate and the move throttle.
        std::function<double()> uptime;
        // The status item's button frame, when it has one.
        std::function<std::optional<Rect>()> statusItemFrame;
    };

    struct Hooks {
        // Another application covers the notch area (`known`), or the island
        // moved the shown strip: the panel may note it.
        std::function<void(bool known)> appNoted;
        // The tall-window gate refuses the panel now.
        std::function<void()> gateBlocks;
        // The strip and the hotspot left the screen.
        std::function<void()> stripGone;
        // Whether the strip's stage shows the sky the settings no longer ask
        // for (false without a stage).
        std::function<bool()> stageSkyStale;
        // The strip was framed: its stage, rebuilt at this size and scale when
        // `rebuild` or when there is none, takes the shape.
        std::function<void(Size size, double scale, bool rebuild, StripShape shape)> placed;
        // The report is handled.
        std::function<void()> refresh;
    };

    // Owns the probe; its reports, and the strip's moves, reach `hooks` once
    // `start` ran.
    StripPlacement(Services services, std::unique_ptr<PlacementProbe> probe, Hooks hooks);
    StripPlacement(const StripPlacement&) = delete;
    StripPlacement& operator=(const StripPlacement&) = delete;

    // Measures on the settings' side and starts the probe.
    void start();
    // Stops the probe; the strip's moves are no longer heard.
    void stop();

    // A report of the probe.
    void report(const PlacementResult& result, bool known, bool tall);
    // The window system moved the strip.
    void stripMoved();
    // A display setting of placement's changed (the side, full screen, the
    // strip or the status item shown, the item's icon); the others are none
    // of its business.
    void settingChanged(DisplaySettings::Change change);
    // The strip may have come or gone: the status item follows.
    void updateStatusIcon();

    // The panel's rectangle for a panel of `size` points, or none without a
    // target screen.
    std::optional<Rect> panelFrame(Size size) const;
    bool gateBlocks() const { return gate_.blocks(services_.uptime()); }

    PlacementProbe& probe() { return *probe_; }
    const std::optional<Rect>& stripFrame() const { return stripFrame_; }
    double stripScale() const { return stripScale_; }
    const TallWindowGate& gate() const { return gate_; }

private:
    template <class... Args>
    std::function<void(Args...)> weakly(void (StripPlacement::*method)(Args...));
    void place(const PlacedStrip& placed, bool rebuild);
    void hide();
    bool statusIconWanted() const;
    void iconFired();

    Services services_;
    Hooks hooks_;
    std::unique_ptr<PlacementProbe> probe_;
    std::optional<Rect> stripFrame_;
    double stripScale_ = 0;
    bool knownAppRunning_ = false;
    std::optional<Rect> island_;
    TallWindowGate gate_;
    double lastMoveFix_ = -std::numeric_limits<double>::infinity();
    std::shared_ptr<RepeatingTimer> iconTimer_;
    bool stopped_ = false;
    std::shared_ptr<StripPlacement*> self_ = std::make_shared<StripPlacement*>(this);
};

}  // namespace kestrovan
