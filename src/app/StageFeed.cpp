/*
 * Keeps one Stage in step with a GameController. Events reach play through a sink and become stage
 * commands by way of the choreographer, while show sets the whole state at once. attach supplies
 * or replaces the stage, listen starts the events, and stop, which the destructor also runs,
 * undoes both. Land and sky are tracked by revision, so repeats are skipped and a stage does not
 * fade in a land it was built with. The controller is held weakly, and the callbacks hold the feed
 * weakly, so neither keeps the other alive. A separate function draws a single still of the
 * panel's scene.
 */
#include "app/StageFeed.h"

#include "core/Waves.h"
#include "layers/SceneRender.h"
#include "scene/EffectGroups.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace kestrovan {

namespace {

bool eventsHoldRebirth(const GameEvents& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const GameEvent& event) { return std::holds_alternative<event::Rebirthed>(event); });
}

Stage::Badges badges(const GameState& state, const Snapshot& snapshot) {
    const double ratio = state.run.heroHealth / snapshot.heroMaxHealth;
    // Health 50 of 200 gives 0.25, and 250 of 200 is cut to 1. NaN would pass through clamp
    // unchanged, so it is tested for, and a maximum of zero or less gives 0.
    const double health = snapshot.heroMaxHealth > 0 && !std::isnan(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0;
    return Stage::Badges{state.run.pendingChoices,
                         snapshot.bossReady,
                         Waves::bossKind(state.run.stage, snapshot.bossEvery),
                         snapshot.rebirthWorthNow,
                         BattleScene::waveProgress(state),
                         health};
}

}  // namespace

// A feed must be owned by a shared pointer: weak_from_this, used for the sink and the motion
// observer, yields nothing otherwise.
std::shared_ptr<StageFeed> StageFeed::make(Kind kind, const std::shared_ptr<GameController>& controller,
                                           Environment environment) {
    return std::shared_ptr<StageFeed>(new StageFeed(kind, controller, std::move(environment)));
}

StageFeed::StageFeed(Kind kind, const std::shared_ptr<GameController>& controller, Environment environment)
    : kind_(kind), environment_(std::move(environment)), choreographer_(kind.eventCap), controller_(controller) {}

StageFeed::~StageFeed() {
    stop();
}

void StageFeed::attach(std::shared_ptr<Stage> stage, const std::optional<SkyRender>& sky) {
    // The old stage is held until the end of the method because carryOver still reads from it; on
    // the first attach it is null.
    const std::shared_ptr<Stage> old = std::exchange(stage_, std::move(stage));
    if (old) {
        old->setRunning(false);
    }
    // Marks every land revision seen so far as part of this stage, so only later ones may fade in.
    landBuiltAt_ = landReached_;
    skyRevision_ = sky ? std::optional<std::int64_t>(sky->revision) : std::nullopt;
    if (!stage_) {
        return;
    }
    if (land_) {
        stage_->setLand(*land_->still, false);
    }
    stage_->setSky(sky, false);
    if (const auto controller = controller_.lock()) {
        stage_->setAppearance(controller->appearance());
    }
    stage_->carryOver(old.get());
    stage_->setReduceMotion(environment_.reduceMotion());
    // One observation serves all stages attached in turn.
    if (!stopObservingMotion_ && environment_.observeReduceMotion) {
        observeReduceMotion();
    }
}

// Time goes through stage::onStep just as in play, so both agree. The closure copies `now` and can
// outlive the feed.
std::function<double()> StageFeed::stageClock() const {
    return [now = environment_.now] { return stage::onStep(now()); };
}

void StageFeed::observeReduceMotion() {
    // The callback only signals a change; the value is read again from the environment.
    stopObservingMotion_ = environment_.observeReduceMotion([weak = weak_from_this()] {
        if (const auto feed = weak.lock()) {
            feed->setReduceMotion(feed->environment_.reduceMotion());
        }
    });
}

void StageFeed::listen() {
    const auto controller = controller_.lock();
    // An existing sink is kept, so a second call does not play events twice.
    if (!controller || sink_) {
        return;
    }
    sink_ = controller->addSink([weak = weak_from_this()](const GameEvents& events, const GameState& state) {
        if (const auto feed = weak.lock()) {
            feed->play(events, state);
        }
    });
}

// Without a snapshot the choreographer gets a maximum health of 0 and the badges stay as they
// were.
void StageFeed::play(const GameEvents& events, const GameState& state) {
    if (!stage_) {
        return;
    }
    const auto controller = controller_.lock();
    const Snapshot* snapshot = controller && controller->snapshot() ? &*controller->snapshot() : nullptr;
    stage_->apply(choreographer_.commands(events, state, snapshot ? snapshot->heroMaxHealth : 0),
                  stage::onStep(environment_.now()));
    // Comes after the commands, so the stage ends on the state that follows the rebirth.
    if (kind_.syncAfterRebirth && eventsHoldRebirth(events)) {
        stage_->sync(state, resting_);
    }
    if (kind_.badges && snapshot) {
        stage_->setBadges(badges(state, *snapshot));
    }
}

