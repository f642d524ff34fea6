/*
 * Joins the game, the strip, the panel window, the status menu, the sky and the agent watcher, and
 * sets the order in which they start and stop. The constructor builds the parts, wires their
 * callbacks and only then starts them. Game events reach the strip through draw, while changes of
 * activity and placement lead to refreshScene, which decides whether the strip runs or stands
 * still. Callbacks made by whileRunning, weakly and toRules share a weak pointer and the stopped_
 * flag, and so fall silent after stop() or destruction. stop() saves before it sets that flag; the
 * destructor does not save.
 */
#include "app/AppCoordinator.h"

#include "core/Rules.h"
#include "core/SaveStore.h"
#include "platform/OneShotTimer.h"
#include "viewdata/ShareCard.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

namespace kestrovan {

namespace {

using Weak = std::weak_ptr<AppCoordinator*>;

// An empty batch gives false.
bool holdsRebirth(const GameEvents& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const GameEvent& event) { return std::holds_alternative<event::Rebirthed>(event); });
}

}  // namespace

// Wraps a call so that it does nothing once the coordinator has stopped or is gone.
// type_identity_t keeps the parameter out of deduction, so a plain lambda converts to the
// std::function and the argument types are named at the call, or left out when there are none.
template <class... Args>
std::function<void(Args...)> AppCoordinator::whileRunning(
    std::type_identity_t<std::function<void(AppCoordinator&, Args...)>> call) {
    return [self = Weak(self_), call = std::move(call)](Args... args) {
        // The lock keeps the small cell that holds the pointer alive, not the coordinator itself,
        // so the coordinator must not be destroyed from inside such a call.
        const auto coordinator = self.lock();
        if (coordinator && !(*coordinator)->stopped_) {
            call(**coordinator, std::forward<Args>(args)...);
        }
    };
}

// Binds a member function through whileRunning. Despite the name it checks stopped_ as well as
// lifetime, so a callback that must still work after stop() cannot be made with it.
template <class... Args>
std::function<void(Args...)> AppCoordinator::weakly(void (AppCoordinator::*method)(Args...)) {
    return whileRunning<Args...>(
        [method](AppCoordinator& c, Args... args) { (c.*method)(std::forward<Args>(args)...); });
}

// Like weakly, but for a method of the panel rules. panelRules_ is looked up at each call and not
// when the callback is made, so it has to exist by the time the callback fires.
template <class... Args>
std::function<void(Args...)> AppCoordinator::toRules(void (PanelWindowRules::*method)(Args...)) {
    return whileRunning<Args...>(
        [method](AppCoordinator& c, Args... args) { (c.panelRules_.get()->*method)(std::forward<Args>(args)...); });
}

