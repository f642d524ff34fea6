#include "app/AppCoordinator.h"

#include "core/Rules.h"
#include "core/SaveStore.h"
#include "core/Waves.h"
#include "placement/PanelFrame.h"
#include "placement/Placement.h"
#include "placement/StripShape.h"
#include "platform/OneShotTimer.h"
#include "viewdata/ShareCard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <variant>

namespace kestrovan {

namespace {

using Weak = std::weak_ptr<AppCoordinator*>;

bool isNotice(const std::optional<AppMessage>& message) {
    return message && (*message == AppMessage::notchAppNote() || *message == AppMessage::islandAppNote());
}

bool holdsRebirth(const GameEvents& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const GameEvent& event) { return std::holds_alternative<event::Rebirthed>(event); });
}

bool contains(const Rect& rect, const Point& point) {
    return point.x >= rect.x && point.x < rect.maxX() && point.y >= rect.y && point.y < rect.maxY();
}

}  // namespace

template <class... Args>
std::function<void(Args...)> AppCoordinator::weakly(void (AppCoordinator::*method)(Args...)) {
    return [self = Weak(self_), method](Args... args) {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            ((*coordinator)->*method)(std::forward<Args>(args)...);
        }
    };
}

std::shared_ptr<RepeatingTimer> AppCoordinator::after(double seconds, void (AppCoordinator::*method)()) {
    return startOneShotTimer(*services_.mainQueue, seconds, timerTolerance, weakly(method));
}

