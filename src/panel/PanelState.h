#pragma once

// The panel's one shared, observable state besides the game: the selected
// tab and Settings page, the overlay over the whole panel and what Escape
// does on it, the window's open and visible flags, rest and pause, the fitted
// height, the feeds of the panel's scene, notices, the History selection, the
// agent connection in progress and the share picker. Its callback fields are
// how the panel reaches the rest of the program; the coordinator fills them.
//
// Every observed field but the overlay and the sky render tells its
// observers only when an assignment changes it. Main thread only.

#include "app/PanelStateLink.h"
#include "core/Choice.h"
#include "core/Identifiers.h"
#include "core/RunRecord.h"
#include "game/AppMessage.h"
#include "hibit/ArtFile.h"
#include "panel/PanelTypes.h"
#include "scene/SkyLayers.h"
#include "sky/SkyLocation.h"
#include "viewdata/PanelModel.h"
#include "viewdata/ShareCard.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kestrovan {

class GameController;
class PanelArt;
class SharePicker;
class ShareOverlayModel;

enum class ClassSelectMode { firstLaunch, rebirth };

// The class choice shown over the panel, with what its cards do.
struct ClassSelectOverlay {
    ClassSelectMode mode = ClassSelectMode::rebirth;
    GameController* controller = nullptr;
    PanelArt* art = nullptr;
    std::function<void(HeroClass)> choose;
    std::function<void(HeroClass)> look;
    std::function<void()> back;
};

// The hero-colour editor for one class.
struct LookOverlay {
    HeroClass heroClass = HeroClass::warrior;
    GameController* controller = nullptr;
    PanelArt* art = nullptr;
    std::function<void()> back;
    bool still = false;
    std::optional<std::string> hovered;
    bool resting = false;
};

// The share card of a run: its PNG, the file written for it, and the
// overlay's model with the card's sharer.
struct ShareOverlay {
    RunRecord record;
    PanelArt* art = nullptr;
    ArtRemap remap;
    bool still = false;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> png;
    std::shared_ptr<ShareOverlayModel> model;
};

using PanelOverlay = std::variant<ClassSelectOverlay, LookOverlay, ShareOverlay>;

class PanelState : public QObject, public PanelStateLink {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool settingsExtraSelected READ settingsExtraSelected WRITE setSettingsExtraSelected NOTIFY
                   settingsExtraSelectedChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool resting READ resting WRITE setResting NOTIFY restingChanged)
    Q_PROPERTY(bool restLoops READ restLoops WRITE setRestLoops NOTIFY restLoopsChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setIsPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool grimoireStartsAtClasses READ grimoireStartsAtClasses WRITE setGrimoireStartsAtClasses NOTIFY
                   grimoireStartsAtClassesChanged)
    Q_PROPERTY(bool isSharing READ isSharing WRITE setIsSharing NOTIFY isSharingChanged)
    Q_PROPERTY(int tab READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int overlayKind READ overlayKind NOTIFY overlayChanged)
    Q_PROPERTY(bool holdsOpen READ holdsOpen NOTIFY holdsOpenChanged)
    // The share overlay's model while it is shown, else null.
    Q_PROPERTY(QObject* shareOverlay READ shareOverlayModel NOTIFY overlayChanged)

