#pragma once

// The panel's root: what the panel window shows and every action its tabs
// are given. It reads the game controller, the panel state and the display
// settings, keeps the tab models up to date (the shown tab's, for the tabs
// that only read the game), makes the model of the look editor or hands on
// the share card's while one is the overlay, says which scene the Battle tab
// shows (a still, the live scene, or black), and reports the panel's height
// and the window's visibility into the panel state. The tabs never change
// the game themselves: each action below goes to the game or to the panel
// state. `PanelRootView.qml` is its view.
//
// Main thread only.

#include "app/StageFeed.h"
#include "core/Preferences.h"
#include "core/RunRecord.h"
#include "layers/Timeline.h"
#include "panel/GearTabModel.h"
#include "panel/GrimoireTabModel.h"
#include "panel/HistoryTabView.h"
#include "panel/LookOverlayModel.h"
#include "panel/PanelState.h"
#include "panel/RunesTabModel.h"
#include "panel/SceneView.h"
#include "panel/SettingsTabModel.h"
#include "panel/ShareOverlayModel.h"
#include "panel/SpiritsTabModel.h"
#include "panel/UpgradesTabModel.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace kestrovan {

class BattleTabModel;
class ClassSelectModel;
class DesktopActions;
class DisplaySettings;
class MainQueue;
class PanelArt;
class PanelArtProvider;

// The game decisions the panel hands on; the game controller makes them.
class PanelGameActions {
public:
    virtual ~PanelGameActions() = default;
    virtual void fightBoss() = 0;
    virtual void choose(std::int64_t optionIndex) = 0;
    virtual void equip(std::int64_t itemID) = 0;
    virtual void forge() = 0;
    virtual void buyRune(RuneID rune) = 0;
    virtual void setPreferences(const Preferences& preferences) = 0;
    virtual void startNewGame(HeroClass heroClass) = 0;
};

class PanelRoot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(double panelScale READ panelScale NOTIFY changed)
    Q_PROPERTY(bool skyFollowsSun READ skyFollowsSun NOTIFY changed)
    Q_PROPERTY(bool stillScene READ stillScene CONSTANT)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(bool fullHeight READ fullHeight NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool showsClassChoice READ showsClassChoice NOTIFY changed)
    Q_PROPERTY(bool showsNoGameText READ showsNoGameText NOTIFY changed)
    Q_PROPERTY(int overlayKind READ overlayKind NOTIFY changed)
    Q_PROPERTY(int tab READ tab WRITE selectTab NOTIFY changed)
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    Q_PROPERTY(int pending READ pending NOTIFY changed)
    Q_PROPERTY(bool betterGear READ betterGear NOTIFY changed)
    Q_PROPERTY(int sceneSlot READ sceneSlot NOTIFY changed)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY changed)
    Q_PROPERTY(kestrovan::BattleTabModel* battle READ battle CONSTANT)
    Q_PROPERTY(kestrovan::UpgradesTabModel* upgrades READ upgrades CONSTANT)
    Q_PROPERTY(kestrovan::RunesTabModel* runes READ runes CONSTANT)
    Q_PROPERTY(kestrovan::ClassSelectModel* classChoice READ classChoice CONSTANT)
    Q_PROPERTY(kestrovan::ClassSelectModel* overlayClassChoice READ overlayClassChoice NOTIFY changed)
    Q_PROPERTY(kestrovan::GearTabModel* gear READ gear CONSTANT)
    Q_PROPERTY(kestrovan::GrimoireTabModel* grimoire READ grimoire CONSTANT)
    Q_PROPERTY(kestrovan::HistoryTabView* history READ history CONSTANT)
    Q_PROPERTY(kestrovan::SpiritsTabModel* spirits READ spirits CONSTANT)
    Q_PROPERTY(kestrovan::SettingsTabModel* settingsTab READ settingsTab CONSTANT)
    Q_PROPERTY(kestrovan::LookOverlayModel* lookOverlay READ lookOverlay NOTIFY changed)
    Q_PROPERTY(bool lookStill READ lookStill NOTIFY changed)
    Q_PROPERTY(bool lookResting READ lookResting NOTIFY changed)
    Q_PROPERTY(QString lookHovered READ lookHovered NOTIFY changed)
    Q_PROPERTY(kestrovan::ShareOverlayModel* shareOverlay READ shareOverlay NOTIFY changed)