void AppCoordinator::cancel(std::shared_ptr<RepeatingTimer>& timer) {
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

AppCoordinator::AppCoordinator(AppServices services)
    : services_(std::move(services)), self_(std::make_shared<AppCoordinator*>(this)) {
    // The panel's state, the probe, the art and the sky.
    panelState_ = services_.panelState ? services_.panelState : std::make_shared<FakePanelStateLink>();
    probe_ = std::make_unique<PlacementProbe>(*services_.screens, *services_.windows, *services_.notices,
                                              *services_.mainQueue, services_.uptime, services_.ownPID);
    library_ = services_.library ? services_.library : std::make_shared<ArtLibrary>(ArtLibrary::bundledDirectory());
    skyCycle_ = std::move(services_.skyCycle);
    settings_ = services_.settings;
    debugLand_ = services_.debugLand;
    debugStage_ = services_.debugStage;
    strip_ = services_.strip;
    hotspot_ = services_.hotspot;
    panel_ = services_.panel;
    statusMenu_ = services_.tray;
    presenter_ = std::make_unique<StripPresenter>(*strip_, services_.mediaTime);

    if (services_.temporaryFolder) {
        ShareCard::removeOldFiles(*services_.temporaryFolder);
    }

    // How the game starts. With a pinned stage nothing is ever written: the
    // save is only peeked at.
    const Date now = services_.now();
    SaveStore saveStore(services_.saveDirectory);
    std::shared_ptr<Store> store;
    StartState start = start_state::ChooseClass{};
    if (!debugStage_) {
        store = std::make_shared<Store>(std::move(saveStore));
        start = store->load(now);
    } else if (std::optional<SaveFile> save = saveStore.peek()) {
        save->game = debugStage_->apply(save->game, Rules::standard());
        start = start_state::Run{std::move(*save), std::nullopt};
    }
    std::optional<Date> savedAt;
    if (const auto* run = std::get_if<start_state::Run>(&start)) {
        savedAt = run->file.savedAt;
    }
    controller_ = std::make_shared<GameController>(store, services_.gameClock, services_.now, std::move(start),
                                                   debugStage_, services_.randomness);
    if (savedAt) {
        controller_->accrueSinceSave(*savedAt);
    }

    if (services_.makeWatcher) {
        watcher_ =
            services_.makeWatcher([controller = std::weak_ptr<GameController>(controller_)](const AgentUpdate& update) {
                const auto game = controller.lock();
                if (!game) {
                    return;
                }
                game->setAgentStatuses(update.statuses);
                std::map<Agent, Date> lastTokensAt;
                for (const auto& [agent, at] : update.lastTokensAt) {
                    lastTokensAt.emplace(agent, std::chrono::floor<std::chrono::seconds>(at));
                }
                game->applyAgents(update.totals, lastTokensAt, update.day);
            });
    }
    if (watcher_ && services_.systemEvents) {
        agentTriggers_ = std::make_unique<AgentRefreshTriggers>(services_.mainQueue, services_.systemEvents,
                                                                AgentRefreshTriggers::fallbackInterval,
                                                                [watcher = std::weak_ptr<AgentWatcher>(watcher_)] {
                                                                    if (const auto agents = watcher.lock()) {
                                                                        agents->refresh();
                                                                    }
                                                                });
    }

    activity_ = std::make_shared<Activity>(
        services_.mainQueue, services_.idle ? std::move(services_.idle) : std::make_unique<ManualIdleSource>());
    if (services_.activityNotifications) {
        observers_ = std::make_unique<ActivityObservers>(activity_, services_.activityNotifications);
    }

    strip_->setHideInFullscreen(settings_->hideInFullscreen());
    statusMenu_->setIcon(settings_->statusIcon());

    clock_ =
        std::make_unique<GameClock>(services_.mainQueue, services_.gameClock, [self = Weak(self_)](std::int64_t count) {
            const auto coordinator = self.lock();
            if (coordinator && !(*coordinator)->stopped_) {
                (*coordinator)->controller_->tick(count);
            }
        });

    statusMenu_->extraItems = services_.statusMenuItems;
    wire();
}

AppCoordinator::~AppCoordinator() {
    if (!stopped_) {
        // Gone without stop(): nothing of ours may fire any more, but nothing is saved.
        stopped_ = true;
        if (agentTriggers_) {
            agentTriggers_->stop();
        }
        cancel(debugLandTimer_);
        clock_->focusEnded();
        activity_->stop();
        if (observers_) {
            observers_->stop();
        }
        forgetLocks();
        probe_->stop();
        cancel(hoverTimer_);
        cancel(closeTimer_);
        cancel(iconTimer_);
    }
    if (sink_) {
        controller_->removeSink(*sink_);
    }
    strip_->frameDue = nullptr;
    strip_->moved = nullptr;
    strip_->onVisibilityChange = nullptr;
    panel_->resignedKey = nullptr;
    if (services_.reduceMotion) {
        services_.reduceMotion->onChange = [](bool) {};
    }
}

void AppCoordinator::wire() {
    sink_ = controller_->addSink(weakly(&AppCoordinator::draw));
    controller_->setOnAppearanceChange(weakly(&AppCoordinator::appearanceChanged));

    strip_->onVisibilityChange = [refresh = weakly(&AppCoordinator::refreshScene)](bool) { refresh(); };
    strip_->moved = weakly(&AppCoordinator::stripMoved);
    strip_->frameDue = [self = Weak(self_)] {
        if (const auto coordinator = self.lock()) {
            (*coordinator)->presenter_->present();
        }
    };

    hotspot_->hoverBegan = [hover = weakly(&AppCoordinator::hotspotHover)] { hover(true); };
    hotspot_->hoverEnded = [hover = weakly(&AppCoordinator::hotspotHover)] { hover(false); };
    hotspot_->clicked = weakly(&AppCoordinator::openWithKey);
    hotspot_->menuRequested = [self = Weak(self_)](Point at) {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_ && !(*coordinator)->statusMenu_->isShown()) {
            (*coordinator)->statusMenu_->popUpMenu(at);
        }
    };

    panel_->hoverChanged = weakly(&AppCoordinator::panelHover);
    panel_->onEscape = weakly(&AppCoordinator::closePanel);
    panel_->closeOverlay = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && !(*coordinator)->stopped_ && (*coordinator)->panelState_->escapeOverlay();
    };
    panel_->hasOverlay = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && (*coordinator)->panelState_->holdsOpen();
    };
    panel_->openSettings = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            (*coordinator)->panelState_->showSettings();
        }
    };
    panel_->resignedKey = weakly(&AppCoordinator::scheduleClose);

    panelState_->onOverlayClosed = weakly(&AppCoordinator::scheduleClose);
    panelState_->onNewGame = weakly(&AppCoordinator::gameStarted);

    if (services_.reduceMotion) {
        services_.reduceMotion->onChange = weakly(&AppCoordinator::reduceMotionChanged);
    }

    statusMenu_->isPaused = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && (*coordinator)->activity_->state().isRest(RestReason::paused);
    };
    statusMenu_->setPaused = weakly(&AppCoordinator::setPaused);
    panelState_->setPaused = weakly(&AppCoordinator::setPaused);

    if (!debugStage_ && watcher_) {
        panelState_->connectAgent = [watcher = std::weak_ptr<AgentWatcher>(watcher_)](
                                        Agent agent, std::function<void(ConnectResult)> done) {
            if (const auto agents = watcher.lock()) {
                agents->connect(agent, std::move(done));
            } else if (done) {
                done(ConnectResult::cancelled());
            }
        };
        panelState_->disconnectAgent = [watcher = std::weak_ptr<AgentWatcher>(watcher_)](Agent agent,
                                                                                         std::function<void()> done) {
            if (const auto agents = watcher.lock()) {
                agents->disconnect(agent, std::move(done));
            } else if (done) {
                done();
            }
        };
    }
    panelState_->onConnectBegan = weakly(&AppCoordinator::connectBegan);
    panelState_->onConnectEnded = weakly(&AppCoordinator::connectEnded);
    // The panel steps aside for a dialog of its own as for the folder picker.
    panelState_->onDialogBegan = weakly(&AppCoordinator::connectBegan);
    panelState_->onDialogEnded = weakly(&AppCoordinator::connectEnded);
    panelState_->onHeightChange = weakly(&AppCoordinator::panelHeightChanged);

    statusMenu_->message = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && !(*coordinator)->stopped_ ? (*coordinator)->menuMessage() : std::nullopt;
    };
    statusMenu_->openPanel = weakly(&AppCoordinator::openWithKey);
    statusMenu_->openSettings = weakly(&AppCoordinator::showSettingsAndOpen);

    settings_->onChange = weakly(&AppCoordinator::settingsChanged);

    skyCycle_->onRender = weakly(&AppCoordinator::skyRendered);
    skyCycle_->onPromptChange = weakly(&AppCoordinator::promptChanged);
    skyCycle_->onSourceChange = [self = Weak(self_)](const std::optional<SkyLocation::Source>& source) {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            (*coordinator)->panelState_->setSkySource(source);
        }
    };
    panelState_->updateSkyLocation = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            (*coordinator)->skyCycle_->updateLocation();
        }
    };

    // The tail: the first land, the debug rotation, the sky, activity, the
    // system's notifications, the probe and the agents.
    if (debugLand_) {
        landTracker_.override = debugLand_->land;
    }
    landChanged(false);
    if (debugLand_ && debugLand_->cycles) {
        debugLandTimer_ = services_.mainQueue->startRepeatingTimer(DebugLand::interval, timerTolerance,
                                                                   weakly(&AppCoordinator::debugLandTick));
    }
    if (settings_->skyFollowsSun() && !skyCycle_->enabled()) {
        skyCycle_->setEnabled(true, false);
    }
    activity_->onChange = weakly(&AppCoordinator::activityChanged);
    if (!activity_->start()) {
        activityChanged(activity_->state());
    }
    if (observers_) {
        observers_->start();
    }
    // Behind a locked session nobody sees the strip: it counts as off screen.
    if (services_.activityNotifications) {
        const auto locked = weakly(&AppCoordinator::sessionLocked);
        lockTokens_ = {
            services_.activityNotifications->addObserver(ActivityNotification::screenIsLocked,
                                                         [locked] { locked(true); }),
            services_.activityNotifications->addObserver(ActivityNotification::screenIsUnlocked,
                                                         [locked] { locked(false); }),
        };
    }
    probe_->setSide(settings_->side());
    probe_->onChange = weakly(&AppCoordinator::placementChanged);
    probe_->start();
    if (!debugStage_ && agentTriggers_) {
        agentTriggers_->start();
    }
}

