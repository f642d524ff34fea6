/*
 * Moves the strip and hotspot windows to follow the probe's reports, and works out when the status
 * item shows and where the panel opens. A report passes through the full-screen state and the
 * gate, then ends in hiding, placing or an early return. The remembered strip frame links these
 * paths: it tells whether a report changes anything, whether the window has drifted and what the
 * panel hangs under. Callbacks that may outlive this object go through a weak handle and a stopped
 * flag.
 */
#include "app/StripPlacement.h"

#include "placement/PanelFrame.h"
#include "placement/Placement.h"
#include "platform/OneShotTimer.h"

namespace kestrovan {

// Wraps a method so that a late call does nothing. The handle is a shared pointer to `this` that
// only the object owns, so locking it fails once the object is gone; the flag covers the time
// between `stop` and destruction.
template <class... Args>
std::function<void(Args...)> StripPlacement::weakly(void (StripPlacement::*method)(Args...)) {
    return [self = std::weak_ptr<StripPlacement*>(self_), method](Args... args) {
        const auto placement = self.lock();
        if (placement && !(*placement)->stopped_) {
            ((*placement)->*method)(std::forward<Args>(args)...);
        }
    };
}

StripPlacement::StripPlacement(Services services, std::unique_ptr<PlacementProbe> probe, Hooks hooks)
    : services_(std::move(services)), hooks_(std::move(hooks)), probe_(std::move(probe)) {}

void StripPlacement::start() {
    services_.strip->moved = weakly(&StripPlacement::stripMoved);
    probe_->setSide(services_.settings->side());
    // The side and the callback are set before the probe starts, so that its first report is
    // measured on the right side and is heard.
    probe_->onChange = weakly(&StripPlacement::report);
    probe_->start();
}

void StripPlacement::stop() {
    stopped_ = true;
    probe_->stop();
    services_.strip->moved = nullptr;
    if (iconTimer_) {
        iconTimer_->invalidate();
        iconTimer_.reset();
    }
}

void StripPlacement::report(const PlacementResult& result, bool known, bool tall) {
    knownAppRunning_ = known;
    island_ = probe_->island();
    // With no known application running, an island that moved the strip is still noted, but only
    // while the settings show the strip.
    if (known || (probe_->islandMovedStrip() && services_.settings->showStrip())) {
        hooks_.appNoted(known);
    }
    // The strip (and the hotspot with it) leaves the screen while another
    // program fills it, when the settings say so.
    services_.strip->setFullscreenActive(probe_->fullScreen());

    const double now = services_.uptime();
    // The gate takes in this report before it is asked, so the answer reflects the window as it is
    // now.
    gate_.update(tall, now);
    if (gate_.blocks(now)) {
        hooks_.gateBlocks();
    }
    const PlacedStrip* placed = result.placed();
    if (!services_.settings->showStrip() || !placed) {
        hide();
    } else {
        const Rect& rect = placed->rect;
        // No remembered frame, as at the start or after hiding, counts as a change of size, so the
        // stage is rebuilt.
        const bool sizeChanged = !stripFrame_ || rect.width != stripFrame_->width ||
                                 rect.height != stripFrame_->height || placed->scale != stripScale_;
        const bool skyStale = hooks_.stageSkyStale();
        // Two comparisons are needed: the new rectangle against the one last asked for, and
        // against where the window really stands, which the window system may have changed.
        if (!sizeChanged && !skyStale && stripFrame_ && !shouldMove(*stripFrame_, rect) &&
            !shouldMove(services_.strip->placedFrame(), rect)) {
            return;
        }
        place(*placed, sizeChanged || skyStale);
    }
    hooks_.refresh();
}

void StripPlacement::hide() {
    // Forgetting the frame makes the next placement a full one, even at the same rectangle.
    stripFrame_.reset();
    services_.strip->orderOut();
    services_.hotspot->orderOut();
    hooks_.stripGone();
}

void StripPlacement::place(const PlacedStrip& placed, bool rebuild) {
    const Rect& rect = placed.rect;
    // Recorded before the window is moved, so that a move heard meanwhile is compared with the new
    // rectangle and not the old one.
    stripFrame_ = rect;
    stripScale_ = placed.scale;
    const std::optional<ScreenReading> screen = services_.screens->targetScreen();
    const std::optional<NotchAreas> notch = screen ? screen->notch : std::nullopt;
    services_.strip->place(rect, Placement::notchCap(services_.settings->side(), rect, notch));
    const StripShape shape = StripShape::forPlacement(rect.height, notch.has_value());
    services_.strip->setShape(shape);
    hooks_.placed(Size{rect.width, rect.height}, placed.scale, rebuild, shape);
    services_.hotspot->setFrame(rect);
    services_.strip->orderFront();
    services_.hotspot->orderFront();
}

void StripPlacement::stripMoved() {
    if (!stripFrame_ || !shouldMove(*stripFrame_, services_.strip->placedFrame())) {
        return;
    }
    const double now = services_.uptime();
    // A move inside the interval is dropped, not put off: after a fix at 10.0, one at 10.4 is
    // ignored and one at 11.0 passes. The starting value of minus infinity lets the first one
    // through.
    if (now - lastMoveFix_ < moveInterval) {
        return;
    }
    lastMoveFix_ = now;
    // Posted so that the probe runs after the window's own move callback has returned.
    services_.mainQueue->post([self = std::weak_ptr<StripPlacement*>(self_)] {
        const auto placement = self.lock();
        if (placement && !(*placement)->stopped_) {
            (*placement)->probe_->refresh();
        }
    });
}

void StripPlacement::settingChanged(DisplaySettings::Change change) {
    using Change = DisplaySettings::Change;
    if (change == Change::side) {
        probe_->setSide(services_.settings->side());
    } else if (change == Change::hideInFullscreen) {
        services_.strip->setHideInFullscreen(services_.settings->hideInFullscreen());
    } else if (change == Change::showStatusIcon) {
        updateStatusIcon();
    } else if (change == Change::statusIcon) {
        services_.tray->setIcon(services_.settings->statusIcon());
    } else if (change == Change::showStrip) {
        // With the frame forgotten, the last result is handled in full and not taken for an
        // unchanged one; the probe then measures afresh.
        stripFrame_.reset();
        if (const std::optional<PlacementResult> last = probe_->result()) {
            report(*last, probe_->knownAppRunning(), probe_->tallWindowOverTop());
        }
        probe_->probe();
    }
}

bool StripPlacement::statusIconWanted() const {
    return services_.settings->showStatusIcon() || !services_.settings->showStrip() || !services_.strip->isOnScreen();
}

void StripPlacement::updateStatusIcon() {
    const bool wanted = statusIconWanted();
    if (wanted && !services_.settings->showStatusIcon() && services_.settings->showStrip()) {
        // Only the strip is missing: show the item when it stays away. A
        // timer already running keeps its time, so that frequent refreshes
        // cannot put the item off for ever.
        if (!iconTimer_) {
            iconTimer_ =
                startOneShotTimer(*services_.mainQueue, iconDelay, timerTolerance, weakly(&StripPlacement::iconFired));
        }
        return;
    }
    if (iconTimer_) {
        iconTimer_->invalidate();
        iconTimer_.reset();
    }
    // Reached when the item is wanted by the settings or not wanted at all; both take effect at
    // once, so a pending delay is cancelled first.
    services_.tray->setVisible(wanted);
}

void StripPlacement::iconFired() {
    iconTimer_.reset();
    // Asked again, because the strip may have come back during the delay.
    services_.tray->setVisible(statusIconWanted());
}

std::optional<Rect> StripPlacement::panelFrame(Size size) const {
    const std::optional<ScreenReading> screen = services_.screens->targetScreen();
    if (!screen) {
        return std::nullopt;
    }
    std::optional<double> notchCenter;
    if (screen->notch) {
        // The middle of the gap between the two areas beside the notch: if the left one ends at
        // 660 and the right one starts at 852, the centre is 756.
        notchCenter = (screen->notch->left.maxX() + screen->notch->right.minX()) / 2;
    }
    // The frame can still be remembered while the window is off the screen, so it counts only when
    // the strip is really showing.
    const std::optional<Rect> strip = services_.strip->isOnScreen() ? stripFrame_ : std::nullopt;
    return kestrovan::panelFrame(size, screen->monitor, screen->frame.maxY(), strip, notchCenter, knownAppRunning_,
                                 services_.settings->side() == StripSide::belowNotch, island_,
                                 services_.statusItemFrame());
}

}  // namespace kestrovan