// Takes the member by reference and empties it, so a second cancel finds null and does nothing.
void AppCoordinator::cancel(std::shared_ptr<RepeatingTimer>& timer) {
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

// The order of the steps matters: the panel rules take the placement and the controller, and the
// clock and activity must exist before wire(), whose last step starts the parts and can run
// activityChanged at once. self_ is made in the initializer list because the callbacks built in
// the body hold weak pointers to it.
AppCoordinator::AppCoordinator(AppServices services)
    : services_(std::move(services)), self_(std::make_shared<AppCoordinator*>(this)) {
    requireServices(services_);
    skyCycle_ = std::move(services_.skyCycle);
    settings_ = services_.settings;
    debugLand_ = services_.debugLand;
    debugStage_ = services_.debugStage;
    strip_ = services_.strip;
    hotspot_ = services_.hotspot;
    panel_ = services_.panel;
    statusMenu_ = services_.tray;
    makeParts();
    if (services_.temporaryFolder) {
        ShareCard::removeOldFiles(*services_.temporaryFolder);
    }
    startGame();
    watchAgents();
    makePanelRules();
    activity_ = std::make_shared<Activity>(services_.mainQueue, std::move(services_.idle));
    if (services_.activityNotifications) {
        observers_ = std::make_unique<ActivityObservers>(activity_, services_.activityNotifications);
    }
    strip_->setHideInFullscreen(settings_->hideInFullscreen());
    statusMenu_->setIcon(settings_->statusIcon());
    clock_ = std::make_unique<GameClock>(
        services_.mainQueue, services_.gameClock,
        whileRunning<std::int64_t>([](AppCoordinator& c, std::int64_t count) { c.controller_->tick(count); }));
    wire();
}

// The strip's placement (with the probe and the status item) and the strip's presenter.
void AppCoordinator::makeParts() {
    // The placement and the panel rules need each other. The placement is built first, and its
    // hooks capture `this` and look up panelRules_ when called, so they must not fire before
    // makePanelRules has run; placement_->start() comes only at the end of wire().
    auto probe = std::make_unique<PlacementProbe>(*services_.screens, *services_.windows, *services_.notices,
                                                  *services_.mainQueue, services_.uptime, services_.ownPID);
    StripPlacement::Services where{settings_,         strip_,
                                   hotspot_,          statusMenu_,
                                   services_.screens, services_.mainQueue,
                                   services_.uptime,  services_.statusItemFrame};
    // The placement calls back only while it runs, which is while the coordinator runs.
    placement_ = std::make_unique<StripPlacement>(
        std::move(where), std::move(probe),
        StripPlacement::Hooks{
            .appNoted = [this](bool known) { panelRules_->appNoted(known); },
            .gateBlocks = [this] { panelRules_->refused(); },
            .stripGone = [this] { panelRules_->stripGone(); },
            .stageSkyStale = [this] { return scene_ && settings_->skyFollowsSun() != scene_->skyEnabled(); },
            .placed = [this](Size size, double scale, bool rebuild,
                             StripShape shape) { stripPlaced(size, scale, rebuild, shape); },
            .refresh = [this] { refreshScene(); },
        });
    presenter_ = std::make_unique<StripPresenter>(*strip_, services_.mediaTime);
}

void AppCoordinator::startGame() {
    // How the game starts. With a pinned stage nothing is ever written: the
    // save is only peeked at.
    const Date now = services_.now();
    SaveStore saveStore(services_.saveDirectory);
    std::shared_ptr<Store> store;
    StartState start = start_state::ChooseClass{};
    // With a pinned stage `store` stays null, so the controller gets nothing to write to. The
    // stage is applied to the save that peek() found; when there is none, the start stays
    // ChooseClass.
    if (!debugStage_) {
        store = std::make_shared<Store>(std::move(saveStore));
        start = store->load(now);
    } else if (std::optional<SaveFile> save = saveStore.peek()) {
        save->game = debugStage_->apply(save->game, Rules::standard());
        start = start_state::Run{std::move(*save), std::nullopt};
    }
    // Copied out now because `start` is moved into the controller below, while the time since the
    // save is accrued only once the controller exists. It stays empty when the start is not a Run.
    std::optional<Date> savedAt;
    if (const auto* run = std::get_if<start_state::Run>(&start)) {
        savedAt = run->file.savedAt;
    }
    controller_ = std::make_shared<GameController>(store, services_.gameClock, services_.now, std::move(start),
                                                   debugStage_, services_.randomness);
    stripFeed_ = StageFeed::make(StageFeed::strip, controller_, stageEnvironment());
    if (savedAt) {
        controller_->accrueSinceSave(*savedAt);
    }
}

void AppCoordinator::watchAgents() {
    // The callback holds the controller weakly, so the watcher does not keep the game alive and an
    // update that comes after it is gone is dropped. It does not look at stopped_, which is why
    // stop() halts the watcher before it saves.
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
                    // Token times are cut down to whole seconds, never rounded up: 7.9 s becomes 7
                    // s, so a time handed to the game is not later than the one reported.
                    lastTokensAt.emplace(agent, std::chrono::floor<std::chrono::seconds>(at));
                }
                game->applyAgents(update.totals, lastTokensAt, update.day);
            });
    }
    // The triggers need both a watcher and system events. They are only made here; startParts
    // starts them, and leaves them idle when a stage is pinned.
    if (watcher_ && services_.systemEvents) {
        agentTriggers_ = std::make_unique<AgentRefreshTriggers>(services_.mainQueue, services_.systemEvents,
                                                                AgentRefreshTriggers::fallbackInterval,
                                                                [watcher = std::weak_ptr<AgentWatcher>(watcher_)] {
                                                                    if (const auto agents = watcher.lock()) {
                                                                        agents->refresh();
                                                                    }
                                                                });
    }
}

