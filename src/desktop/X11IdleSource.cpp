#include "desktop/X11IdleSource.h"

#include "desktop/Notice.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace kestrovan {

struct X11IdleSource::Connection {
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;

    ~Connection() {
        if (info != nullptr) {
            XFree(info);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

X11IdleSource::X11IdleSource() : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(nullptr);
    if (connection_->display == nullptr) {
        desktopNotice("no X display: idle time is unknown, so the user counts as always at work");
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(connection_->display, &eventBase, &errorBase) ||
        (connection_->info = XScreenSaverAllocInfo()) == nullptr) {
        desktopNotice(
            "the X display has no screensaver extension: idle time is unknown, so the user counts as "
            "always at work");
        XCloseDisplay(connection_->display);
        connection_->display = nullptr;
    }
}

X11IdleSource::~X11IdleSource() = default;

bool X11IdleSource::available() const {
    return connection_->display != nullptr;
}

double X11IdleSource::secondsSinceInput() {
    Display* display = connection_->display;
    if (display == nullptr || XScreenSaverQueryInfo(display, DefaultRootWindow(display), connection_->info) == 0) {
        return 0;
    }
    return static_cast<double>(connection_->info->idle) / 1000.0;
}

}  // namespace kestrovan
