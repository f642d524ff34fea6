#pragma once

// Whether the X display that DISPLAY names can be reached, asked before Qt
// opens it: Qt aborts with a page about its plugins when it cannot.

namespace kestrovan {

// Opens a connection to the display and closes it again; false when the
// display refuses it or nothing answers.
bool x11DisplayReachable();

}  // namespace kestrovan
