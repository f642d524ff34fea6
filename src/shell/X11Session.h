#pragma once

// The X server behind Qt's xcb platform: atoms, the root window, whether a
// window manager or a compositor runs, a window's place on the root, and the
// window states our windows ask for. Without xcb (no display, another
// platform) every call is inert and says so once in the log.

#include <QRect>
#include <QWindow>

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

// The window's rectangle on the root in pixels, as the server has it now
// (the client area, without the window manager's frame).
std::optional<QRect> rootGeometry(const QWindow& window);

// Adds these _NET_WM_STATE atoms (e.g. "_NET_WM_STATE_STICKY") to the window
// before it is first mapped; Qt keeps them when it adds its own.
void addNetWmStates(QWindow& window, const std::vector<std::string_view>& states);

// Puts the window on every workspace (_NET_WM_DESKTOP all) before it is
// mapped, for window managers that do not know the sticky state.
void setOnAllDesktops(QWindow& window);

// The window's _NET_WM_WINDOW_TYPE atoms, by name.
std::vector<std::string> windowTypes(const QWindow& window);

}  // namespace kestrovan::X11Session