public:
    // The share card rendered as a PNG and written to the private temporary
    // folder; either may be missing (shareCardWriter in ShareCardPainter.h).
    using ShareCardWriter = std::function<ShareCardImage(const RunRecord&, PanelArt&, const ArtRemap&)>;

    explicit PanelState(PanelTab tab, QObject* parent = nullptr);

    const PanelTab& tab() const { return tab_; }
    void setTab(PanelTab value) { assign(tab_, std::move(value), &PanelState::tabChanged); }
    const SettingsSection& settingsSection() const { return settingsSection_; }
    void setSettingsSection(SettingsSection value) {
        assign(settingsSection_, std::move(value), &PanelState::settingsSectionChanged);
    }
    bool settingsExtraSelected() const { return settingsExtraSelected_; }
    void setSettingsExtraSelected(bool value) {
        assign(settingsExtraSelected_, std::move(value), &PanelState::settingsExtraSelectedChanged);
    }
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool value) { assign(windowVisible_, std::move(value), &PanelState::windowVisibleChanged); }
    bool isOpen() const override { return isOpen_; }
    void setIsOpen(bool value) override { assign(isOpen_, std::move(value), &PanelState::isOpenChanged); }
    bool resting() const { return resting_; }
    void setResting(bool value) override { assign(resting_, std::move(value), &PanelState::restingChanged); }
    bool restLoops() const { return restLoops_; }
    void setRestLoops(bool value) override { assign(restLoops_, std::move(value), &PanelState::restLoopsChanged); }
    bool isPaused() const { return isPaused_; }
    void setIsPaused(bool value) override { assign(isPaused_, std::move(value), &PanelState::isPausedChanged); }
    const std::optional<PanelLandChange>& landChange() const { return landChange_; }
    void setLandChange(std::optional<PanelLandChange> value) override {
        assign(landChange_, std::move(value), &PanelState::landChangeChanged);
    }
    const std::optional<SkyLocation::Source>& skySource() const { return skySource_; }
    void setSkySource(std::optional<SkyLocation::Source> value) override {
        assign(skySource_, std::move(value), &PanelState::skySourceChanged);
    }
    const std::optional<SkyStatus>& skyStatusShown() const { return skyStatusShown_; }
    void setSkyStatusShown(std::optional<SkyStatus> value) {
        assign(skyStatusShown_, std::move(value), &PanelState::skyStatusShownChanged);
    }
    const std::optional<AppMessage>& notice() const override { return notice_; }
    void setNotice(std::optional<AppMessage> value) override {
        assign(notice_, std::move(value), &PanelState::noticeChanged);
    }
    const std::optional<std::int64_t>& historyRun() const { return historyRun_; }
    void setHistoryRun(std::optional<std::int64_t> value) {
        assign(historyRun_, std::move(value), &PanelState::historyRunChanged);
    }
    bool grimoireStartsAtClasses() const { return grimoireStartsAtClasses_; }
    void setGrimoireStartsAtClasses(bool value) {
        assign(grimoireStartsAtClasses_, std::move(value), &PanelState::grimoireStartsAtClassesChanged);
    }
    const std::optional<std::string>& grimoireHovered() const { return grimoireHovered_; }
    void setGrimoireHovered(std::optional<std::string> value) {
        assign(grimoireHovered_, std::move(value), &PanelState::grimoireHoveredChanged);
    }
    const std::optional<GearHover>& gearHovered() const { return gearHovered_; }
    void setGearHovered(std::optional<GearHover> value) {
        assign(gearHovered_, std::move(value), &PanelState::gearHoveredChanged);
    }
    const std::optional<Choice>& upgradeHovered() const { return upgradeHovered_; }
    void setUpgradeHovered(std::optional<Choice> value) {
        assign(upgradeHovered_, std::move(value), &PanelState::upgradeHoveredChanged);
    }
    const std::map<Agent, SpiritNotice>& agentNotices() const { return agentNotices_; }
    void setAgentNotices(std::map<Agent, SpiritNotice> value) {
        assign(agentNotices_, std::move(value), &PanelState::agentNoticesChanged);
    }
    const std::optional<Agent>& connectingAgent() const { return connectingAgent_; }
    void setConnectingAgent(std::optional<Agent> value) {
        assign(connectingAgent_, std::move(value), &PanelState::connectingAgentChanged);
    }
    bool isSharing() const { return isSharing_; }
    void setIsSharing(bool value) { assign(isSharing_, std::move(value), &PanelState::isSharingChanged); }
    const std::optional<std::filesystem::path>& shareFile() const { return shareFile_; }
    void setShareFile(std::optional<std::filesystem::path> value) {
        assign(shareFile_, std::move(value), &PanelState::shareFileChanged);
    }

    int tabIndex() const { return static_cast<int>(tab_); }
    void setTabIndex(int index);

    double height() const override { return height_; }
    // A new height is stored, then handed to onHeightChange.
    void setHeight(double height);

    const std::optional<PanelOverlay>& overlay() const { return overlay_; }
    // Every assignment tells observers and clears the escape action.
    void setOverlay(std::optional<PanelOverlay> overlay);
    bool hasOverlay() const { return overlay_.has_value(); }
    // -1 without an overlay, else the overlay's index in PanelOverlay.
    int overlayKind() const { return overlay_ ? static_cast<int>(overlay_->index()) : -1; }
    QObject* shareOverlayModel() const;
    bool hasEscapeAction() const { return static_cast<bool>(escapeAction_); }

    const std::optional<SkyRender>& skyRender() const { return skyRender_; }
    // Tells observers on every assignment.
    void setSkyRender(std::optional<SkyRender> render) override;

    // An overlay is shown, the share picker is up or an agent is connecting.
    bool holdsOpen() const override { return overlay_.has_value() || isSharing_ || connectingAgent_.has_value(); }

    // Escape: false without an overlay; else runs the escape action, or closes the overlay.
    Q_INVOKABLE bool escapeOverlay() override;
    // Closes the overlay, drops the share picker and file, and calls
    // onOverlayClosed; false (and nothing else) without an overlay.
    Q_INVOKABLE bool closeOverlay();
    Q_INVOKABLE void showSettings() override { setTab(PanelTab::settings); }
    void showSettingsExtra() override;
    Q_INVOKABLE void showRunes() { setTab(PanelTab::runes); }
    Q_INVOKABLE void showSpirits() { setTab(PanelTab::spirits); }

    void openClassSelect(GameController& controller, PanelArt& art);
    void openLook(HeroClass heroClass, GameController& controller, PanelArt& art, bool backToClassSelect, bool still,
                  std::optional<std::string> hovered, bool resting);
    void openShare(const RunRecord& record, PanelArt& art, const ArtRemap& remap, bool still);

    // Connects an agent unless a connection is in progress; the result
    // updates the agent's notice.
    void connect(Agent agent);
    // Drops the agent's notice and disconnects it; ignored while a
    // connection is in progress.
    void disconnect(Agent agent);

    Q_INVOKABLE void beginSharing() { setIsSharing(true); }
    Q_INVOKABLE void endSharing();

    // Callback fields, filled by the coordinator (the rest are PanelStateLink's).
    std::optional<SettingsExtraSection> settingsExtra;
    ShareCardWriter writeShareCard = [](const RunRecord&, PanelArt&, const ArtRemap&) { return ShareCardImage{}; };
    // The picker the share overlay's Share button shows (MenuSharePicker in
    // the program); without one Share does nothing.
    std::shared_ptr<SharePicker> sharePicker;

