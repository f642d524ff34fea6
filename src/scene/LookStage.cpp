#include "scene/LookStage.h"

#include "base/Enum.h"
#include "layers/SceneRender.h"
#include "scene/EffectGroups.h"

#include <cmath>
#include <utility>

namespace kestrovan {

namespace {

constexpr Color stageGround{12.0 / 255, 12.0 / 255, 30.0 / 255, 1};

}  // namespace

LookStage::LookStage(ArtLibrary& library, MediaClock mediaTime)
    : library_(library), mediaTime_(std::move(mediaTime)), layer_(layers::Layer::make()) {
    stage::QuietTransaction quiet;
    layer_->setAnchorPoint({0, 0});
    layer_->setBounds({0, 0, width, height});
    layer_->setBackgroundColor(stageGround);
}

layers::Point LookStage::rootPosition(const SpriteNode::Box& box) {
    // std::round takes halves away from zero.
    return {std::round(width / 2 - heroScale * (box.minX + box.maxX) / 2), footY};
}

void LookStage::show(HeroClass heroClass, const ArtRemap& remap, bool resting) {
    const std::string name(rawValue(heroClass));
    const std::string loop = resting ? "rest" : "idle";
    if (hero_ && hero_->sprite() == name && hero_->remap() == remap && hero_->loopName() == loop) {
        return;
    }
    stage::QuietTransaction quiet;
    if (hero_ && hero_->sprite() == name) {
        hero_->setRemap(remap);
    } else {
        if (hero_) {
            hero_->root()->removeFromSuperlayer();
        }
        hero_ = std::make_shared<SpriteNode>(name, library_, heroScale, remap, loop, 0.9f, false, false, 0);
        layer_->addSublayer(hero_->root());
    }
    for (const auto& layer : {hero_->root(), hero_->offset(), hero_->body(), hero_->glow(), hero_->rim()}) {
        layer->removeAllAnimations();
    }
    hero_->setLoop(loop, std::nullopt);
    ++bakes_;
    hero_->root()->setPosition(rootPosition(hero_->box()));
    resting_ = resting;
    if (running_) {
        startLoop();
    }
}

void LookStage::startLoop() {
    hero_->startLoop(mediaTime_(), 0, true);
}

void LookStage::setRunning(bool running) {
    if (running == running_) {
        return;
    }
    running_ = running;
    if (!hero_) {
        return;
    }
    stage::QuietTransaction quiet;
    if (running) {
        startLoop();
    } else {
        hero_->stop();
    }
}

raster::ImageRef LookStage::frame(double at, double pixelsPerPoint) {
    return renderer_.frame(layer_, at, pixelsPerPoint, Color{0, 0, 0, 1});
}

raster::ImageRef LookStage::still(ArtLibrary& library, HeroClass heroClass, const ArtRemap& remap, bool resting,
                                  double at) {
    // Not running, the still's stage starts no loop on its clock.
    LookStage stage(library, [at] { return at; });
    stage.show(heroClass, remap, resting);
    return layers::SceneRender::image(stage.layer(), 2, at, Color{0, 0, 0, 1});
}

}  // namespace kestrovan