// The panel window's rules; a panel that opens asks the agents for news.
void AppCoordinator::makePanelRules() {
    PanelWindowRules::Parts panel{
        .panel = panel_,
        .state = services_.panelState,
        .settings = settings_,
        .tray = statusMenu_,
        .controller = controller_,
        .mainQueue = services_.mainQueue,
        .mouseLocation = services_.mouseLocation,
        .statusItemFrame = services_.statusItemFrame,
        .shownChanged = [this] { updateSkyVisibility(); },
        .opened =
            [this] {
                // With a pinned stage the agents are not asked, the same condition under which
                // startParts leaves the triggers idle.
                if (!debugStage_ && watcher_) {
                    watcher_->refresh();
                }
            },
    };
    panelRules_ = std::make_unique<PanelWindowRules>(std::move(panel), *placement_);
}

AppCoordinator::~AppCoordinator() {
    // After stop() or saveWithoutDisplay() the flag is already set and this block is skipped.
    // Otherwise the flag goes up before shutDown, so callbacks that shutDown itself sets off find
    // the coordinator stopped.
    if (!stopped_) {
        // Gone without stop(): nothing of ours may fire any more, but nothing is saved.
        stopped_ = true;
        shutDown();
    }
    // The token is empty until wire() has added the sink.
    if (sink_) {
        controller_->removeSink(*sink_);
    }
    strip_->frameDue = nullptr;
    strip_->moved = nullptr;
    strip_->onVisibilityChange = nullptr;
    panel_->resignedKey = nullptr;
    panel_->becameKey = nullptr;
    if (services_.reduceMotion) {
        // Replaced by a function that does nothing rather than by null, so that it can still be
        // called.
        services_.reduceMotion->onChange = [](bool) {};
    }
}

// Everything that could still fire stops; the watcher and the strip's
// observation are stop's own.
void AppCoordinator::shutDown() {
    // Both callers set stopped_ first, so a tick or an activity change raised while the parts stop
    // is swallowed by whileRunning. Parts that depend on an optional service are checked for null;
    // the clock, the activity and the placement are made in every construction.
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
    placement_->stop();
}

void AppCoordinator::wire() {
    sink_ = controller_->addSink(weakly(&AppCoordinator::draw));
    controller_->setOnAppearanceChange(weakly(&AppCoordinator::appearanceChanged));
    strip_->onVisibilityChange = [refresh = weakly(&AppCoordinator::refreshScene)](bool) { refresh(); };
    // Checks only that the coordinator is alive, not stopped_, so a frame that falls due between
    // stop() and destruction is still presented.
    strip_->frameDue = [self = Weak(self_)] {
        if (const auto coordinator = self.lock()) {
            (*coordinator)->presenter_->present();
        }
    };
    wirePanel();
    if (services_.reduceMotion) {
        services_.reduceMotion->onChange = weakly(&AppCoordinator::reduceMotionChanged);
    }
    wireTray();
    settings_->onChange = weakly(&AppCoordinator::settingsChanged);
    wireSky();
    // Comes last because starting the parts can call straight back into the handlers set above.
    startParts();
}

// The hotspot, the panel window and the panel's state.
void AppCoordinator::wirePanel() {
    hotspot_->hoverBegan = [hover = toRules(&PanelWindowRules::hotspotHover)] { hover(true); };
    hotspot_->hoverEnded = [hover = toRules(&PanelWindowRules::hotspotHover)] { hover(false); };
    hotspot_->clicked = [open = toRules(&PanelWindowRules::open)] { open(true); };
    hotspot_->menuRequested = whileRunning<Point>([](AppCoordinator& c, Point at) {
        // The hotspot offers the menu only while the status item is not shown.
        if (!c.statusMenu_->isShown()) {
            c.statusMenu_->popUpMenu(at);
        }
    });
    panel_->hoverChanged = toRules(&PanelWindowRules::panelHover);
    panel_->onEscape = toRules(&PanelWindowRules::close);
    // Written out by hand because whileRunning makes only functions that return nothing, and this
    // one has to answer. Once stopped it answers false and leaves the overlay as it is.
    panel_->closeOverlay = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && !(*coordinator)->stopped_ && (*coordinator)->services_.panelState->escapeOverlay();
    };
    // A pure question, so it is answered after stop() too, until the coordinator is gone.
    panel_->hasOverlay = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && (*coordinator)->services_.panelState->holdsOpen();
    };
    panel_->openSettings = whileRunning([](AppCoordinator& c) { c.services_.panelState->showSettings(); });
    panel_->resignedKey = toRules(&PanelWindowRules::keyResigned);
    panel_->becameKey = toRules(&PanelWindowRules::keyTaken);
    services_.panelState->onOverlayClosed = toRules(&PanelWindowRules::scheduleClose);
    services_.panelState->onNewGame = weakly(&AppCoordinator::gameStarted);
}

