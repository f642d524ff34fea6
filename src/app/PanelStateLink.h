#pragma once

// What the coordinator reads and writes of the panel's state, without the
// toolkit: the open flag, the notice, the feeds of the panel's scene, rest and
// pause, the sky's source, the Settings tab, Escape on an overlay, what holds
// the panel open and its fitted height, and the callbacks through which the
// panel reaches the rest of the program. The panel's state object implements
// it; FakePanelStateLink records for tests. Setters change and tell observers
// only when the value differs (the sky render tells on every assignment).
// Main thread only.

#include "agents/ConnectResult.h"
#include "app/StageFeed.h"
#include "core/Identifiers.h"
#include "game/AppMessage.h"
#include "scene/SkyLayers.h"
#include "sky/SkyLocation.h"

#include <functional>
#include <optional>

namespace kestrovan {

class PanelStateLink {
public:
    virtual ~PanelStateLink() = default;

    virtual bool isOpen() const = 0;
    virtual void setIsOpen(bool value) = 0;
    virtual const std::optional<AppMessage>& notice() const = 0;
    virtual void setNotice(std::optional<AppMessage> value) = 0;
    virtual void setLandChange(std::optional<PanelLandChange> value) = 0;
    virtual void setSkyRender(std::optional<SkyRender> render) = 0;
    virtual void setResting(bool value) = 0;
    virtual void setIsPaused(bool value) = 0;
    virtual void setRestLoops(bool value) = 0;
    virtual void setSkySource(std::optional<SkyLocation::Source> value) = 0;
    // Selects the Settings tab.
    virtual void showSettings() = 0;
    // Selects the Settings tab on the edition's page, or on its own page
    // where there is none.
    virtual void showSettingsExtra() = 0;
    // Escape: false without an overlay; else runs its escape action or closes it.
    virtual bool escapeOverlay() = 0;
    // An overlay is shown, the share picker is up or an agent is connecting.
    virtual bool holdsOpen() const = 0;
    // The content's height at scale 1.
    virtual double height() const = 0;

    // Callback fields, filled by the coordinator.
    std::function<void(bool)> setPaused = [](bool) {};
    std::function<void(double)> onHeightChange = [](double) {};
    std::function<void()> updateSkyLocation = [] {};
    std::function<void()> onOverlayClosed = [] {};
    std::function<void()> onNewGame = [] {};
    // Connects an agent and calls back once with the result, on the main thread.
    std::function<void(Agent, std::function<void(ConnectResult)>)> connectAgent =
        [](Agent, const std::function<void(ConnectResult)>& done) { done(ConnectResult::cancelled()); };
    std::function<void(Agent, std::function<void()>)> disconnectAgent = [](Agent, const std::function<void()>& done) {
        done();
    };
    std::function<void()> onConnectBegan = [] {};
    std::function<void()> onConnectEnded = [] {};
    // A dialog in its own window (the share card's save dialog) is up, then done.
    std::function<void()> onDialogBegan = [] {};
    std::function<void()> onDialogEnded = [] {};
};

// A panel state that keeps what it is told, for tests and for running without
// a panel.
class FakePanelStateLink final : public PanelStateLink {
public:
    bool isOpen() const override { return open; }
    void setIsOpen(bool value) override {
        if (value != open) {
            open = value;
            ++openWrites;
        }
    }
    const std::optional<AppMessage>& notice() const override { return notice_; }
    void setNotice(std::optional<AppMessage> value) override {
        if (value != notice_) {
            notice_ = std::move(value);
            ++noticeWrites;
        }
    }
    void setLandChange(std::optional<PanelLandChange> value) override { landChange = std::move(value); }
    void setSkyRender(std::optional<SkyRender> render) override {
        skyRender = std::move(render);
        ++skyRenders;
    }
    void setResting(bool value) override { resting = value; }
    void setIsPaused(bool value) override { paused = value; }
    void setRestLoops(bool value) override { restLoops = value; }
    void setSkySource(std::optional<SkyLocation::Source> value) override { skySource = std::move(value); }
    void showSettings() override { settingsShown = true; }
    void showSettingsExtra() override { settingsExtraShown = true; }
    bool escapeOverlay() override {
        if (!overlay) {
            return false;
        }
        overlay = false;
        onOverlayClosed();
        return true;
    }
    bool holdsOpen() const override { return overlay || sharing || connecting; }
    double height() const override { return contentHeight; }

    bool open = false;
    int openWrites = 0;
    int noticeWrites = 0;
    std::optional<PanelLandChange> landChange;
    std::optional<SkyRender> skyRender;
    int skyRenders = 0;
    bool resting = false;
    bool paused = false;
    bool restLoops = false;
    std::optional<SkyLocation::Source> skySource;
    bool settingsShown = false;
    bool settingsExtraShown = false;
    bool overlay = false;
    bool sharing = false;
    bool connecting = false;
    double contentHeight = 380;

private:
    std::optional<AppMessage> notice_;
};

}  // namespace kestrovan