void StageFeed::show(bool resting, bool running) {
    // Remembered even without a stage, since play and setResting use it later.
    resting_ = resting;
    if (!stage_) {
        return;
    }
    if (const auto controller = controller_.lock(); controller && controller->engine()) {
        stage_->setAppearance(controller->appearance());
        stage_->sync(controller->engine()->state, resting);
    }
    if (!kind_.badges) {
        stage_->setBadges({});
    }
    // Comes last, so the stage starts running only with its new state in place.
    stage_->setRunning(running);
}

void StageFeed::showUnknownHero() {
    if (stage_) {
        stage_->showUnknownHero();
    }
}

void StageFeed::setRunning(bool running) {
    if (stage_) {
        stage_->setRunning(running);
    }
}

void StageFeed::setAppearance(const GameController::Appearance& appearance) {
    if (stage_) {
        stage_->setAppearance(appearance);
    }
}

void StageFeed::showResting(bool resting, bool restLoops) {
    restLoops_ = restLoops;
    // A scene at rest runs only if its rest loops; one not at rest always runs.
    show(resting, !resting || restLoops);
}

// A change of resting needs a full sync, while a change of looping alone only starts or stops the
// stage.
void StageFeed::setResting(bool resting, bool restLoops) {
    if (resting != resting_) {
        showResting(resting, restLoops);
    } else if (restLoops != restLoops_) {
        restLoops_ = restLoops;
        setRunning(!resting_ || restLoops_);
    }
}

void StageFeed::setLand(const std::optional<PanelLandChange>& landChange) {
    if (!landChange || !landChange->still || (land_ && land_->change.revision == landChange->change.revision)) {
        return;
    }
    // Stored even without a stage, so the next attach can hand it over.
    land_ = landChange;
    setLandRevision(landChange->change.revision);
    if (stage_) {
        // For a stage attached when revision 4 was reached, 4 is set at once and 5 fades in if it
        // came from a batch.
        stage_->setLand(*landChange->still, landChange->change.fromBatch && landBuiltAt_ < landChange->change.revision);
    }
}

// Never goes back, so a late call with an older revision changes nothing.
void StageFeed::setLandRevision(std::int64_t revision) {
    landReached_ = std::max(landReached_, revision);
}

void StageFeed::setSky(const std::optional<SkyRender>& skyRender) {
    // A render of none is ignored, so the stage keeps its last sky until another render or attach.
    if (!skyRender || skyRevision_ == skyRender->revision) {
        return;
    }
    skyRevision_ = skyRender->revision;
    if (stage_) {
        // The sky fades only along with a land newer than the stage; otherwise it changes at once.
        stage_->setSky(skyRender, skyRender->fade && landBuiltAt_ < landReached_);
    }
}

void StageFeed::setReduceMotion(bool reduceMotion) {
    if (stage_) {
        stage_->setReduceMotion(reduceMotion);
    }
}

// Can be called repeatedly, as each part is cleared once undone. If the controller is already
// gone, only the sink's token is dropped.
void StageFeed::stop() {
    if (stopObservingMotion_) {
        stopObservingMotion_();
        stopObservingMotion_ = nullptr;
    }
    if (sink_) {
        if (const auto controller = controller_.lock()) {
            controller->removeSink(*sink_);
        }
        sink_.reset();
    }
    if (stage_) {
        stage_->setRunning(false);
        stage_.reset();
    }
}

// Builds a scene of its own, outside any feed, and sets it up in the order attach and show use:
// land, appearance, state, badges. Without a still the scene keeps the land it starts with.
raster::ImageRef panelSceneStill(const GameState& state, const GameController::Appearance& appearance,
                                 ArtLibrary& library, bool resting, const std::shared_ptr<const LandStill>& still) {
    // A still never runs: nothing is scheduled on its clock.
    BattleScene scene(StageFeed::panelScale, layers::Rect{0, 0, StageFeed::panelWidth, StageFeed::panelHeight}, library,
                      false, [] { return 0.0; });
    if (still) {
        scene.setLand(*still, false);
    }
    scene.setAppearance(appearance);
    scene.sync(state, resting);
    scene.setBadges({});
    return layers::SceneRender::image(scene.layer(), 2, std::nullopt, layers::Color{0, 0, 0, 1});
}

}  // namespace kestrovan