void AppCoordinator::stop() {
    if (stopped_) {
        return;
    }
    if (agentTriggers_) {
        agentTriggers_->stop();
    }
    cancel(debugLandTimer_);
    if (watcher_) {
        watcher_->stop();
    }
    controller_->closeRestSpan();
    controller_->saveNow();
    stopped_ = true;
    clock_->focusEnded();
    activity_->stop();
    if (observers_) {
        observers_->stop();
    }
    forgetLocks();
    probe_->stop();
    strip_->stopObserving();
    cancel(hoverTimer_);
    cancel(closeTimer_);
    cancel(iconTimer_);
    panel_->resignedKey = nullptr;
    strip_->moved = nullptr;
    if (services_.reduceMotion) {
        services_.reduceMotion->onChange = [](bool) {};
    }
}

// MARK: the panel

bool AppCoordinator::gateBlocks() const {
    return gate_.blocks(services_.uptime());
}

void AppCoordinator::hotspotHover(bool inside) {
    overHotspot_ = inside;
    cancel(hoverTimer_);
    if (!inside) {
        scheduleClose();
        return;
    }
    cancel(closeTimer_);
    if (panel_->isOpen() || pickerUp_ || locationPromptUp_) {
        return;
    }
    hoverTimer_ = after(hoverDelay, &AppCoordinator::hoverFired);
    // The panel's views are made during the dwell rather than after it.
    panel_->prepare();
}

