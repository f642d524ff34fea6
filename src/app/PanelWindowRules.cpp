/*
 * Turns pointer, keyboard, dialog and screen events into opening, closing and hiding one panel
 * window. Two one-shot timers delay the hover's open and the leave's close; the flags for hotspot,
 * panel, picker and prompt decide whether a timer starts and whether it still acts when it fires.
 * The window's own open state and the one in `parts_.state` can differ: setting the panel aside
 * closes only the window, and `restore` reads the state to learn whether to bring it back.
 */
#include "app/PanelWindowRules.h"

#include "platform/OneShotTimer.h"

namespace kestrovan {

namespace {

bool isAppNote(const std::optional<AppMessage>& message) {
    return message && (*message == AppMessage::notchAppNote() || *message == AppMessage::islandAppNote());
}

// Half-open on both axes: in a rectangle from x = 0 to 460, a point at 0 is inside and one at 460
// is not.
bool contains(const Rect& rect, const Point& point) {
    return point.x >= rect.x && point.x < rect.maxX() && point.y >= rect.y && point.y < rect.maxY();
}

// Also clears the handle, because `scheduleClose` and `keyResigned` take a non-null close timer to
// mean that a close is pending.
void cancel(std::shared_ptr<RepeatingTimer>& timer) {
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

}  // namespace

PanelWindowRules::PanelWindowRules(Parts parts, const StripPlacement& placement)
    : parts_(std::move(parts)), placement_(placement) {}

PanelWindowRules::~PanelWindowRules() {
    stop();
}

void PanelWindowRules::stop() {
    // The flag also turns away later calls of `open` and `close`, and a timer callback that still
    // arrives.
    stopped_ = true;
    cancel(hoverTimer_);
    cancel(closeTimer_);
}

// The callback holds `self_` weakly, and `self_` dies with the rules, so a callback that outlives
// them fails the lock and touches nothing.
void PanelWindowRules::after(std::shared_ptr<RepeatingTimer>& timer, double seconds, double tolerance,
                             void (PanelWindowRules::*method)()) {
    timer = startOneShotTimer(*parts_.mainQueue, seconds, tolerance,
                              [self = std::weak_ptr<PanelWindowRules*>(self_), method] {
                                  const auto rules = self.lock();
                                  if (rules && !(*rules)->stopped_) {
                                      ((*rules)->*method)();
                                  }
                              });
}

void PanelWindowRules::hotspotHover(bool inside) {
    overHotspot_ = inside;
    cancel(hoverTimer_);
    if (!inside) {
        scheduleClose();
        return;
    }
    cancel(closeTimer_);
    if (!parts_.panel->isOpen() && !aside()) {
        after(hoverTimer_, hoverDelay, 0, &PanelWindowRules::hoverFired);
        // The panel's views are made during the dwell rather than after it.
        parts_.panel->prepare();
    }
}

void PanelWindowRules::hoverFired() {
    hoverTimer_.reset();
    open(false);
}

void PanelWindowRules::open(bool key) {
    cancel(hoverTimer_);
    if (stopped_ || aside() || placement_.gateBlocks()) {
        return;
    }
    if (!parts_.panel->isOpen()) {
        const std::optional<Rect> at = frame();
        if (!at) {
            return;
        }
        // Asked from the menu or by a second launch, the panel takes the
        // keyboard as it maps: asking a moment after it mapped without, it
        // would lose the keyboard again under some window managers.
        parts_.panel->open(*at, key);
        parts_.state->setIsOpen(true);
        parts_.shownChanged();
        noteShown();
        parts_.opened();
    }
    if (key && parts_.panel->isOpen()) {
        parts_.panel->activate();
    }
}

void PanelWindowRules::panelHover(bool inside) {
    overPanel_ = inside;
    if (!inside) {
        scheduleClose();
    } else {
        cancel(closeTimer_);
    }
}

// A pending close keeps its first deadline; a second leave does not extend it. Clearing the flag
// first turns a close pending for the keyboard alone into an ordinary one, which `keyTaken` then
// leaves running.
void PanelWindowRules::scheduleClose() {
    closeForKey_ = false;
    if (!parts_.panel->isOpen() || promptUp_ || overHotspot_ || overPanel_ || closeTimer_) {
        return;
    }
    after(closeTimer_, closeDelay, timerTolerance, &PanelWindowRules::closeFired);
}

void PanelWindowRules::keyResigned() {
    // Read before `scheduleClose`, since afterwards a timer that the pointer's leave had started
    // would look like one started here.
    const bool pending = closeTimer_ != nullptr;
    scheduleClose();
    closeForKey_ = !pending && closeTimer_ != nullptr;
}

void PanelWindowRules::keyTaken() {
    if (closeForKey_) {
        cancel(closeTimer_);
    }
    closeForKey_ = false;
}

void PanelWindowRules::closeFired() {
    // Left set, the spent timer would make `scheduleClose` return early from then on.
    closeTimer_.reset();
    // An overlay does not keep the timer from starting, only the close from happening; that close
    // is dropped, and another event has to schedule the next.
    if (!promptUp_ && !overHotspot_ && !overPanel_ && !parts_.state->holdsOpen()) {
        close();
    }
}

void PanelWindowRules::close() {
    if (stopped_) {
        return;
    }
    cancel(closeTimer_);
    // Left true, this would keep a close of the next showing from being scheduled until a leave
    // was reported.
    overPanel_ = false;
    parts_.panel->close();
    parts_.state->setIsOpen(false);
    parts_.shownChanged();
    if (noteSeen_) {
        noteSeen_ = false;
        parts_.state->setNotice(std::nullopt);
    }
}

// Unlike `close`, leaves the state's open flag and the notice alone, so that `restore` can bring
// the panel back.
void PanelWindowRules::setAside() {
    cancel(hoverTimer_);
    cancel(closeTimer_);
    parts_.panel->close();
}

void PanelWindowRules::restore() {
    const bool anchored = placement_.stripFrame() || parts_.tray->isShown() || parts_.statusItemFrame();
    if (parts_.state->isOpen()) {
        const std::optional<Rect> at = frame();
        // The window is already gone here; the full `close` brings the state and the notice in
        // line with that.
        if (placement_.gateBlocks() || !anchored || !at) {
            close();
        } else {
            parts_.panel->open(*at, false);
        }
    }
    if (parts_.panel->isOpen()) {
        const std::optional<Point> mouse = parts_.mouseLocation();
        overPanel_ = mouse && contains(parts_.panel->frame(), *mouse);
        cancel(closeTimer_);
        parts_.panel->activate();
        // The pointer went to the picker or the prompt and may be anywhere
        // now: away from the panel it closes as after a leave.
        if (!overPanel_) {
            scheduleClose();
        }
    }
}

void PanelWindowRules::pickerShown(bool up) {
    if (up) {
        pickerUp_ = true;
        setAside();
    } else if (pickerUp_) {
        pickerUp_ = false;
        restore();
    }
}

void PanelWindowRules::promptShown(bool up) {
    if (up == promptUp_) {
        return;
    }
    // Set before `restore`, whose `scheduleClose` does nothing while the prompt counts as up.
    promptUp_ = up;
    if (up) {
        setAside();
    } else {
        restore();
    }
}

void PanelWindowRules::heightChanged(double height) {
    parts_.panel->setHeight(height * parts_.settings->panelScale());
}

void PanelWindowRules::scaleChanged() {
    if (parts_.panel->isOpen()) {
        if (const std::optional<Rect> at = frame()) {
            parts_.panel->open(*at, false);
        }
    }
}

// The panel's own notice, once shown, goes when the panel closes; the note
// about another application is also remembered as seen for good.
void PanelWindowRules::noteShown() {
    // While the game has a message of its own, the notice is not counted as shown and so outlives
    // the next close.
    if (!parts_.state->notice() || parts_.controller->message()) {
        return;
    }
    if (isAppNote(parts_.state->notice())) {
        parts_.settings->setNotchNoteShown(true);
    }
    noteSeen_ = true;
}

void PanelWindowRules::appNoted(bool known) {
    if (parts_.settings->notchNoteShown() || parts_.state->notice()) {
        return;
    }
    parts_.state->setNotice(known ? AppMessage::notchAppNote() : AppMessage::islandAppNote());
    if (parts_.state->isOpen()) {
        noteShown();
    }
}

void PanelWindowRules::refused() {
    // Closing a panel that is set aside clears the state's open flag, so `restore` will not reopen
    // it.
    if (parts_.panel->isOpen() || aside()) {
        close();
    }
}

void PanelWindowRules::stripGone() {
    overHotspot_ = false;
    cancel(hoverTimer_);
    scheduleClose();
}

std::optional<std::string> PanelWindowRules::menuMessage() {
    if (const auto& message = parts_.controller->message()) {
        return message->text();
    }
    if (const std::optional<AppMessage> notice = parts_.state->notice()) {
        noteShown();
        return notice->text();
    }
    return std::nullopt;
}

// Width and height both scale: at scale 1.5, a content height of 380 asks for 690 by 570.
std::optional<Rect> PanelWindowRules::frame() const {
    const double scale = parts_.settings->panelScale();
    return placement_.panelFrame(Size{panelWidth * scale, parts_.state->height() * scale});
}

}  // namespace kestrovan
