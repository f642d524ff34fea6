#pragma once

// Seconds since the user's last input, from the X screensaver extension
// (XScreenSaverQueryInfo). Without an X display or without the extension it
// is inert, says so once, and reports 0 seconds: the user then counts as
// always at work.

#include "focus/IdleSource.h"

#include <memory>

namespace kestrovan {

class X11IdleSource final : public IdleSource {
public:
    // Opens the display named by $DISPLAY.
    X11IdleSource();
    ~X11IdleSource() override;

    double secondsSinceInput() override;
    bool available() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace kestrovan