void AppCoordinator::hoverFired() {
    hoverTimer_.reset();
    openPanel(false);
}

void AppCoordinator::openWithKey() {
    openPanel(true);
}

void AppCoordinator::showSettingsAndOpen() {
    panelState_->showSettings();
    openPanel(true);
}

void AppCoordinator::openPanel(bool key) {
    cancel(hoverTimer_);
    if (stopped_ || pickerUp_ || locationPromptUp_ || gateBlocks()) {
        return;
    }
    if (!panel_->isOpen()) {
        const std::optional<Rect> frame = panelFrame();
        if (!frame) {
            return;
        }
        panel_->open(*frame, false);
        panelState_->setIsOpen(true);
        updateSkyVisibility();
        noteShown();
        if (!debugStage_ && watcher_) {
            watcher_->refresh();
        }
    }
    if (key && panel_->isOpen()) {
        panel_->activate();
    }
}

void AppCoordinator::panelHover(bool inside) {
    overPanel_ = inside;
    if (!inside) {
        scheduleClose();
    } else {
        cancel(closeTimer_);
    }
}

void AppCoordinator::scheduleClose() {
    if (!panel_->isOpen() || locationPromptUp_ || overHotspot_ || overPanel_ || closeTimer_) {
        return;
    }
    closeTimer_ = after(closeDelay, &AppCoordinator::closeFired);
}

void AppCoordinator::closeFired() {
    closeTimer_.reset();
    if (locationPromptUp_ || overHotspot_ || overPanel_ || panelState_->holdsOpen()) {
        return;
    }
    closePanel();
}

void AppCoordinator::closePanel() {
    cancel(closeTimer_);
    overPanel_ = false;
    panel_->close();
    panelState_->setIsOpen(false);
    updateSkyVisibility();
    if (noteSeen_) {
        noteSeen_ = false;
        panelState_->setNotice(std::nullopt);
    }
}

void AppCoordinator::setPanelAside() {
    cancel(hoverTimer_);
    cancel(closeTimer_);
    panel_->close();
}

void AppCoordinator::restorePanel() {
    const bool wasOpen = panelState_->isOpen();
    const bool blocked = gateBlocks();
    const bool anchored = stripFrame_ || statusMenu_->isShown() || services_.statusItemFrame();
    if (wasOpen) {
        const std::optional<Rect> frame = panelFrame();
        if (blocked || !anchored || !frame) {
            closePanel();
        } else {
            panel_->open(*frame, false);
        }
    }
    if (panel_->isOpen()) {
        const std::optional<Point> mouse = services_.mouseLocation();
        overPanel_ = mouse && contains(panel_->frame(), *mouse);
        cancel(closeTimer_);
        panel_->activate();
        // The pointer went to the picker or the prompt and may be anywhere
        // now: away from the panel it closes as after a leave.
        if (!overPanel_) {
            scheduleClose();
        }
    }
}

void AppCoordinator::connectBegan() {
    pickerUp_ = true;
    setPanelAside();
}

void AppCoordinator::connectEnded() {
    if (pickerUp_) {
        pickerUp_ = false;
        restorePanel();
    }
}

void AppCoordinator::promptChanged(bool up) {
    if (up == locationPromptUp_) {
        return;
    }
    locationPromptUp_ = up;
    if (up) {
        setPanelAside();
    } else {
        restorePanel();
    }
}

void AppCoordinator::panelHeightChanged(double height) {
    panel_->setHeight(height * settings_->panelScale());
}

// The panel's own notice, once shown, goes when the panel closes; the note
// about another application is also remembered as seen for good.
void AppCoordinator::noteShown() {
    if (!panelState_->notice() || controller_->message()) {
        return;
    }
    if (isNotice(panelState_->notice())) {
        settings_->setNotchNoteShown(true);
    }
    noteSeen_ = true;
}

