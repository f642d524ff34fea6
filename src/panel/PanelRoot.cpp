/*
 * Connects the game controller, the panel state and the display settings to the tab models, and
 * routes what the tabs ask for back to the game or the panel state. Most changes lead to refresh,
 * which hands the current snapshot to the models and emits changed, so that QML reads its
 * properties again. A separate signal, sceneInputsChanged, tells the scene that something it is
 * built from is new. Overlay models come and go in followOverlay, which has to run before refresh
 * so that QML finds the new ones. Teardown goes in the opposite direction: observers first, then
 * models, then the controller.
 */
#include "panel/PanelRoot.h"

#include "base/Enum.h"
#include "game/GameController.h"
#include "hibit/HeroLook.h"
#include "panel/BattleTabModel.h"
#include "panel/ClassSelectModel.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/RunesTabModel.h"
#include "panel/UpgradesTabModel.h"
#include "placement/DisplaySettings.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include <algorithm>

namespace kestrovan {

namespace {

// Passes each decision on to the controller unchanged, and shares ownership of it so that the
// controller lives at least as long as this object.
class ControllerActions final : public PanelGameActions {
public:
    explicit ControllerActions(std::shared_ptr<GameController> controller) : controller_(std::move(controller)) {}
    void fightBoss() override { controller_->fightBoss(); }
    void choose(std::int64_t optionIndex) override { controller_->choose(optionIndex); }
    void equip(std::int64_t itemID) override { controller_->equip(itemID); }
    void forge() override { controller_->forge(); }
    void buyRune(RuneID rune) override { controller_->buyRune(rune); }
    void setPreferences(const Preferences& preferences) override { controller_->setPreferences(preferences); }
    void startNewGame(HeroClass heroClass) override { controller_->startNewGame(heroClass); }

private:
    std::shared_ptr<GameController> controller_;
};

// The tabs whose content takes the panel's whole height.
bool fullHeightTab(PanelTab tab) {
    return tab == PanelTab::grimoire || tab == PanelTab::history || tab == PanelTab::settings;
}

}  // namespace

// The controller is copied into both arguments and not moved: their order of evaluation is
// unspecified, so a move into one could leave the other with null.
PanelRoot::PanelRoot(std::shared_ptr<GameController> controller, PanelState& panel, DisplaySettings& settings,
                     PanelArt& art, PanelArtProvider& provider, bool stillScene, Environment environment,
                     QObject* parent)
    : PanelRoot(controller, std::make_unique<ControllerActions>(controller), panel, settings, art, provider, stillScene,
                std::move(environment), parent) {}

// Members are initialised in the order the class declares them, so controller_ and environment_
// are ready before the models that read them. The models must use these members, as the parameters
// have been moved from by then. The controller must not be null, since it is dereferenced here.
// Each model made here gets this object as its parent, which the destructor relies on.
PanelRoot::PanelRoot(std::shared_ptr<GameController> controller, std::unique_ptr<PanelGameActions> actions,
                     PanelState& panel, DisplaySettings& settings, PanelArt& art, PanelArtProvider& provider,
                     bool stillScene, Environment environment, QObject* parent)
    : QObject(parent),
      controller_(std::move(controller)),
      actions_(std::move(actions)),
      panel_(panel),
      settings_(settings),
      art_(art),
      provider_(provider),
      stillScene_(stillScene),
      environment_(std::move(environment)),
      battle_(new BattleTabModel(this)),
      upgrades_(new UpgradesTabModel(this)),
      runes_(new RunesTabModel(this)),
      classChoice_(new ClassSelectModel(ClassSelectMode::firstLaunch, *controller_, art, provider, this)),
      gear_(new GearTabModel(this)),
      grimoire_(new GrimoireTabModel(provider, this)),
      history_(new HistoryTabView(this)),
      spirits_(new SpiritsTabModel(panel, environment_.desktop, environment_.mainQueue, environment_.now, this)),
      settingsTab_(
          new SettingsTabModel(panel, settings, environment_.desktop, environment_.mainQueue, environment_.now, this)) {
    // The models' callbacks go through the root's own methods, so a request from a model and one
    // from QML take the same path and meet the same range checks.
    battle_->fight = [this] { fight(); };
    battle_->openSpirits = [this] { openSpirits(); };
    battle_->openRunes = [this] { openRunes(); };
    upgrades_->choose = [this](std::int64_t index) { choose(static_cast<int>(index)); };
    runes_->rebirth = [this] { rebirth(); };
    runes_->buy = [this](RuneID rune) { buyRune(static_cast<int>(rune)); };
    classChoice_->choose = [this](HeroClass heroClass) { chooseFirstClass(static_cast<int>(heroClass)); };
    classChoice_->look = [this](HeroClass heroClass) { lookAtFirstClass(static_cast<int>(heroClass)); };
    gear_->equip = [this](std::int64_t itemID) { equip(itemID); };
    gear_->forge = [this] { forge(); };
    gear_->openLook = [this] { openLook(); };
    grimoire_->openSpirits = [this] { openSpirits(); };
    history_->select = [this](std::optional<std::int64_t> run) { panel_.setHistoryRun(run); };
    history_->share = [this](const RunRecord& record) { share(record); };
    // A run's bust in its class's saved look, checked against the current game.
    history_->bustSource = [this](HeroClass heroClass) {
        const auto& snapshot = controller_->snapshot();
        // Without a game the remap gets a null state, so a bust can still be asked for.
        const ArtRemap remap =
            HeroLook::remap(heroClass, controller_->appearance(), snapshot ? &snapshot->state : nullptr);
        return provider_.bustAddress(heroClass, remap);
    };
    settingsTab_->setPreferences = [this](const Preferences& preferences) { setPreferences(preferences); };
    settingsTab_->appVersion = environment_.appVersion;
    settingsTab_->trayShown = environment_.trayShown;
    // The callbacks above were set after the model was built, so it is refreshed once they are in
    // place.
    settingsTab_->refresh();

    for (auto field :
         {GameController::Field::snapshot, GameController::Field::message, GameController::Field::appearance}) {
        const auto token = controller_->observe(field, [this, field] {
            refresh();
            // The scene's inputs hold no message, so a new message only updates the models and the
            // message line.
            if (field != GameController::Field::message) {
                Q_EMIT sceneInputsChanged();
            }
        });
        // Removal needs both the field and its token, so they are kept as a pair.
        controllerObservers_.emplace_back(static_cast<int>(field), token);
    }
    // The settings feed both sides: the panel scale is a property of the root, and following the
    // sun is also one of the scene's inputs.
    settingsObserver_ = settings_.observe([this] {
        refresh();
        Q_EMIT sceneInputsChanged();
    });
    const auto refreshOnly = [this] { refresh(); };
    // Despite its name this does not refresh: it emits the scene's signal alone and leaves the tab
    // models as they are.
    const auto sceneToo = [this] { Q_EMIT sceneInputsChanged(); };
    connect(&panel_, &PanelState::tabChanged, this, refreshOnly);
    connect(&panel_, &PanelState::overlayChanged, this, [this] {
        // The overlay models are swapped first, so that the changed signal from refresh makes QML
        // read the new pointers and not the old ones.
        followOverlay();
        refresh();
        // The tab under the overlay measures what it did: only the rule of
        // the full height changed.
        if (measured_) {
            // With content measured at 300, opening an overlay sets the height to 380 and closing
            // it brings back 300, without waiting for a new measurement.
            reportHeight(*measured_);
        }
    });
    connect(&panel_, &PanelState::noticeChanged, this, refreshOnly);
    // This cannot loop, because refresh itself never sets the height.
    connect(&panel_, &PanelState::heightChanged, this, refreshOnly);
    // The models follow the game whether the panel is open or not: an open
    // changes only the scene's slot, and asks nothing of them before its
    // first frame.
    connect(&panel_, &PanelState::isOpenChanged, this, &PanelRoot::changed);
    // Each of these values is an argument that refresh passes to a tab model, so a change has to
    // run it again.
    for (auto signal :
         {&PanelState::upgradeHoveredChanged, &PanelState::gearHoveredChanged, &PanelState::grimoireHoveredChanged,
          &PanelState::grimoireStartsAtClassesChanged, &PanelState::historyRunChanged}) {
        connect(&panel_, signal, this, refreshOnly);
    }
    // These four are read by sceneInputs and not by refresh, so only the scene needs to hear of
    // them.
    connect(&panel_, &PanelState::restingChanged, this, sceneToo);
    connect(&panel_, &PanelState::restLoopsChanged, this, sceneToo);
    connect(&panel_, &PanelState::skyRenderChanged, this, sceneToo);
    connect(&panel_, &PanelState::landChangeChanged, this, sceneToo);
    // The panel state may already hold an overlay, and no signal will announce it, so both steps
    // run once by hand.
    followOverlay();
    refresh();
}

PanelRoot::~PanelRoot() {
    // The observers capture this object, so they are removed before anything is torn down; a later
    // notification would reach a root that is partly gone.
    for (const auto& [field, token] : controllerObservers_) {
        controller_->removeObserver(static_cast<GameController::Field>(field), token);
    }
    settings_.removeObserver(settingsObserver_);
    // The tab models observe the controller too: they go while it is still
    // held here, not after the members, when the controller may be gone.
    const QObjectList models = children();
    // Walks a copy of the list, because each deleted model takes itself out of children(). Overlay
    // models still waiting for their deferred deletion are children too and go here as well.
    for (QObject* model : models) {
        delete model;
    }
}

QQuickItem* PanelRoot::makeView(QQmlEngine& engine) {
    QQmlComponent component(&engine);
    component.setData("import Kestrovan.Panel\nPanelRootView {}\n", QUrl(QStringLiteral("qrc:/panel-root/root.qml")));
    // The root is handed over as an initial property, so the view's bindings have it from their
    // first evaluation.
    QObject* made = component.createWithInitialProperties({{QStringLiteral("root"), QVariant::fromValue(this)}});
    auto* item = qobject_cast<QQuickItem*>(made);
    // A failed creation, or an object that is not an item, gives null. The stray object is deleted
    // here because the caller never sees it; deleting null does nothing.
    if (item == nullptr) {
        delete made;
    }
    return item;
}

double PanelRoot::panelScale() const {
    return settings_.panelScale();
}

bool PanelRoot::skyFollowsSun() const {
    return settings_.skyFollowsSun();
}

bool PanelRoot::hasSnapshot() const {
    return controller_->snapshot().has_value();
}

bool PanelRoot::fullHeight() const {
    return panel_.hasOverlay() || !hasSnapshot() || fullHeightTab(panel_.tab());
}

QString PanelRoot::message() const {
    if (const auto& message = controller_->message()) {
        return QString::fromStdString(message->text());
    }
    if (const auto& notice = panel_.notice()) {
        return QString::fromStdString(notice->text());
    }
    return {};
}

bool PanelRoot::showsNoGameText() const {
    return !hasSnapshot() && !controller_->isBlocked();
}

bool PanelRoot::showsClassChoice() const {
    return !panel_.hasOverlay() && !hasSnapshot() && !controller_->isBlocked();
}

QVariantList PanelRoot::dots() const {
    QVariantList list;
    if (const auto& snapshot = controller_->snapshot()) {
        // Tabs go to QML as their integer values; without a game the list stays empty.
        for (PanelTab tab : PanelModel::dots(*snapshot)) {
            list.push_back(static_cast<int>(tab));
        }
    }
    return list;
}

int PanelRoot::pending() const {
    const auto& snapshot = controller_->snapshot();
    return snapshot ? static_cast<int>(snapshot->state.run.pendingChoices) : 0;
}

bool PanelRoot::betterGear() const {
    const auto& snapshot = controller_->snapshot();
    return snapshot && PanelModel::betterGear(*snapshot);
}

PanelRoot::SceneSlot PanelRoot::sceneSlot() const {
    // A still root stays on its still whether the panel is open or not. Otherwise the live scene
    // needs both an open panel and a visible window: open but not exposed gives BlackSlot.
    if (stillScene_) {
        return StillSlot;
    }
    return panel_.isOpen() && visible_ ? LiveSlot : BlackSlot;
}

SceneInputs PanelRoot::sceneInputs() const {
    SceneInputs inputs;
    inputs.controller = controller_;
    // The library is passed by address out of art_, so the art must outlive whoever uses these
    // inputs.
    inputs.library = &art_.library();
    inputs.appearance = controller_->appearance();
    inputs.resting = panel_.resting();
    inputs.restLoops = panel_.restLoops();
    inputs.sky = settings_.skyFollowsSun();
    inputs.skyRender = panel_.skyRender();
    inputs.landChange = panel_.landChange();
    return inputs;
}

raster::ImageRef PanelRoot::sceneStill() const {
    const auto& snapshot = controller_->snapshot();
    if (!snapshot) {
        return nullptr;
    }
    const auto& land = panel_.landChange();
    // The still of a land change is passed along only while one is set; otherwise the argument is
    // null.
    return panelSceneStill(snapshot->state, controller_->appearance(), art_.library(), panel_.resting(),
                           land ? land->still : nullptr);
}

void PanelRoot::reportHeight(double measured) {
    // The raw measurement is kept even when the full height overrides it, since it is needed again
    // when an overlay closes. On a tab that is not full height, 300 is reported as 300 and 500 is
    // capped at 380.
    measured_ = measured;
    panel_.setHeight(fullHeight() || measured > fullPanelHeight ? fullPanelHeight : measured);
}

void PanelRoot::reportVisibility(bool visible) {
    // A still root ignores the probe, so the panel state hears nothing of the window from here.
    if (stillScene_) {
        return;
    }
    const bool changedNow = visible_ != visible;
    // Set before the panel state is told, so that anything reacting to the call already reads the
    // new scene slot. The panel state is told every time, but changed is emitted only when the
    // value flips.
    visible_ = visible;
    panel_.setWindowVisible(visible);
    if (changedNow) {
        Q_EMIT changed();
    }
}

void PanelRoot::refresh() {
    // Without a game the models keep what they last had, while changed is still emitted so that
    // the message and the no-game properties are read again.
    if (const auto& snapshot = controller_->snapshot()) {
        battle_->setSnapshot(*snapshot);
        upgrades_->setSnapshot(*snapshot, panel_.upgradeHovered());
        runes_->setSnapshot(*snapshot);
        // The other tabs only read the game: the shown one follows it, the
        // rest catch up when they are chosen.
        switch (panel_.tab()) {
            case PanelTab::gear:
                gear_->setSnapshot(*snapshot, panel_.gearHovered());
                break;
            case PanelTab::grimoire:
                grimoire_->setSnapshot(*snapshot, controller_->appearance(), panel_.grimoireStartsAtClasses(),
                                       panel_.grimoireHovered());
                break;
            case PanelTab::history:
                history_->setSnapshot(*snapshot, controller_->runEndDates(), panel_.historyRun());
                break;
            case PanelTab::spirits:
                spirits_->setGame(*snapshot, controller_->mana());
                break;
            case PanelTab::settings:
                settingsTab_->setSnapshot(*snapshot);
                break;
            // The Battle, Upgrades and Runes models were already fed above, so their tabs need
            // nothing more.
            default:
                break;
        }
    }
    Q_EMIT changed();
}

void PanelRoot::followOverlay() {
    // The views may still hold the old models until they see the change, and
    // a model's own Back may be what closed it: they go once control is back
    // in the event loop.
    if (overlayClassChoice_ != nullptr) {
        overlayClassChoice_->deleteLater();
        // Cleared at once, so the getter already answers none while the old model waits for its
        // deletion.
        overlayClassChoice_ = nullptr;
    }
    if (lookOverlay_ != nullptr) {
        lookOverlay_->deleteLater();
        lookOverlay_ = nullptr;
    }
    if (shareOverlay_) {
        // The share model is held by a shared pointer, so deleteLater does not fit. The queued
        // call does nothing but carry this reference, and lets go of it when the event loop has
        // run it.
        QMetaObject::invokeMethod(
            this, [held = std::move(shareOverlay_)] {}, Qt::QueuedConnection);
        shareOverlay_.reset();
    }
    const auto& overlay = panel_.overlay();
    if (!overlay) {
        return;
    }
    // At most one branch applies, as the overlay holds one kind at a time. The callbacks are taken
    // from the overlay itself, so a rebirth's choice does not run the first-launch actions wired
    // in the constructor.
    if (const auto* choice = std::get_if<ClassSelectOverlay>(&*overlay)) {
        overlayClassChoice_ = new ClassSelectModel(choice->mode, *controller_, art_, provider_, this);
        overlayClassChoice_->choose = choice->choose;
        overlayClassChoice_->look = choice->look;
        overlayClassChoice_->back = choice->back;
    } else if (const auto* look = std::get_if<LookOverlay>(&*overlay)) {
        // The overlay may name its own controller and art; a null pointer falls back to the
        // root's.
        GameController& controller = look->controller != nullptr ? *look->controller : *controller_;
        PanelArt& art = look->art != nullptr ? *look->art : art_;
        lookOverlay_ =
            new LookOverlayModel(look->heroClass, controller, art.library(), panel_, environment_.scene.now, this);
        lookOverlay_->back = look->back;
    } else if (const auto* shared = std::get_if<ShareOverlay>(&*overlay)) {
        // This model comes ready-made with the overlay and is only shared here, unlike the two
        // above, which the root makes and deletes.
        shareOverlay_ = shared->model;
    }
}

namespace {

// Gives null without an overlay or for one of another kind. The pointer leads into the panel
// state's overlay, so it must be used at once and not kept across a change of overlay.
const LookOverlay* lookOf(const PanelState& panel) {
    const auto& overlay = panel.overlay();
    return overlay ? std::get_if<LookOverlay>(&*overlay) : nullptr;
}

}  // namespace

bool PanelRoot::lookStill() const {
    const auto* look = lookOf(panel_);
    return look != nullptr && look->still;
}

bool PanelRoot::lookResting() const {
    const auto* look = lookOf(panel_);
    return look != nullptr && look->resting;
}

QString PanelRoot::lookHovered() const {
    const auto* look = lookOf(panel_);
    return look != nullptr && look->hovered ? QString::fromStdString(*look->hovered) : QString();
}

void PanelRoot::selectTab(int tab) {
    panel_.setTabIndex(tab);
}

void PanelRoot::fight() {
    // Nothing in the panel is changed here; a result shows when the controller reports a new
    // snapshot and refresh runs.
    actions_->fightBoss();
}

void PanelRoot::openSpirits() {
    panel_.showSpirits();
}

void PanelRoot::openRunes() {
    panel_.showRunes();
}

void PanelRoot::choose(int optionIndex) {
    actions_->choose(optionIndex);
}

void PanelRoot::equip(qint64 itemID) {
    actions_->equip(itemID);
}

void PanelRoot::forge() {
    actions_->forge();
}

void PanelRoot::openLook() {
    // The class to edit comes from the current run, so without a game nothing opens.
    if (const auto& snapshot = controller_->snapshot()) {
        panel_.openLook(snapshot->state.run.heroClass, *controller_, art_, false, stillScene_, std::nullopt, false);
    }
}

void PanelRoot::rebirth() {
    panel_.openClassSelect(*controller_, art_);
}

void PanelRoot::buyRune(int rune) {
    // QML sends a plain number, so it is checked before the cast. With n runes, 0 to n - 1 pass,
    // while -1 and n are dropped without a word. This relies on the enum's values running from 0
    // without gaps.
    if (rune >= 0 && rune < static_cast<int>(caseCount<RuneID>())) {
        actions_->buyRune(static_cast<RuneID>(rune));
    }
}

void PanelRoot::selectHistoryRun(const QVariant& run) {
    // Both undefined and null from QML clear the selection. A run numbered 0 is still a real
    // choice, because the test is for a missing value and not for zero.
    panel_.setHistoryRun(run.isValid() && !run.isNull() ? std::optional<std::int64_t>(run.toLongLong()) : std::nullopt);
}

// The card shows the run's class in the colours chosen for it now, resolved
// against the current game, not the colours it wore during the run.
void PanelRoot::share(const RunRecord& record) {
    const auto& snapshot = controller_->snapshot();
    const GameState* state = snapshot ? &snapshot->state : nullptr;
    const ArtRemap remap = HeroLook::remap(record.heroClass, controller_->appearance(), state);
    panel_.openShare(record, art_, remap, stillScene_);
}

void PanelRoot::connectAgent(int agent) {
    // The same guard as for runes: a number that names no agent never reaches the panel state.
    if (agent >= 0 && agent < static_cast<int>(caseCount<Agent>())) {
        panel_.connect(static_cast<Agent>(agent));
    }
}

void PanelRoot::disconnectAgent(int agent) {
    if (agent >= 0 && agent < static_cast<int>(caseCount<Agent>())) {
        panel_.disconnect(static_cast<Agent>(agent));
    }
}

void PanelRoot::setPreferences(const Preferences& preferences) {
    actions_->setPreferences(preferences);
}

void PanelRoot::setPaused(bool paused) {
    panel_.setPaused(paused);
}

void PanelRoot::updateSkyLocation() {
    panel_.updateSkyLocation();
}

void PanelRoot::selectSettingsSection(int section) {
    // The upper bound is the display section itself, so it must stay the last in the enum; a
    // section placed after it would be refused here.
    if (section >= 0 && section <= static_cast<int>(SettingsSection::display)) {
        panel_.setSettingsSection(static_cast<SettingsSection>(section));
    }
}

void PanelRoot::selectSettingsExtra(bool selected) {
    panel_.setSettingsExtraSelected(selected);
}

void PanelRoot::chooseFirstClass(int heroClass) {
    // Leaves before any step is taken, so a bad number cannot switch the tab without a game being
    // started.
    if (heroClass < 0 || heroClass >= static_cast<int>(caseCount<HeroClass>())) {
        return;
    }
    actions_->startNewGame(static_cast<HeroClass>(heroClass));
    panel_.setTab(PanelTab::battle);
    panel_.onNewGame();
}

void PanelRoot::lookAtFirstClass(int heroClass) {
    // Unlike openLook this needs no game: the class comes from the caller, so a look can be edited
    // before the first run.
    if (heroClass >= 0 && heroClass < static_cast<int>(caseCount<HeroClass>())) {
        panel_.openLook(static_cast<HeroClass>(heroClass), *controller_, art_, false, stillScene_, std::nullopt, false);
    }
}

}  // namespace kestrovan