// The status menu, and what the panel's state asks of the game and the agents.
void AppCoordinator::wireTray() {
    statusMenu_->isPaused = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && (*coordinator)->activity_->state().isRest(RestReason::paused);
    };
    statusMenu_->setPaused = weakly(&AppCoordinator::setPaused);
    services_.panelState->setPaused = weakly(&AppCoordinator::setPaused);
    // Without a watcher, or with a pinned stage, both agent callbacks are left as they were.
    if (!debugStage_ && watcher_) {
        services_.panelState->connectAgent = [watcher = std::weak_ptr<AgentWatcher>(watcher_)](
                                                 Agent agent, std::function<void(ConnectResult)> done) {
            if (const auto agents = watcher.lock()) {
                agents->connect(agent, std::move(done));
            } else if (done) {
                // With the watcher gone the request still gets an answer, so the caller is not
                // left waiting; an empty `done` is skipped because calling an empty std::function
                // throws.
                done(ConnectResult::cancelled());
            }
        };
        services_.panelState->disconnectAgent = [watcher = std::weak_ptr<AgentWatcher>(watcher_)](
                                                    Agent agent, std::function<void()> done) {
            if (const auto agents = watcher.lock()) {
                agents->disconnect(agent, std::move(done));
            } else if (done) {
                done();
            }
        };
    }
    // One callback serves two pairs of events: true when a folder picker or a dialog begins, false
    // when it ends.
    const auto picker = toRules(&PanelWindowRules::pickerShown);
    services_.panelState->onConnectBegan = [picker] { picker(true); };
    services_.panelState->onConnectEnded = [picker] { picker(false); };
    // The panel steps aside for a dialog of its own as for the folder picker.
    services_.panelState->onDialogBegan = [picker] { picker(true); };
    services_.panelState->onDialogEnded = [picker] { picker(false); };
    services_.panelState->onHeightChange = toRules(&PanelWindowRules::heightChanged);
    statusMenu_->message = [self = Weak(self_)] {
        const auto coordinator = self.lock();
        return coordinator && !(*coordinator)->stopped_ ? (*coordinator)->panelRules_->menuMessage() : std::nullopt;
    };
    statusMenu_->openPanel = [open = toRules(&PanelWindowRules::open)] { open(true); };
    statusMenu_->openSettings = whileRunning([](AppCoordinator& c) {
        // The settings are chosen before the panel is opened, so the state is already set when it
        // appears.
        c.services_.panelState->showSettings();
        c.panelRules_->open(true);
    });
}

void AppCoordinator::wireSky() {
    skyCycle_->onRender = weakly(&AppCoordinator::skyRendered);
    skyCycle_->onPromptChange = toRules(&PanelWindowRules::promptShown);
    // The argument type is spelled as a const reference, so the source is passed along without a
    // copy.
    skyCycle_->onSourceChange = whileRunning<const std::optional<SkyLocation::Source>&>(
        [](AppCoordinator& c, const std::optional<SkyLocation::Source>& source) {
            c.services_.panelState->setSkySource(source);
        });
    services_.panelState->updateSkyLocation = whileRunning([](AppCoordinator& c) { c.skyCycle_->updateLocation(); });
}

