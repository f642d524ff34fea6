/*
 * Polls the screens' power state on a repeating timer and reports only changes. The probe is the
 * one link to X, and a caller can supply its own instead. The timer exists only while the watch
 * runs: stop ends it for good, while pause remembers that it ran so that resume can arm it again.
 */
#include "desktop/DpmsScreenWatch.h"

#include "desktop/Notice.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <utility>

namespace kestrovan {

struct DpmsScreenWatch::XConnection {
    ::Display* display = XOpenDisplay(nullptr);
    ~XConnection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

DpmsScreenWatch::DpmsScreenWatch(std::shared_ptr<MainQueue> mainQueue)
    : mainQueue_(std::move(mainQueue)), display_(std::make_shared<XConnection>()) {
    if (display_->display == nullptr) {
        desktopNotice("no X display: sleeping screens go unnoticed");
        // Returning early leaves probe_ empty, which makes start do nothing.
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!DPMSQueryExtension(display_->display, &eventBase, &errorBase) || !DPMSCapable(display_->display)) {
        desktopNotice("the X display has no power management (DPMS): sleeping screens go unnoticed");
        return;
    }
    // The probe shares ownership of the connection, so the display stays open as long as any copy
    // of the probe exists.
    probe_ = [display = display_]() -> std::optional<bool> {
        CARD16 level = DPMSModeOn;
        BOOL enabled = False;
        if (!DPMSInfo(display->display, &level, &enabled)) {
            return std::nullopt;
        }
        // The level counts only while DPMS is enabled; standby, suspend and off all count as
        // asleep.
        return enabled && level != DPMSModeOn;
    };
}

DpmsScreenWatch::DpmsScreenWatch(std::shared_ptr<MainQueue> mainQueue, Probe probe)
    : mainQueue_(std::move(mainQueue)), probe_(std::move(probe)) {}

DpmsScreenWatch::~DpmsScreenWatch() {
    stop();
}

void DpmsScreenWatch::start(std::function<void(bool)> onChange) {
    stop();
    if (!probe_) {
        return;
    }
    const auto first = probe_();
    if (!first) {
        desktopNotice("the screens' power state cannot be read: sleeping screens go unnoticed");
        return;
    }
    onChange_ = std::move(onChange);
    asleep_ = *first;
    // Screens are taken to be awake at first, so only a sleeping start is reported.
    if (asleep_) {
        onChange_(true);
    }
    arm();
}

void DpmsScreenWatch::arm() {
    // The timer gets a weak handle to self_, which expires with the watch, so a late tick finds
    // nothing to call.
    std::weak_ptr<DpmsScreenWatch*> weak = self_;
    timer_ = mainQueue_->startRepeatingTimer(pollInterval, pollTolerance, [weak] {
        if (const auto self = weak.lock()) {
            (*self)->poll();
        }
    });
}

void DpmsScreenWatch::stop() {
    // Clearing the flag keeps a later resume from reviving a stopped watch.
    paused_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void DpmsScreenWatch::pause() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
        paused_ = true;
    }
}

void DpmsScreenWatch::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    arm();
    std::weak_ptr<DpmsScreenWatch*> weak = self_;
    mainQueue_->post([weak] {
        // A stop or pause before this task runs has reset the timer, and the poll is then skipped.
        if (const auto self = weak.lock(); self && (*self)->timer_) {
            (*self)->poll();
        }
    });
}

void DpmsScreenWatch::poll() {
    const auto now = probe_();
    // An unreadable state keeps the last known one, so the next readable answer is compared with
    // that.
    if (!now || *now == asleep_) {
        return;
    }
    asleep_ = *now;
    // The callback may call start and replace onChange_, so a copy is run, after the new state is
    // stored.
    const auto callback = onChange_;
    callback(asleep_);
}

}  // namespace kestrovan
