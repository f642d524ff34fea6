#pragma once

// The other clients' windows as the window manager lists them
// (_NET_CLIENT_LIST_STACKING), front to back, each with its frame in the
// game's points, its process (_NET_WM_PID, 0 when unknown) and a layer: the
// status layer for docks and keep-above windows, 0 for the rest. Full screen
// is any shown window in the full-screen state over the primary screen, the
// active one or not.
// Without X, or without a window manager keeping the list, the list is empty.

#include "desktop/XcbRoot.h"
#include "placement/DesktopSources.h"

#include <optional>

namespace kestrovan {

class X11WindowSource final : public WindowSource {
public:
    X11WindowSource();
    WindowListing windows() const override;

private:
    mutable std::optional<XcbRoot> x11_;
};

}  // namespace kestrovan
