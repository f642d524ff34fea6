#pragma once

// Twins of the shell's windows, tray and instance guard that keep what they are
// told and report visibility as the real strip does, for the coordinator's
// tests. Tests fire the callbacks themselves to stand for the user.

#include "app/ShellWindows.h"
#include "app/SingleInstance.h"
#include "app/StatusTray.h"

#include <optional>
#include <vector>

namespace kestrovan {

class FakeStripWindow final : public StripWindow {
public:
    // Counts each call, even one with an unchanged frame, so a test can spot needless placements.
    void place(const Rect& value, double extra) override {
        frame_ = value;
        cap = extra;
        ++placeCount;
    }
    Rect placedFrame() const override { return frame_; }
    void setShape(const StripShape& value) override { shape = value; }
    void showFrame(raster::ImageRef image, double next) override {
        frame = std::move(image);
        nextChange = next;
        ++framesShown;
        // Runs after the fields are updated, so the observer can already read `nextChange` and the
        // new count.
        if (onFrame) {
            onFrame(frame);
        }
    }
    void orderFront() override {
        shown = true;
        update();
    }
    void orderOut() override {
        shown = false;
        update();
    }
    void setHideInFullscreen(bool value) override {
        hideInFullscreen = value;
        update();
    }
    void setFullscreenActive(bool value) override {
        fullscreenActive = value;
        update();
    }
    void setSessionLocked(bool value) override {
        sessionLocked = value;
        update();
    }
    bool isOnScreen() const override { return onScreen_; }
    void stopObserving() override { observing = false; }

    double cap = 0;
    int placeCount = 0;
    StripShape shape;
    raster::ImageRef frame;
    double nextChange = 0;
    int framesShown = 0;
    // Told of every picture handed over, when set.
    std::function<void(const raster::ImageRef&)> onFrame;
    bool shown = false;
    bool hideInFullscreen = true;
    bool fullscreenActive = false;
    bool sessionLocked = false;
    bool observing = true;

private:
    // The strip is on screen when it is ordered front, the session is unlocked and no fullscreen
    // hiding applies. With the default `hideInFullscreen`, a shown strip leaves when fullscreen
    // starts and returns if that setting is turned off.
    void update() {
        const bool now = shown && !sessionLocked && !(hideInFullscreen && fullscreenActive);
        // Only a real change is reported. After `stopObserving` the stored visibility freezes as
        // well, so `isOnScreen` keeps its last value.
        if (now != onScreen_ && observing) {
            // Stored before the callback, so a callback that asks `isOnScreen` gets the new value.
            onScreen_ = now;
            if (onVisibilityChange) {
                onVisibilityChange(now);
            }
        }
    }
    Rect frame_;
    bool onScreen_ = false;
};

class FakeHotspotWindow final : public HotspotWindow {
public:
    void setFrame(const Rect& value) override { frame = value; }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }

    Rect frame;
    bool shown = false;
};

class FakePanelWindow final : public PanelWindow {
public:
    // Times the panel was asked to get ready for an open.
    int prepared = 0;

    // For each time the closed panel was shown, whether it asked for the
    // keyboard as it mapped.
    std::vector<bool> shownWithKeyboard;

    void prepare() override { ++prepared; }
    void open(const Rect& value, bool activateIt) override {
        // Only a closed panel adds an entry; opening an open one merely moves it.
        if (!open_) {
            shownWithKeyboard.push_back(activateIt);
        }
        frame_ = value;
        open_ = true;
        // Opening again without the keyboard does not take it away from a panel that has it.
        key_ = key_ || activateIt;
    }
    // A closed panel cannot take the keyboard, so this leaves the key state false.
    void activate() override { key_ = open_; }
    void close() override {
        open_ = false;
        key_ = false;
    }
    // Keeps `maxY` fixed and moves `y` instead: a frame at y = 100 with height 380 ends at 480, so
    // height 300 puts y at 180.
    void setHeight(double height) override {
        if (height != frame_.height) {
            frame_ = {frame_.x, frame_.maxY() - height, frame_.width, height};
        }
    }
    Rect frame() const override { return frame_; }
    bool isOpen() const override { return open_; }
    bool isKey() const override { return key_; }

private:
    Rect frame_{0, 0, size.width, size.height};
    bool open_ = false;
    bool key_ = false;
};

class FakeStatusTray final : public StatusTray {
public:
    void setIcon(StatusIcon value) override { icon = value; }
    void setVisible(bool value) override { visible = value; }
    // Being visible is not enough: `trayPresent` starts false, so a test must set it before the
    // tray counts as shown.
    bool isShown() const override { return visible && trayPresent; }
    void popUpMenu(Point at) override { menuOpenedAt = at; }

    StatusIcon icon = statusIconFallback;
    bool visible = true;
    bool trayPresent = false;
    std::optional<Point> menuOpenedAt;
};

class FakeSingleInstance final : public SingleInstance {
public:
    // Inside the initializer's parentheses `outcome` is the parameter, which hides the field of
    // the same name; a test may still change the field before `start`.
    explicit FakeSingleInstance(Outcome outcome = Outcome::first) : outcome(outcome) {}
    Outcome start() override { return outcome; }
    Outcome outcome;
};

}  // namespace kestrovan