std::optional<std::string> AppCoordinator::menuMessage() {
    if (const auto& message = controller_->message()) {
        return message->text();
    }
    if (const std::optional<AppMessage> notice = panelState_->notice()) {
        noteShown();
        return notice->text();
    }
    return std::nullopt;
}

void AppCoordinator::updateSkyVisibility() {
    skyCycle_->setVisible(strip_->isOnScreen() || panel_->isOpen());
}

std::optional<Rect> AppCoordinator::panelFrame() const {
    const std::optional<ScreenReading> screen = services_.screens->targetScreen();
    if (!screen) {
        return std::nullopt;
    }
    std::optional<double> notchCenter;
    if (screen->notch) {
        notchCenter = (screen->notch->left.maxX() + screen->notch->right.minX()) / 2;
    }
    const double scale = settings_->panelScale();
    const Size size{panelWidth * scale, panelState_->height() * scale};
    const std::optional<Rect> strip = strip_->isOnScreen() ? stripFrame_ : std::nullopt;
    return kestrovan::panelFrame(size, screen->monitor, screen->frame.maxY(), strip, notchCenter, knownAppRunning_,
                                 settings_->side() == StripSide::belowNotch, island_, services_.statusItemFrame());
}

// MARK: the strip's scene

void AppCoordinator::draw(const GameEvents& events, const GameState& state) {
    const bool rebirth = holdsRebirth(events);
    if (rebirth && stripFrame_) {
        hotspot_->setFrame(*stripFrame_);
    }
    landChanged(true);
    if (!sceneLive_ || !scene_) {
        return;
    }
    const std::optional<Snapshot>& snapshot = controller_->snapshot();
    const double heroMaxHealth = snapshot ? snapshot->heroMaxHealth : 0;
    scene_->apply(choreographer_.commands(events, state, heroMaxHealth), services_.mediaTime());
    if (rebirth) {
        scene_->sync(state, !activity_->state().isFocus());
    }
    if (snapshot) {
        const double ratio = state.run.heroHealth / snapshot->heroMaxHealth;
        const double health = snapshot->heroMaxHealth > 0 && !std::isnan(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0;
        scene_->setBadges(state.run.pendingChoices, snapshot->bossReady,
                          Waves::bossKind(state.run.stage, snapshot->bossEvery), snapshot->rebirthWorthNow,
                          BattleScene::waveProgress(state), health);
    }
    presenter_->present();
}

void AppCoordinator::refreshScene() {
    ++sceneRefreshes_;
    landChanged(false);
    updateStatusIcon();
    updateSkyVisibility();

    const bool onScreen = strip_->isOnScreen();
    const ActivityState& state = activity_->state();
    const bool focus = state.isFocus();
    bool runs = onScreen && (focus || state.isRest(RestReason::idle));
    sceneLive_ = focus && onScreen && scene_ != nullptr;
    probe_->poll(focus && (onScreen || (settings_->showStrip() && !stripFrame_)));
    if (!scene_) {
        return;
    }
    if (onScreen) {
        if (const std::optional<Engine>& engine = controller_->engine()) {
            scene_->setAppearance(controller_->appearance());
            scene_->sync(engine->state, !focus);
        } else if (controller_->isBlocked()) {
            runs = false;
        } else {
            scene_->showUnknownHero();
        }
    }
    scene_->setRunning(runs);
    presenter_->present();
}

void AppCoordinator::rebuildScene(Size size, double scale) {
    const std::shared_ptr<BattleScene> old = scene_;
    if (old) {
        old->setRunning(false);
    }
    auto fresh = std::make_shared<BattleScene>(scale, Rect{0, 0, size.width, size.height}, *library_,
                                               settings_->skyFollowsSun());
    sceneBuiltAt_ = landTracker_.revision;
    if (stills_ && stills_->current()) {
        fresh->setLand(*stills_->current(), false);
    }
    fresh->setSky(skyCycle_->current(), false);
    fresh->setAppearance(controller_->appearance());
    if (old) {
        fresh->bossReadySince = old->bossReadySince;
        fresh->setStripShape(old->stripShape());
    } else {
        fresh->bossReadySince = std::nullopt;
    }
    fresh->setReduceMotion(services_.reduceMotion && services_.reduceMotion->reduceMotion());
    // Specials are paced on the uptime the gates read, so that a headless replay is the same every time.
    fresh->gate = SpecialGate(services_.uptime);
    const std::optional<ScreenReading> screen = services_.screens->targetScreen();
    scene_ = std::move(fresh);
    ++sceneBuilds_;
    presenter_->setRoot(scene_->layer(), screen ? screen->backingScale : 1);
}

void AppCoordinator::landChanged(bool fromBatch) {
    const std::optional<Engine>& engine = controller_->engine();
    const std::optional<LandChange> change =
        landTracker_.update(engine ? &engine->state : nullptr, engine ? engine->rules : Rules::standard(), fromBatch);
    if (!change) {
        return;
    }
    skyCycle_->setLand(change->land, fromBatch);
    if (!stills_) {
        LandStillLoader::Bake bake = services_.bakeStill;
        if (!bake) {
            bake = [](Land) { return LandStillLoader::Still{}; };
        }
        stills_ = std::make_unique<LandStillLoader>(*services_.worker, *services_.mainQueue, std::move(bake));
        stills_->onReady = weakly(&AppCoordinator::stillReady);
    }
    if (stills_->current()) {
        stills_->load(*change);
    } else {
        stills_->loadNow(*change);
    }
}

void AppCoordinator::stillReady(const LandStillLoader::Still& still, const LandChange& change) {
    if (scene_ && still) {
        scene_->setLand(*still, change.fromBatch && sceneBuiltAt_ < change.revision);
        presenter_->present();
    }
    panelState_->setLandChange(PanelLandChange{change, still});
}

void AppCoordinator::skyRendered(const std::optional<SkyRender>& render) {
    if (scene_) {
        scene_->setSky(render, render && render->fade && sceneBuiltAt_ < landTracker_.revision);
        presenter_->present();
    }
    panelState_->setSkyRender(render);
}

void AppCoordinator::appearanceChanged() {
    if (scene_) {
        scene_->setAppearance(controller_->appearance());
        presenter_->present();
    }
}

void AppCoordinator::reduceMotionChanged(bool value) {
    if (scene_) {
        scene_->setReduceMotion(value);
        presenter_->present();
    }
}

void AppCoordinator::setPaused(bool paused) {
    activity_->paused(paused);
}

void AppCoordinator::activityChanged(const ActivityState& state) {
    if (state.isFocus()) {
        if (controller_->engine()) {
            clock_->focusStarted();
        }
        controller_->focusResumed();
    } else {
        clock_->focusEnded();
        controller_->restStarted();
    }
    panelState_->setResting(!state.isFocus());
    panelState_->setIsPaused(state.isRest(RestReason::paused));
    panelState_->setRestLoops(state.isRest(RestReason::idle));
    refreshScene();
}

void AppCoordinator::sessionLocked(bool locked) {
    strip_->setSessionLocked(locked);
}

void AppCoordinator::forgetLocks() {
    for (const auto token : lockTokens_) {
        services_.activityNotifications->removeObserver(token);
    }
    lockTokens_.clear();
}

void AppCoordinator::gameStarted() {
    if (activity_->state().isFocus()) {
        clock_->focusStarted();
    }
    if (stripFrame_) {
        hotspot_->setFrame(*stripFrame_);
    }
    landChanged(false);
    refreshScene();
}

void AppCoordinator::debugLandTick() {
    if (landTracker_.land) {
        landTracker_.override = DebugLand::next(*landTracker_.land);
        landChanged(true);
    }
}

bool AppCoordinator::statusIconWanted() const {
    return settings_->showStatusIcon() || !settings_->showStrip() || !strip_->isOnScreen();
}

void AppCoordinator::updateStatusIcon() {
    const bool wanted = statusIconWanted();
    if (wanted && !settings_->showStatusIcon() && settings_->showStrip()) {
        // Only the strip is missing: show the item when it stays away. A
        // timer already running keeps its time, so that frequent refreshes
        // cannot put the item off for ever.
        if (!iconTimer_) {
            iconTimer_ = after(iconDelay, &AppCoordinator::iconFired);
        }
        return;
    }
    cancel(iconTimer_);
    statusMenu_->setVisible(wanted);
}

void AppCoordinator::iconFired() {
    iconTimer_.reset();
    statusMenu_->setVisible(statusIconWanted());
}

// MARK: placement

void AppCoordinator::placementChanged(const PlacementResult& result, bool known, bool tall) {
    knownAppRunning_ = known;
    island_ = probe_->island();

    const bool noticeWanted = known || (probe_->islandMovedStrip() && settings_->showStrip());
    if (noticeWanted && !settings_->notchNoteShown() && !panelState_->notice()) {
        panelState_->setNotice(known ? AppMessage::notchAppNote() : AppMessage::islandAppNote());
        if (panelState_->isOpen()) {
            noteShown();
        }
    }

    // The strip (and the hotspot with it) leaves the screen while another
    // program fills it, when the settings say so.
    strip_->setFullscreenActive(probe_->fullScreen());

    const double now = services_.uptime();
    gate_.update(tall, now);
    if (gate_.blocks(now) && (panel_->isOpen() || pickerUp_ || locationPromptUp_)) {
        closePanel();
    }

    const PlacedStrip* placed = result.placed();
    if (!settings_->showStrip() || !placed) {
        stripFrame_.reset();
        strip_->orderOut();
        hotspot_->orderOut();
        overHotspot_ = false;
        cancel(hoverTimer_);
        scheduleClose();
    } else {
        const Rect& rect = placed->rect;
        const bool sizeChanged = !stripFrame_ || rect.width != stripFrame_->width ||
                                 rect.height != stripFrame_->height || placed->scale != stripScale_;
        const bool skyChanged = scene_ && settings_->skyFollowsSun() != scene_->skyEnabled();
        if (!sizeChanged && !skyChanged && stripFrame_ && !shouldMove(*stripFrame_, rect) &&
            !shouldMove(strip_->placedFrame(), rect)) {
            return;
        }
        stripFrame_ = rect;
        stripScale_ = placed->scale;
        const std::optional<ScreenReading> screen = services_.screens->targetScreen();
        const std::optional<NotchAreas> notch = screen ? screen->notch : std::nullopt;
        strip_->place(rect, Placement::notchCap(settings_->side(), rect, notch));
        const StripShape shape = StripShape::forPlacement(rect.height, notch.has_value());
        strip_->setShape(shape);
        if (sizeChanged || skyChanged || !scene_) {
            rebuildScene(Size{rect.width, rect.height}, placed->scale);
        }
        if (scene_) {
            scene_->setStripShape(shape);
        }
        hotspot_->setFrame(rect);
        strip_->orderFront();
        hotspot_->orderFront();
    }
    refreshScene();
}

void AppCoordinator::stripMoved() {
    if (!stripFrame_ || !shouldMove(*stripFrame_, strip_->placedFrame())) {
        return;
    }
    const double now = services_.uptime();
    if (now - lastStripMoveFix_ < stripMoveInterval) {
        return;
    }
    lastStripMoveFix_ = now;
    services_.mainQueue->post([self = Weak(self_)] {
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            (*coordinator)->probe_->refresh();
        }
    });
}

