#pragma once

// When the panel window opens, closes and steps aside, and where it stands.
//
// - Hovering the hotspot opens the panel (without the keyboard) after
//   `hoverDelay`; a click or the menu opens it with the keyboard at once.
// - Leaving the hotspot and the panel closes it after `closeDelay`, unless
//   the pointer came back, an overlay of the panel holds it open or the
//   location prompt is up. So does the panel's loss of the keyboard, unless
//   it has the keyboard back by then (a window manager that maps the panel
//   as a menu closes may hand the keyboard to it, away and back again).
// - The folder picker, a dialog of the panel's and the location prompt set
//   the panel aside; when they go, it comes back where it was, with the
//   keyboard, if it still has an anchor (the strip, the tray or the status
//   item) and the tall-window gate lets it; the pointer decides whether it
//   then closes as after a leave.
// - It never opens while set aside or refused by the gate, and closes when
//   the gate starts refusing it.
// - Its height follows its content at the panel scale, keeping its top edge.
// - A notice shown in it goes when it closes; the note about another
//   application is remembered as seen for good once shown.
//
// Toolkit-free; main thread only. Timers run on the main queue and hold the
// rules weakly; nothing fires after `stop`.

#include "app/PanelStateLink.h"
#include "app/ShellWindows.h"
#include "app/StatusTray.h"
#include "app/StripPlacement.h"
#include "game/GameController.h"
#include "placement/DisplaySettings.h"
#include "platform/MainQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

class PanelWindowRules {
public:
    static constexpr double hoverDelay = 0.3;
    static constexpr double closeDelay = 0.4;
    static constexpr double panelWidth = 460;
    // The close may fire this much late. The hover's dwell asks for no
    // tolerance: a timer allowed to stray rounds its end to a boundary of the
    // clock, up to 15 ms before or after the 0.3 s, and a panel that opens
    // that much late is seen to lag.
    static constexpr double timerTolerance = 0.02;

    struct Parts {
        std::shared_ptr<PanelWindow> panel;
        std::shared_ptr<PanelStateLink> state;
        std::shared_ptr<DisplaySettings> settings;
        std::shared_ptr<StatusTray> tray;
        std::shared_ptr<const GameController> controller;
        std::shared_ptr<MainQueue> mainQueue;
        // The pointer in the game's points, when known.
        std::function<std::optional<Point>()> mouseLocation;
        // The status item's button frame, when it has one.
        std::function<std::optional<Rect>()> statusItemFrame;
        // Called after the panel opened or closed.
        std::function<void()> shownChanged;
        // Called once the panel opened, after its notice was counted.
        std::function<void()> opened;
    };

    // `placement` gives the panel its frame and gate; it must outlive the rules.
    PanelWindowRules(Parts parts, const StripPlacement& placement);
    ~PanelWindowRules();
    PanelWindowRules(const PanelWindowRules&) = delete;
    PanelWindowRules& operator=(const PanelWindowRules&) = delete;

    // Cancels the timers; nothing of the rules runs afterwards.
    void stop();

    void hotspotHover(bool inside);
    void panelHover(bool inside);
    // Shows the panel unless it is aside or refused; with `key` it also takes the keyboard.
    void open(bool key);
    void close();
    // Closes after the delay unless something holds the panel open.
    void scheduleClose();
    // The panel lost the keyboard, or took it (back).
    void keyResigned();
    void keyTaken();
    // The folder picker or a dialog came up or went.
    void pickerShown(bool up);
    // The location prompt came up or went.
    void promptShown(bool up);
    // The content's height at scale 1 changed.
    void heightChanged(double height);
    // The panel scale changed: an open panel takes its new frame.
    void scaleChanged();

    // Another application covers the notch area (`known`), or the island
    // moved the strip: the first time, the panel's notice says so.
    void appNoted(bool known);
    // The gate refuses the panel now: it closes when it is open or aside.
    void refused();
    // The strip left the screen: the hotspot is no longer under the pointer.
    void stripGone();
    // The game's message, else the panel's notice (counted as shown), for the menu.
    std::optional<std::string> menuMessage();

    // The panel's rectangle now, or none without a target screen.
    std::optional<Rect> frame() const;

private:
    void after(std::shared_ptr<RepeatingTimer>& timer, double seconds, double tolerance,
               void (PanelWindowRules::*method)());
    void hoverFired();
    void closeFired();
    void setAside();
    void restore();
    void noteShown();
    bool aside() const { return pickerUp_ || promptUp_; }

    Parts parts_;
    const StripPlacement& placement_;
    bool overHotspot_ = false;
    bool overPanel_ = false;
    bool pickerUp_ = false;
    bool promptUp_ = false;
    bool noteSeen_ = false;
    bool stopped_ = false;
    // The close pending is for the loss of the keyboard alone.
    bool closeForKey_ = false;
    std::shared_ptr<RepeatingTimer> hoverTimer_;
    std::shared_ptr<RepeatingTimer> closeTimer_;
    std::shared_ptr<PanelWindowRules*> self_ = std::make_shared<PanelWindowRules*>(this);
};

}  // namespace kestrovan
