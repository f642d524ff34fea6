#include "app/PanelSceneFeed.h"

#include "layers/SceneRender.h"

#include <limits>

namespace kestrovan {

std::shared_ptr<PanelSceneFeed> PanelSceneFeed::make(Environment environment) {
    return std::shared_ptr<PanelSceneFeed>(new PanelSceneFeed(std::move(environment)));
}

PanelSceneFeed::PanelSceneFeed(Environment environment)
    : environment_(std::move(environment)), choreographer_(std::numeric_limits<std::int64_t>::max()) {}

PanelSceneFeed::~PanelSceneFeed() {
    stop();
}

void PanelSceneFeed::start(std::shared_ptr<Stage> scene, const std::shared_ptr<GameController>& controller,
                           bool resting, bool restLoops, const std::optional<PanelLandChange>& landChange,
                           const std::optional<SkyRender>& skyRender) {
    scene_ = std::move(scene);
    controller_ = controller;
    resting_ = resting;
    restLoops_ = restLoops;
    if (!scene_) {
        return;
    }
    scene_->setReduceMotion(environment_.reduceMotion());
    if (environment_.observeReduceMotion) {
        std::weak_ptr<PanelSceneFeed> weak = weak_from_this();
        stopObservingMotion_ = environment_.observeReduceMotion([weak] {
            const auto feed = weak.lock();
            if (feed && feed->scene_) {
                feed->scene_->setReduceMotion(feed->environment_.reduceMotion());
            }
        });
    }
    if (landChange && landChange->still) {
        scene_->setLand(*landChange->still, false);
        landRevision_ = landChange->change.revision;
        startLandRevision_ = landChange->change.revision;
    } else {
        landRevision_.reset();
        startLandRevision_.reset();
    }
    scene_->setSky(skyRender, false);
    skyRevision_ = skyRender ? std::optional<std::int64_t>(skyRender->revision) : std::nullopt;
    sync();
    if (controller) {
        std::weak_ptr<PanelSceneFeed> weak = weak_from_this();
        sink_ = controller->addSink([weak](const GameEvents& events, const GameState& state) {
            if (const auto feed = weak.lock()) {
                feed->play(events, state);
            }
        });
    }
}

void PanelSceneFeed::play(const GameEvents& events, const GameState& state) {
    if (!scene_) {
        return;
    }
    double heroMaxHealth = 0;
    if (const auto controller = controller_.lock(); controller && controller->snapshot()) {
        heroMaxHealth = controller->snapshot()->heroMaxHealth;
    }
    scene_->apply(choreographer_.commands(events, state, heroMaxHealth), environment_.now());
}

void PanelSceneFeed::sync() {
    if (!scene_) {
        return;
    }
    if (const auto controller = controller_.lock(); controller && controller->engine()) {
        scene_->sync(controller->engine()->state, resting_);
    }
    // The Battle tab draws its own health and progress, so the panel's scene
    // shows none of the strip's.
    scene_->setBadges({});
    scene_->setRunning(!resting_ || restLoops_);
}

void PanelSceneFeed::setAppearance(const GameController::Appearance& appearance) {
    if (scene_) {
        scene_->setAppearance(appearance);
    }
}

void PanelSceneFeed::setResting(bool resting, bool restLoops) {
    if (resting != resting_) {
        resting_ = resting;
        restLoops_ = restLoops;
        sync();
    } else if (restLoops != restLoops_) {
        restLoops_ = restLoops;
        if (scene_) {
            scene_->setRunning(!resting_ || restLoops_);
        }
    }
}

void PanelSceneFeed::setLand(const std::optional<PanelLandChange>& landChange) {
    if (!landChange || !landChange->still || landRevision_ == landChange->change.revision) {
        return;
    }
    landRevision_ = landChange->change.revision;
    if (scene_) {
        scene_->setLand(*landChange->still, landChange->change.fromBatch);
    }
}

void PanelSceneFeed::setSky(const std::optional<SkyRender>& skyRender) {
    if (!skyRender || skyRevision_ == skyRender->revision) {
        return;
    }
    skyRevision_ = skyRender->revision;
    if (scene_) {
        const bool landChanged = startLandRevision_.value_or(0) < landRevision_.value_or(0);
        scene_->setSky(skyRender, landChanged && skyRender->fade);
    }
}

void PanelSceneFeed::stop() {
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
    if (scene_) {
        scene_->setRunning(false);
        scene_.reset();
    }
}

raster::ImageRef panelSceneStill(const GameState& state, const GameController::Appearance& appearance,
                                 ArtLibrary& library, bool resting, const std::shared_ptr<const LandStill>& still) {
    // A still never runs: nothing is scheduled on its clock.
    BattleScene scene(PanelSceneFeed::scale, layers::Rect{0, 0, PanelSceneFeed::width, PanelSceneFeed::height}, library,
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
