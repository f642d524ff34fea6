#include "desktop/X11Display.h"

#include <xcb/xcb.h>

namespace kestrovan {

bool x11DisplayReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // A failed connect still hands out an object, in an error state.
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

}  // namespace kestrovan