void AppCoordinator::settingsChanged(DisplaySettings::Change change) {
    using Change = DisplaySettings::Change;
    switch (change) {
        case Change::side:
            probe_->setSide(settings_->side());
            break;
        case Change::hideInFullscreen:
            strip_->setHideInFullscreen(settings_->hideInFullscreen());
            break;
        case Change::notchNoteShown:
            break;
        case Change::showStatusIcon:
            updateStatusIcon();
            break;
        case Change::statusIcon:
            statusMenu_->setIcon(settings_->statusIcon());
            break;
        case Change::panelScale:
            if (panel_->isOpen()) {
                if (const std::optional<Rect> frame = panelFrame()) {
                    panel_->open(*frame, false);
                }
            }
            break;
        case Change::showStrip:
            stripFrame_.reset();
            if (const std::optional<PlacementResult> last = probe_->result()) {
                placementChanged(*last, probe_->knownAppRunning(), probe_->tallWindowOverTop());
            }
            probe_->probe();
            break;
        case Change::skyFollowsSun:
            skyCycle_->setEnabled(settings_->skyFollowsSun(), true);
            updateSkyVisibility();
            if (stripFrame_) {
                rebuildScene(Size{stripFrame_->width, stripFrame_->height}, stripScale_);
                refreshScene();
            }
            break;
    }
}

}  // namespace kestrovan
