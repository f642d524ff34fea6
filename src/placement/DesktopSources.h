#pragma once

// What the placement probe reads of the desktop, as plain values in the
// game's points (origin at the primary screen's bottom-left, y up): the
// target screen, the other windows, and notices that either changed. The
// desktop module reads them from the display server; tests use the manual
// twins below.

#include "base/Geometry.h"
#include "placement/NotchApps.h"
#include "placement/Placement.h"
#include "platform/TaggedObservers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrovan {

// One measurement of the screen the strip goes on.
struct ScreenReading {
    // The whole monitor.
    Rect monitor;
    // The frame the placement rules work in: the monitor with its top
    // lowered to the top of the work area (below a top panel).
    Rect frame;
    // How far the work area's top lies below the monitor's top; 0 without a top panel.
    double menuBarHeight = 0;
    // Device pixels per point.
    double backingScale = 1;
    // The areas beside a camera notch; none on a screen without one.
    std::optional<NotchAreas> notch;

    friend bool operator==(const ScreenReading&, const ScreenReading&) = default;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // The primary screen, or none when there is no screen to measure.
    virtual std::optional<ScreenReading> targetScreen() const = 0;
    // Every screen, the target screen first; by default the target screen alone.
    virtual std::vector<ScreenReading> screens() const {
        std::vector<ScreenReading> all;
        if (auto target = targetScreen()) {
            all.push_back(std::move(*target));
        }
        return all;
    }
};

// The other clients' windows, front to back.
struct WindowListing {
    std::vector<WindowInfo> windows;
    // The process of the active window, when known.
    std::optional<std::int32_t> frontPID;
    // A window in the full-screen state covers the target screen, whether it
    // is the active one or not.
    bool fullScreen = false;

    friend bool operator==(const WindowListing&, const WindowListing&) = default;
};

class WindowSource {
public:
    virtual ~WindowSource() = default;
    // An unreadable list is an empty listing.
    virtual WindowListing windows() const = 0;
};

// Notices of changes that may move the strip. Observers run on the main thread.
class DesktopNotices {
public:
    using Token = ObserverList::Token;
    virtual ~DesktopNotices() = default;
    // Screens added, removed or resized, or the work area changed.
    virtual Token observeScreens(std::function<void()> changed) = 0;
    // Another window became active, the stacking order changed, or another
    // workspace was shown.
    virtual Token observeWindows(std::function<void()> changed) = 0;
    // Unknown tokens are ignored.
    virtual void remove(Token token) = 0;
};

class ManualScreenSource final : public ScreenSource {
public:
    std::optional<ScreenReading> targetScreen() const override {
        ++reads;
        return screen;
    }
    std::vector<ScreenReading> screens() const override {
        std::vector<ScreenReading> all = ScreenSource::screens();
        if (!all.empty()) {
            all.insert(all.end(), others.begin(), others.end());
        }
        return all;
    }
    std::optional<ScreenReading> screen;
    // The screens beside the target screen.
    std::vector<ScreenReading> others;
    mutable int reads = 0;
};

class ManualWindowSource final : public WindowSource {
public:
    WindowListing windows() const override { return listing; }
    WindowListing listing;
};

class ManualDesktopNotices final : public DesktopNotices {
public:
    Token observeScreens(std::function<void()> changed) override {
        return observers_.add(Kind::screens, std::move(changed));
    }
    Token observeWindows(std::function<void()> changed) override {
        return observers_.add(Kind::windows, std::move(changed));
    }
    void remove(Token token) override { observers_.remove(token); }

    void screensChanged() const { observers_.notify(Kind::screens); }
    void windowsChanged() const { observers_.notify(Kind::windows); }
    std::size_t observerCount() const { return observers_.size(); }

private:
    enum class Kind { screens, windows };
    TaggedObservers<Kind> observers_;
};

}  // namespace kestrovan
