#pragma once

// The X server behind Qt's xcb platform: atoms, the root window, whether a
// window manager or a compositor runs, a window's place on the root, and the
// window states our windows ask for. Without xcb (no display, another
// platform) every call is inert and says so once in the log.

#include <QImage>
#include <QRect>
#include <QWindow>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace kestrovan::X11Session {

// Qt's connection, or none when the program does not run on xcb.
xcb_connection_t* connection();

// Whether a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning();
// Whether a compositing manager owns the screen's _NET_WM_CM_S selection.
bool compositorRunning();
// The running window manager's name; empty without one.
std::string windowManagerName();

// The window's rectangle on the root in pixels, as the server has it now
// (the client area, without the window manager's frame).
std::optional<QRect> rootGeometry(const QWindow& window);

// Before each map (a window manager drops these when a window is withdrawn):
// keeps the window out of task bars and pagers and puts it on every
// workspace, by the sticky state and by _NET_WM_DESKTOP for managers that do
// not know that state. Qt keeps the states when it adds its own.
void prepareToMap(QWindow& window);

// Whether the window manager keeps the window, mapped and managed, above
// other windows and on every workspace (by the sticky state, or by
// _NET_WM_DESKTOP for managers that keep it there alone). True for a window
// that bypasses the manager, one not mapped, and without a manager.
bool keptAboveEverywhere(const QWindow& window);

// Asks the window manager, as a mapped window does, to keep the window above
// others and on every workspace.
void askAboveEverywhere(const QWindow& window);

// Takes WM_TAKE_FOCUS out of the window's protocols. With the input hint
// false as well, a window manager has no way to give the window the keyboard
// (some, offered that protocol, take the keyboard from the focused window
// and hand it to the protocol, which Qt leaves unanswered). The input hint
// true alone gives it back. A window that bypasses the window manager is left
// as it is: no manager offers it anything. (Under i3, whose focus follows the
// pointer, a managed window without the protocol would get the keyboard
// whatever its input hint: the panel bypasses i3 there.)
void offerNoFocus(QWindow& window);

// Whether a window manager still holds the window after it was hidden: it
// has not yet withdrawn it (its WM_STATE is still there and not Withdrawn).
// A window mapped again before that may be lost: icewm, handling the unmap
// after the new map request, lets the window go and never maps it. False for
// a window that bypasses the window manager, and without a manager.
bool heldByWindowManager(const QWindow& window);

// Maps again a window Qt shows that the server has not mapped: a map request
// may be lost to a window manager that is taking over the display or leaving
// it (openbox starting, an xfwm4 replaced), which neither maps the window nor
// says so. True when the window was mapped again.
bool mapAgainIfLost(const QWindow& window);

// Asks the server (or the window manager) for `pixels` as the window's size
// and leaves its place as it is; false without a display or a platform window.
bool resizeInPlace(const QWindow& window, const QSize& pixels);

// Gives the shown window the keyboard on the user's click, as a client may:
// a window manager that already counts the window as focused (its focus
// follows the pointer) would not act on an activation request.
void takeFocus(QWindow& window);

// What the server said of a native window the first time a picture went to
// it, and the graphics context made for it. The window that puts pictures
// keeps one and hands it to `releasePictureTarget` when it goes.
struct PictureTarget {
    std::uint32_t window = 0;
    std::uint32_t gc = 0;
    std::uint8_t depth = 0;
    bool takes = false;
};

// Puts `picture` (the window's size in device pixels; Format_RGB32, or
// Format_ARGB32_Premultiplied for a window of depth 32) into
// the window from its top-left corner, straight to the server in one request.
// Qt's backing store keeps its pixels in memory shared with the server and
// waits for a round trip before each paint; this costs none. False, with
// nothing sent, when the window's visual does not take such pixels as they
// are, or the picture is too big for one request: paint through Qt then.
bool putPicture(const QWindow& window, const QImage& picture, PictureTarget& target);
// Frees the target's graphics context, if it has one.
void releasePictureTarget(PictureTarget& target);

// Restacks the window (one that bypasses the window manager) just above the
// highest window manager's frame that lies over it, and under any other
// window bypassing the manager there that is no frame (another program's
// menu, a tooltip).
// False when no frame lies over it.
bool raiseOverFrames(const QWindow& window);

// The window's _NET_WM_WINDOW_TYPE atoms, by name.
std::vector<std::string> windowTypes(const QWindow& window);

}  // namespace kestrovan::X11Session