public:
    static constexpr double width = 460;
    static constexpr double fullPanelHeight = 380;

    enum SceneSlot { StillSlot = 0, LiveSlot = 1, BlackSlot = 2 };
    Q_ENUM(SceneSlot)

    // What the Settings and Spirits tabs ask of the desktop and time (both
    // must outlive the root), the program's version for the Settings footer,
    // and the media clock and reduce-motion setting of the live scene; the
    // look editor's preview runs on that clock too. The clock must be given
    // for either to show.
    struct Environment {
        DesktopActions& desktop;
        MainQueue& mainQueue;
        std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
        std::function<AppVersion()> appVersion = [] { return AppVersion{}; };
        // Whether the status icon shows in a tray now.
        std::function<bool()> trayShown = [] { return false; };
        StageFeed::Environment scene = {};
        // The live scene's timeline, on the clock `scene.now` reads: the
        // scene ticks it to run what has ended and waits on it for the frame
        // that shows its next change. Without it the live scene does not show.
        layers::Timeline* timeline = nullptr;
    };

    PanelRoot(std::shared_ptr<GameController> controller, PanelState& panel, DisplaySettings& settings, PanelArt& art,
              PanelArtProvider& provider, bool stillScene, Environment environment, QObject* parent = nullptr);
    // The same with the game decisions going to `actions` instead of the controller.
    PanelRoot(std::shared_ptr<GameController> controller, std::unique_ptr<PanelGameActions> actions, PanelState& panel,
              DisplaySettings& settings, PanelArt& art, PanelArtProvider& provider, bool stillScene,
              Environment environment, QObject* parent = nullptr);
    ~PanelRoot() override;

    // The root's view, made in `engine` (which must hold the panel's art
    // provider); owned by the caller.
    QQuickItem* makeView(QQmlEngine& engine);

    double panelScale() const;
    bool skyFollowsSun() const;
    bool stillScene() const { return stillScene_; }
    bool hasSnapshot() const;
    // An overlay, no game, or a tab that always takes the whole height.
    bool fullHeight() const;
    // The controller's message, else the panel's notice; empty for none.
    QString message() const;
    // No game yet and the save is not too new, with no overlay over it.
    bool showsClassChoice() const;
    // The no-game text, which invites a class choice, fills the content
    // without a game, unless the save on disk is too new: then the message
    // line alone says why nothing runs.
    bool showsNoGameText() const;
    int overlayKind() const { return panel_.overlayKind(); }
    int tab() const { return panel_.tabIndex(); }
    QVariantList dots() const;
    int pending() const;
    bool betterGear() const;
    SceneSlot sceneSlot() const;
    // The panel's height in points while it is not full height.
    double panelHeight() const { return panel_.height(); }
    bool visible() const { return visible_; }

    BattleTabModel* battle() const { return battle_; }
    UpgradesTabModel* upgrades() const { return upgrades_; }
    RunesTabModel* runes() const { return runes_; }
    ClassSelectModel* classChoice() const { return classChoice_; }
    // The class choice of a rebirth while it is the overlay; else none.
    ClassSelectModel* overlayClassChoice() const { return overlayClassChoice_; }

    GearTabModel* gear() const { return gear_; }
    GrimoireTabModel* grimoire() const { return grimoire_; }
    HistoryTabView* history() const { return history_; }
    SpiritsTabModel* spirits() const { return spirits_; }
    SettingsTabModel* settingsTab() const { return settingsTab_; }
    // The look editor's model while it is the overlay; else none.
    LookOverlayModel* lookOverlay() const { return lookOverlay_; }
    // What the look editor was opened with: a still preview, resting, a colour under the pointer.
    bool lookStill() const;
    bool lookResting() const;
    QString lookHovered() const;
    // The share card's model while it is the overlay; else none.
    ShareOverlayModel* shareOverlay() const { return shareOverlay_.get(); }

    // What the live scene is built from.
    SceneInputs sceneInputs() const;
    const StageFeed::Environment& sceneEnvironment() const { return environment_.scene; }
    layers::Timeline* sceneTimeline() const { return environment_.timeline; }
    // The still of the game's scene; none without a game or when it cannot be drawn.
    raster::ImageRef sceneStill() const;

    // The measured height of the padded main column.
    Q_INVOKABLE void reportHeight(double measured);
    // What the window-visibility probe saw.
    Q_INVOKABLE void reportVisibility(bool visible);

    // The actions, by the tab that offers them.
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void fight();
    Q_INVOKABLE void openSpirits();
    Q_INVOKABLE void openRunes();
    Q_INVOKABLE void choose(int optionIndex);
    Q_INVOKABLE void equip(qint64 itemID);
    Q_INVOKABLE void forge();
    Q_INVOKABLE void openLook();
    Q_INVOKABLE void rebirth();
    Q_INVOKABLE void buyRune(int rune);
    Q_INVOKABLE void selectHistoryRun(const QVariant& run);
    void share(const RunRecord& record);
    Q_INVOKABLE void connectAgent(int agent);
    Q_INVOKABLE void disconnectAgent(int agent);
    void setPreferences(const Preferences& preferences);
    Q_INVOKABLE void setPaused(bool paused);
    Q_INVOKABLE void updateSkyLocation();
    Q_INVOKABLE void selectSettingsSection(int section);
    Q_INVOKABLE void selectSettingsExtra(bool selected);
    Q_INVOKABLE void chooseFirstClass(int heroClass);
    Q_INVOKABLE void lookAtFirstClass(int heroClass);
    // The back action of an overlay.
    Q_INVOKABLE void closeOverlay() { panel_.closeOverlay(); }

Q_SIGNALS:
    void changed();
    // A new game state, look or rest for the scene.
    void sceneInputsChanged();

private:
    void refresh();
    void followOverlay();

    std::shared_ptr<GameController> controller_;
    std::unique_ptr<PanelGameActions> actions_;
    PanelState& panel_;
    DisplaySettings& settings_;
    PanelArt& art_;
    PanelArtProvider& provider_;
    bool stillScene_;
    Environment environment_;
    bool visible_ = false;
    BattleTabModel* battle_;
    UpgradesTabModel* upgrades_;
    RunesTabModel* runes_;
    ClassSelectModel* classChoice_;
    GearTabModel* gear_;
    GrimoireTabModel* grimoire_;
    HistoryTabView* history_;
    SpiritsTabModel* spirits_;
    SettingsTabModel* settingsTab_;
    ClassSelectModel* overlayClassChoice_ = nullptr;
    LookOverlayModel* lookOverlay_ = nullptr;
    // The content's latest measured height, once the view has measured it.
    std::optional<double> measured_;
    std::shared_ptr<ShareOverlayModel> shareOverlay_;
    std::vector<std::pair<int, std::uint64_t>> controllerObservers_;
    std::uint64_t settingsObserver_ = 0;
};

}  // namespace kestrovan
