#pragma once

// The program's windows as the coordinator drives them: the strip that shows
// the battle scene, the hotspot that takes the strip's mouse, and the panel
// that opens under it. The desktop shell implements them; ShellFakes.h holds
// twins that only record, for tests. Frames are in the game's points (origin
// at the bottom-left of the primary screen, y up). Everything runs on the main
// thread, and every callback does nothing until assigned.

#include "base/Geometry.h"
#include "placement/StripShape.h"
#include "raster/Image.h"

#include <functional>
#include <limits>

namespace kestrovan {

class StripWindow {
public:
    virtual ~StripWindow() = default;

    // Called with the new value each time `isOnScreen` changes.
    std::function<void(bool)> onVisibilityChange;
    // The window system moved the strip away from where it was placed.
    std::function<void()> moved;
    // The picture handed last can have changed by now: hand the next one.
    std::function<void()> frameDue;

    // Frames the window at `frame` grown `cap` points upward.
    virtual void place(const Rect& frame, double cap) = 0;
    // The rectangle `place` was last given (without the cap).
    virtual Rect placedFrame() const = 0;
    virtual void setShape(const StripShape& shape) = 0;

    // Shows `image` (premultiplied, at the window's device pixels) from now on;
    // `frameDue` follows after `nextChange` seconds, never while the strip is
    // off screen, and not at all when infinite.
    virtual void showFrame(raster::ImageRef image, double nextChange = std::numeric_limits<double>::infinity()) = 0;

    // Orders the window front without taking focus, or out.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;

    // Whether the strip stays away while another window fills the screen, and
    // whether one does now; while both hold the strip is ordered out.
    virtual void setHideInFullscreen(bool hide) = 0;
    virtual void setFullscreenActive(bool active) = 0;
    // While the session is locked the strip counts as off screen.
    virtual void setSessionLocked(bool locked) = 0;

    // Shown, and neither hidden for full screen nor behind a locked session.
    virtual bool isOnScreen() const = 0;
    // Stops reporting visibility changes (at shutdown).
    virtual void stopObserving() = 0;
};

class HotspotWindow {
public:
    virtual ~HotspotWindow() = default;

    std::function<void()> hoverBegan;
    std::function<void()> hoverEnded;
    std::function<void()> clicked;
    // A secondary click at this point: where no tray shows, the status menu opens there.
    std::function<void(Point)> menuRequested;

    // Lays the hotspot over the strip's rectangle (without the cap).
    virtual void setFrame(const Rect& frame) = 0;
    // Shown only while the strip's window is too: hidden with it in full
    // screen, whatever was ordered.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};

class PanelWindow {
public:
    virtual ~PanelWindow() = default;

    // The pointer entered (true) or left (false) the panel.
    std::function<void(bool)> hoverChanged;
    // Closes the panel's overlay and gives true when one was shown.
    std::function<bool()> closeOverlay;
    // Whether an overlay keeps the panel open.
    std::function<bool()> hasOverlay;
    std::function<void()> onEscape;
    std::function<void()> openSettings;
    // The panel stopped being the window that takes the keyboard.
    std::function<void()> resignedKey;
    // The panel became the window that takes the keyboard.
    std::function<void()> becameKey;

    // The panel's size at scale 1.
    static constexpr Size size{460, 380};

    // Makes ready what an open needs, when one may follow soon (the pointer
    // rests on the strip); nothing by default.
    virtual void prepare() {}
    // Shows the panel at `frame`; with `activate` it also takes the keyboard.
    virtual void open(const Rect& frame, bool activate) = 0;
    // Gives the panel the keyboard when it is shown.
    virtual void activate() = 0;
    virtual void close() = 0;
    // Keeps the top edge and grows or shrinks downward; nothing when equal.
    virtual void setHeight(double height) = 0;
    virtual Rect frame() const = 0;
    virtual bool isOpen() const = 0;
    virtual bool isKey() const = 0;
};

}  // namespace kestrovan