Q_SIGNALS:
    void tabChanged();
    void settingsSectionChanged();
    void settingsExtraSelectedChanged();
    void windowVisibleChanged();
    void isOpenChanged();
    void restingChanged();
    void restLoopsChanged();
    void isPausedChanged();
    void landChangeChanged();
    void skySourceChanged();
    void skyStatusShownChanged();
    void noticeChanged();
    void historyRunChanged();
    void grimoireStartsAtClassesChanged();
    void grimoireHoveredChanged();
    void gearHoveredChanged();
    void upgradeHoveredChanged();
    void agentNoticesChanged();
    void connectingAgentChanged();
    void isSharingChanged();
    void shareFileChanged();
    void heightChanged();
    void overlayChanged();
    void skyRenderChanged();
    void holdsOpenChanged();

private:
    template <class T>
    void assign(T& field, T value, void (PanelState::*signal)()) {
        if (field == value) {
            return;
        }
        field = std::move(value);
        Q_EMIT(this->*signal)();
    }

    PanelTab tab_ = PanelTab::battle;
    SettingsSection settingsSection_ = SettingsSection::game;
    bool settingsExtraSelected_ = false;
    bool windowVisible_ = false;
    bool isOpen_ = false;
    bool resting_ = false;
    bool restLoops_ = false;
    bool isPaused_ = false;
    std::optional<PanelLandChange> landChange_ = std::nullopt;
    std::optional<SkyLocation::Source> skySource_ = std::nullopt;
    std::optional<SkyStatus> skyStatusShown_ = std::nullopt;
    std::optional<AppMessage> notice_ = std::nullopt;
    std::optional<std::int64_t> historyRun_ = std::nullopt;
    bool grimoireStartsAtClasses_ = false;
    std::optional<std::string> grimoireHovered_ = std::nullopt;
    std::optional<GearHover> gearHovered_ = std::nullopt;
    std::optional<Choice> upgradeHovered_ = std::nullopt;
    std::map<Agent, SpiritNotice> agentNotices_;
    std::optional<Agent> connectingAgent_ = std::nullopt;
    bool isSharing_ = false;
    std::optional<std::filesystem::path> shareFile_ = std::nullopt;
    std::optional<PanelOverlay> overlay_;
    std::function<void()> escapeAction_;
    double height_ = 380.0;
    std::optional<SkyRender> skyRender_;
};

}  // namespace kestrovan
