/*
 * Drives the panel's transitions: switching tabs, showing and closing the single overlay,
 * connecting agents and sharing a run card. The open functions build an overlay whose callbacks
 * lead back into this object, then hand it to setOverlay, which replaces whatever was shown.
 * Escape and the back callbacks normally end in closeOverlay, which also clears the sharing state
 * and deletes the share file. Agent results arrive through a callback that turns them into
 * notices, and the stored connecting agent blocks a second attempt until then.
 */
#include "panel/PanelState.h"

#include "panel/ShareOverlayModel.h"

#include "game/GameController.h"

#include <QtCore/QPointer>

#include <system_error>

namespace kestrovan {

PanelState::PanelState(PanelTab tab, QObject* parent) : QObject(parent), tab_(tab) {
    // holdsOpen is computed from these three values, so each one's signal is forwarded; observers
    // may be told even when the combined result stays the same.
    for (auto signal :
         {&PanelState::overlayChanged, &PanelState::isSharingChanged, &PanelState::connectingAgentChanged}) {
        QObject::connect(this, signal, this, &PanelState::holdsOpenChanged);
    }
}

void PanelState::setTabIndex(int index) {
    // An index outside the enum is ignored and leaves the tab alone. Settings is the upper bound,
    // so a tab added after it could not be reached by index.
    if (index >= 0 && index <= static_cast<int>(PanelTab::settings)) {
        setTab(static_cast<PanelTab>(index));
    }
}

void PanelState::setHeight(double height) {
    if (height == height_) {
        return;
    }
    // Stored before the signal and the callback, so both read the new height, and setting the same
    // height again from either returns early.
    height_ = height;
    Q_EMIT heightChanged();
    onHeightChange(height);
}

void PanelState::setOverlay(std::optional<PanelOverlay> overlay) {
    overlay_ = std::move(overlay);
    // An escape action belongs to the overlay it was set for; left in place, it would run on the
    // next one.
    escapeAction_ = nullptr;
    Q_EMIT overlayChanged();
}

void PanelState::setSkyRender(std::optional<SkyRender> render) {
    skyRender_ = std::move(render);
    Q_EMIT skyRenderChanged();
}

void PanelState::showSettingsExtra() {
    if (settingsExtra) {
        setSettingsExtraSelected(true);
    }
    setTab(PanelTab::settings);
}

bool PanelState::escapeOverlay() {
    if (!overlay_) {
        return false;
    }
    if (escapeAction_) {
        // The action may replace the overlay, which clears the stored action.
        const std::function<void()> action = escapeAction_;
        action();
        return true;
    }
    closeOverlay();
    return true;
}

bool PanelState::closeOverlay() {
    if (!overlay_) {
        return false;
    }
    // The overlay goes first, so a nested call from an observer finds none and returns false.
    setOverlay(std::nullopt);
    setIsSharing(false);
    if (shareFile_) {
        std::error_code ignored;
        // With the error code, a file that is already gone or cannot be removed does not stop the
        // close.
        std::filesystem::remove(*shareFile_, ignored);
    }
    setShareFile(std::nullopt);
    onOverlayClosed();
    return true;
}

void PanelState::openClassSelect(GameController& controller, PanelArt& art) {
    // The callbacks may outlive this object, so they check a guarded pointer. The controller and
    // art are held by plain reference and must outlive the overlay.
    const QPointer<PanelState> self(this);
    ClassSelectOverlay overlay;
    overlay.mode = ClassSelectMode::rebirth;
    overlay.controller = &controller;
    overlay.art = &art;
    overlay.choose = [self, &controller](HeroClass heroClass) {
        if (!self) {
            return;
        }
        controller.rebirth(heroClass);
        self->setTab(PanelTab::battle);
        self->closeOverlay();
    };
    overlay.look = [self, &controller, &art](HeroClass heroClass) {
        if (self) {
            self->openLook(heroClass, controller, art, true, false, std::nullopt, false);
        }
    };
    overlay.back = [self] {
        if (self) {
            self->closeOverlay();
        }
    };
    setOverlay(PanelOverlay(std::move(overlay)));
}

void PanelState::openLook(HeroClass heroClass, GameController& controller, PanelArt& art, bool backToClassSelect,
                          bool still, std::optional<std::string> hovered, bool resting) {
    const QPointer<PanelState> self(this);
    std::function<void()> back;
    if (backToClassSelect) {
        back = [self, &controller, &art] {
            if (self) {
                self->openClassSelect(controller, art);
            }
        };
    } else {
        back = [self] {
            if (self) {
                self->closeOverlay();
            }
        };
    }
    setOverlay(PanelOverlay(LookOverlay{heroClass, &controller, &art, back, still, std::move(hovered), resting}));
    // After the overlay: assigning it clears the escape action.
    if (backToClassSelect) {
        // Escape then returns to the class choice. Otherwise the action stays empty and
        // escapeOverlay closes the overlay, just as back does.
        escapeAction_ = back;
    }
}

void PanelState::openShare(const RunRecord& record, PanelArt& art, const ArtRemap& remap, bool still) {
    ShareCardImage image = writeShareCard(record, art, remap);
    auto model =
        std::make_shared<ShareOverlayModel>(this, ShareCard(record), image.png, image.file, sharePicker, still);
    // The PNG is moved only here, after the model has been given it.
    ShareOverlay overlay{record, &art, remap, still, image.file, std::move(image.png), std::move(model)};
    setShareFile(overlay.file);
    setOverlay(PanelOverlay(std::move(overlay)));
}

QObject* PanelState::shareOverlayModel() const {
    if (!overlay_) {
        return nullptr;
    }
    const auto* share = std::get_if<ShareOverlay>(&*overlay_);
    return share != nullptr ? share->model.get() : nullptr;
}

void PanelState::connect(Agent agent) {
    if (connectingAgent_) {
        return;
    }
    // Set before connectAgent runs, so a result delivered during that call still clears it. Until
    // the result arrives, connect and disconnect are both ignored.
    setConnectingAgent(agent);
    onConnectBegan();
    const QPointer<PanelState> self(this);
    connectAgent(agent, [self, agent](const ConnectResult& result) {
        if (!self) {
            return;
        }
        self->setConnectingAgent(std::nullopt);
        // Edited as a copy, so that the setter can compare it with the stored map and signal only
        // a real change.
        auto notices = self->agentNotices_;
        const auto found = notices.find(agent);
        const auto previous = found == notices.end() ? std::nullopt : std::optional<SpiritNotice>(found->second);
        if (const auto notice = SpiritsSettings::notice(result, previous)) {
            notices.insert_or_assign(agent, *notice);
        } else {
            notices.erase(agent);
        }
        self->setAgentNotices(std::move(notices));
        self->onConnectEnded();
    });
}

void PanelState::disconnect(Agent agent) {
    // Like a second connect, a disconnect waits for the attempt to end.
    if (connectingAgent_) {
        return;
    }
    auto notices = agentNotices_;
    notices.erase(agent);
    setAgentNotices(std::move(notices));
    disconnectAgent(agent, [] {});
}

void PanelState::endSharing() {
    // After closeOverlay has cleared the flag, a late call stops here and does not run
    // onOverlayClosed again.
    if (!isSharing_) {
        return;
    }
    setIsSharing(false);
    onOverlayClosed();
}

}  // namespace kestrovan