// The first land, the debug rotation, the sky, activity, the system's
// notifications, the placement and the agents.
void AppCoordinator::startParts() {
    if (debugLand_) {
        // Set before the first landChanged, so that the first land loaded is already the pinned
        // one.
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
    // When start() returns false the current state is handed over by hand, so the clock, the
    // controller and the panel are set up from it in that case as well.
    if (!activity_->start()) {
        activityChanged(activity_->state());
    }
    if (observers_) {
        observers_->start();
    }
    // Behind a locked session nobody sees the strip: it counts as off screen.
    if (services_.activityNotifications) {
        const auto locked = weakly(&AppCoordinator::sessionLocked);
        // The tokens are kept so that forgetLocks can remove both observers when the coordinator
        // shuts down.
        lockTokens_ = {
            services_.activityNotifications->addObserver(ActivityNotification::screenIsLocked,
                                                         [locked] { locked(true); }),
            services_.activityNotifications->addObserver(ActivityNotification::screenIsUnlocked,
                                                         [locked] { locked(false); }),
        };
    }
    placement_->start();
    if (!debugStage_ && agentTriggers_) {
        agentTriggers_->start();
    }
}

void AppCoordinator::stop() {
    if (stopped_) {
        return;
    }
    // The watcher stops first, so no update changes the game after the save. The rest span is
    // closed before saveNow so that the save includes it, and stopped_ goes up only afterwards, so
    // what the controller reports during these calls still reaches the handlers.
    if (watcher_) {
        watcher_->stop();
    }
    controller_->closeRestSpan();
    controller_->saveNow();
    stopped_ = true;
    shutDown();
    strip_->stopObserving();
    panelRules_->stop();
    panel_->resignedKey = nullptr;
    panel_->becameKey = nullptr;
    if (services_.reduceMotion) {
        services_.reduceMotion->onChange = [](bool) {};
    }
}

void AppCoordinator::saveWithoutDisplay() {
    if (stopped_) {
        return;
    }
    // Nothing is shown any more, and what the views read (their text
    // catalogues among it) may already be gone with the process's statics.
    controller_->saveUntold();
    // A later stop() now returns at once and does not save again, and the guarded callbacks do
    // nothing from here on.
    stopped_ = true;
}

void AppCoordinator::openPanel(bool key) {
    if (!stopped_) {
        panelRules_->open(key);
    }
}

void AppCoordinator::openSettingsExtra() {
    if (!stopped_) {
        services_.panelState->showSettingsExtra();
        panelRules_->open(true);
    }
}

void AppCoordinator::closePanel() {
    if (!stopped_) {
        panelRules_->close();
    }
}

// MARK: the strip's scene

void AppCoordinator::draw(const GameEvents& events, const GameState& state) {
    // A rebirth sets the hotspot to the strip's frame again, but only when the strip has one.
    if (holdsRebirth(events) && placement_->stripFrame()) {
        hotspot_->setFrame(*placement_->stripFrame());
    }
    // Comes before the scene is checked, because the panel and the sky follow the land even while
    // the strip is hidden or at rest.
    landChanged(true);
    // sceneLive_ was worked out by the last refreshScene. While it is false the events are not
    // played on the strip, though the game itself has already moved on.
    if (!sceneLive_ || !scene_) {
        return;
    }
    stripFeed_->play(events, state);
    presenter_->present();
}

// Brings the strip in line with the current activity and visibility. It can be called at any time
// and before a scene exists: the land, the icon, the sky and the probe are updated first, and only
// the stage is left out without a scene.
void AppCoordinator::refreshScene() {
    ++sceneRefreshes_;
    landChanged(false);
    placement_->updateStatusIcon();
    updateSkyVisibility();

    const bool onScreen = strip_->isOnScreen();
    const ActivityState& state = activity_->state();
    const bool focus = state.isFocus();
    sceneLive_ = focus && onScreen && scene_ != nullptr;
    // The probe polls in focus only: when the strip is on screen, or when it is wanted but has no
    // frame yet. A strip that has a frame but is off screen is not polled for, and neither is
    // anything at rest.
    placement_->probe().poll(focus && (onScreen || (settings_->showStrip() && !placement_->stripFrame())));
    if (!scene_) {
        return;
    }
    if (!onScreen) {
        stripFeed_->setRunning(false);
    } else if (controller_->engine() || !controller_->isBlocked()) {
        if (!controller_->engine()) {
            stripFeed_->showUnknownHero();
        }
        // The two flags are "at rest" and "keep moving": focus gives (false, true), an idle rest
        // (true, true) and a pause (true, false), which holds the stage still.
        stripFeed_->show(!focus, focus || state.isRest(RestReason::idle));
    } else {
        // A game that cannot be loaded keeps the stage as it is, still.
        stripFeed_->setRunning(false);
    }
    presenter_->present();
}

// Builds a new scene and swaps it in. Whether it has a sky is fixed here from the setting, so a
// change of that setting needs a rebuild. The new scene is attached to the feed with the current
// sky before its layer becomes the root. Without a target screen the backing scale is 1.
void AppCoordinator::rebuildScene(Size size, double scale) {
    auto fresh = std::make_shared<BattleScene>(scale, Rect{0, 0, size.width, size.height}, *services_.library,
                                               settings_->skyFollowsSun(), stripFeed_->stageClock());
    // Specials are paced on the uptime the gates read, so that a headless replay is the same every time.
    fresh->setSpecialClock(services_.uptime);
    stripFeed_->attach(fresh, skyCycle_->current());
    const std::optional<ScreenReading> screen = services_.screens->targetScreen();
    scene_ = std::move(fresh);
    ++sceneBuilds_;
    presenter_->setRoot(scene_->layer(), screen ? screen->backingScale : 1);
}

void AppCoordinator::stripPlaced(Size size, double scale, bool rebuild, StripShape shape) {
    // A missing scene is built even when no rebuild was asked for, so the shape below always has a
    // scene to go to.
    if (rebuild || !scene_) {
        rebuildScene(size, scale);
    }
    if (scene_) {
        scene_->setStripShape(shape);
    }
}

void AppCoordinator::landChanged(bool fromBatch) {
    const std::optional<Engine>& engine = controller_->engine();
    // Before a game exists the tracker gets a null state and the standard rules. It returns
    // nothing when the land is the same, so frequent calls, one per batch and one per refresh,
    // cost little.
    const std::optional<LandChange> change =
        landTracker_.update(engine ? &engine->state : nullptr, engine ? engine->rules : Rules::standard(), fromBatch);
    if (!change) {
        return;
    }
    stripFeed_->setLandRevision(change->revision);
    skyCycle_->setLand(change->land, fromBatch);
    // The loader is made at the first change, and onReady is set before anything is loaded so that
    // no result is missed.
    if (!stills_) {
        stills_ = std::make_unique<LandStillLoader>(*services_.worker, *services_.mainQueue, services_.bakeStill);
        stills_->onReady = weakly(&AppCoordinator::stillReady);
    }
    // The first still goes through loadNow, as there is none to show in the meantime; later ones
    // go through load while the current still stands.
    if (stills_->current()) {
        stills_->load(*change);
    } else {
        stills_->loadNow(*change);
    }
}

// `still` may be empty. The feed and the panel are told of the change either way, but the strip is
// presented again only when there is a picture.
void AppCoordinator::stillReady(const LandStillLoader::Still& still, const LandChange& change) {
    stripFeed_->setLand(PanelLandChange{change, still});
    if (scene_ && still) {
        presenter_->present();
    }
    services_.panelState->setLandChange(PanelLandChange{change, still});
}

// An empty render is passed on as well, so that the strip and the panel both drop the sky.
void AppCoordinator::skyRendered(const std::optional<SkyRender>& render) {
    stripFeed_->setSky(render);
    if (scene_) {
        presenter_->present();
    }
    services_.panelState->setSkyRender(render);
}

void AppCoordinator::appearanceChanged() {
    stripFeed_->setAppearance(controller_->appearance());
    if (scene_) {
        presenter_->present();
    }
}

StageFeed::Environment AppCoordinator::stageEnvironment() {
    // The reduce-motion service has a single onChange slot, which wire() takes. Anyone else who
    // wants to know registers in motionObservers_, and reduceMotionChanged passes the change on. A
    // missing service reads as motion not reduced.
    return {.now = services_.mediaTime,
            .reduceMotion = [motion = services_.reduceMotion] { return motion && motion->reduceMotion(); },
            .observeReduceMotion =
                [self = Weak(self_)](std::function<void()> changed) {
                    const auto coordinator = self.lock();
                    if (!coordinator) {
                        // The caller always gets a function it can call to unsubscribe, even when
                        // there was nothing to subscribe to.
                        return std::function<void()>([] {});
                    }
                    const ObserverList::Token token = (*coordinator)->motionObservers_.add(std::move(changed));
                    return std::function<void()>([self, token] {
                        if (const auto alive = self.lock()) {
                            (*alive)->motionObservers_.remove(token);
                        }
                    });
                }};
}

void AppCoordinator::reduceMotionChanged(bool) {
    motionObservers_.notify();
    if (scene_) {
        presenter_->present();
    }
}

void AppCoordinator::debugLandTick() {
    // The next land is counted from the one the tracker holds, so nothing happens until there is
    // one. Passing true makes the change count as coming from a batch.
    if (landTracker_.land) {
        landTracker_.override = DebugLand::next(*landTracker_.land);
        landChanged(true);
    }
}

void AppCoordinator::updateSkyVisibility() {
    // The strip and the panel share one sky, so it stays visible while either of them shows it.
    skyCycle_->setVisible(strip_->isOnScreen() || panel_->isOpen());
}

// MARK: activity, the game and the status item

void AppCoordinator::setPaused(bool paused) {
    activity_->paused(paused);
}

void AppCoordinator::activityChanged(const ActivityState& state) {
    if (state.isFocus()) {
        // Without an engine there is nothing to tick; gameStarted starts the clock when a game
        // begins during focus.
        if (controller_->engine()) {
            clock_->focusStarted();
        }
        controller_->focusResumed();
    } else {
        // The clock ends before the controller is told of the rest, so no tick falls into it.
        clock_->focusEnded();
        controller_->restStarted();
    }
    // A pause gives resting and paused without loops, an idle rest gives resting with loops, and
    // focus clears all three.
    services_.panelState->setResting(!state.isFocus());
    services_.panelState->setIsPaused(state.isRest(RestReason::paused));
    services_.panelState->setRestLoops(state.isRest(RestReason::idle));
    refreshScene();
}

void AppCoordinator::sessionLocked(bool locked) {
    strip_->setSessionLocked(locked);
}

void AppCoordinator::forgetLocks() {
    // The list is empty when there is no notification service, so the service is not touched then.
    // Clearing it lets a second call do nothing.
    for (const auto token : lockTokens_) {
        services_.activityNotifications->removeObserver(token);
    }
    lockTokens_.clear();
}

void AppCoordinator::gameStarted() {
    // Focus may have begun before there was an engine, and activityChanged then left the clock
    // off, so it is started here.
    if (activity_->state().isFocus()) {
        clock_->focusStarted();
    }
    if (const std::optional<Rect>& frame = placement_->stripFrame()) {
        hotspot_->setFrame(*frame);
    }
    landChanged(false);
    refreshScene();
}

// Each setting goes to the part that acts on it. The note about the notch only needs to be stored,
// so nothing is done for it here.
void AppCoordinator::settingsChanged(DisplaySettings::Change change) {
    using Change = DisplaySettings::Change;
    switch (change) {
        case Change::side:
        case Change::hideInFullscreen:
        case Change::showStrip:
        case Change::showStatusIcon:
        case Change::statusIcon:
            placement_->settingChanged(change);
            break;
        case Change::notchNoteShown:
            break;
        case Change::panelScale:
            panelRules_->scaleChanged();
            break;
        case Change::skyFollowsSun:
            skyCycle_->setEnabled(settings_->skyFollowsSun(), true);
            updateSkyVisibility();
            // The scene took its sky setting when it was built, so it is built anew at the same
            // size and scale. Without a frame this is skipped, and the placement's stageSkyStale
            // hook reports the mismatch if an old scene remains.
            if (const std::optional<Rect> frame = placement_->stripFrame()) {
                rebuildScene(Size{frame->width, frame->height}, placement_->stripScale());
                refreshScene();
            }
            break;
    }
}

}  // namespace kestrovan
