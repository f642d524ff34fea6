#include "scene/RestCamp.h"

#include "backdrop/RuinsArt.h"
#include "hibit/FrameTiming.h"
#include "hibit/NumberFont.h"
#include "layers/Timeline.h"
#include "scene/EffectGroups.h"
#include "scene/StageColors.h"
#include "sky/StaticArt.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using layers::Point;

namespace {

// The colours a sleeping letter cycles through.
const std::array<RGBA, 4>& letterColors() {
    static const std::array<RGBA, 4> colors{stage::purple, stage::violet, stage::lilac, stage::purple};
    return colors;
}

}  // namespace

raster::ImageRef RestCamp::letterImage(RGBA color) {
    char key[9];
    std::snprintf(key, sizeof key, "z#%02x%02x%02x", color.r, color.g, color.b);
    return c_.icon(key, [&] { return NumberFont::buffer("z", NumberFont::Size::small, color); });
}

void RestCamp::showRest() {
    c_.hero->setLoop("rest", SpriteNode::LoopRim{stage::fireLight, {0.75f, 0.6f, 0.85f, 0.65f}, RimLight::Side::right});

    campfire_ = c_.character("campfire", {}, "idle", 0.9f, false, 0);
    const StagePoint fire = c_.layout.point(44, 3);
    campfire_->root()->setPosition({fire.x, fire.y});
    campfire_->root()->setZPosition(15);
    c_.actors->addSublayer(campfire_->root());

    const HiBitLayout& ground = c_.ground;
    std::vector<LayerRef> glows;
    struct PoolArt {
        double cy, rx, ry;
        RGBA color;
        double opacity;
    };
    static const RGBA fireGlow = RGBA::hex("#ff7a30");
    const PoolArt poolArt[] = {{0, 34, 6, stage::emberLight, 0.5}, {-8, 22, 12, fireGlow, 0.125}};
    for (const auto& art : poolArt) {
        const LayerRef glow = Layer::make();
        stage::nearest(glow);
        glow->setOpacity(art.opacity);
        if (const auto pool = StaticArt::pool(50, art.cy, art.rx, art.ry, art.color)) {
            glow->setContents(pool->image);
            glow->setFrame({ground.bounds().minX() + ground.scale() * pool->x,
                            ground.ground() - ground.scale() * (pool->top + pool->height), ground.scale() * pool->width,
                            ground.scale() * pool->height});
        }
        c_.pools->addSublayer(glow);
        glows.push_back(glow);
    }

    std::vector<LayerRef> letters;
    const struct {
        RGBA color;
        double x, y, opacity;
    } letterArt[] = {{stage::purple, 29, 28, 1}, {stage::deepPurple, 34, 34, 0}};
    for (const auto& art : letterArt) {
        const LayerRef letter = Layer::make();
        letter->setContents(letterImage(art.color));
        stage::nearest(letter);
        letter->setAnchorPoint({0, 0});
        letter->setBounds({0, 0, 3 * c_.scale, 5 * c_.scale});
        const StagePoint at = c_.layout.point(art.x, art.y);
        letter->setPosition({at.x, at.y});
        letter->setOpacity(art.opacity);
        c_.effects->addSublayer(letter);
        letters.push_back(letter);
    }
    restZ_ = letters;
    restLayers_ = {glows[0], glows[1], letters[0], letters[1]};
}

void RestCamp::startRestLoops(double begin) {
    if (!campfire_ || restLayers_.size() != 4) {
        return;
    }
    campfire_->startLoop(begin, 0, true);
    c_.hero->startLoop(begin, 0, true);

    const FrameTiming timing(std::vector<std::int64_t>{4, 4, 4, 4});
    auto loop = [&](const LayerRef& layer, const std::string& keyPath, layers::KeyframeValues values,
                    const std::vector<double>& keyTimes) {
        KeyframeAnimation a = SpriteNode::keyframes(keyPath, std::move(values), timing, begin);
        a.keyTimes = keyTimes;
        a.repeatCount = layers::repeatForever;
        layer->addAnimation(a, "loop." + keyPath);
    };
    const std::vector<double> even{0, 0.25, 0.5, 0.75, 1};
    auto point = [&](double x, double y) {
        const StagePoint p = c_.layout.point(x, y);
        return Point{p.x, p.y};
    };
    loop(restLayers_[0], "opacity", std::vector<double>{0.5, 0.42, 0.56, 0.46}, even);
    loop(restLayers_[1], "opacity", std::vector<double>{0.125, 0.105, 0.14, 0.115}, even);

    // A colour whose image cannot be made drops out of the cycle; the
    // remaining images share the period in their order.
    std::vector<raster::ImageRef> images;
    for (const RGBA color : letterColors()) {
        if (raster::ImageRef image = letterImage(color)) {
            images.push_back(std::move(image));
        }
    }
    if (!images.empty()) {
        std::vector<double> times;
        for (std::size_t i = 0; i <= images.size(); ++i) {
            times.push_back(static_cast<double>(i) / static_cast<double>(images.size()));
        }
        loop(restLayers_[2], "contents", images, times);
    }
    loop(restLayers_[2], "position", std::vector<Point>{point(29, 28), point(30, 30), point(31, 32), point(32, 34)},
         even);
    loop(restLayers_[3], "opacity", std::vector<double>{0, 0, 1, 1}, even);
    loop(restLayers_[3], "position", std::vector<Point>{point(34, 34), point(35, 34), point(36, 34), point(37, 36)},
         even);
}

void RestCamp::removeRest() {
    if (campfire_) {
        campfire_->root()->removeFromSuperlayer();
    }
    for (const LayerRef& layer : restLayers_) {
        layer->removeFromSuperlayer();
    }
    campfire_ = nullptr;
    restLayers_.clear();
    restZ_.clear();
}

void RestCamp::removeTomb() {
    if (tomb_) {
        tomb_->root()->removeFromSuperlayer();
        tomb_ = nullptr;
    }
}

void RestCamp::showTomb(std::optional<double> begin) {
    removeTomb();
    tomb_ = c_.character("tomb", {}, "idle", 0, false, 0);
    const StagePoint at = c_.layout.point(7, 3);
    tomb_->root()->setPosition({at.x, at.y});
    tomb_->root()->setZPosition(19);
    c_.actors->addSublayer(tomb_->root());
    if (!begin) {
        return;
    }
    KeyframeAnimation appear = SpriteNode::keyframes("opacity", std::vector<double>{0, 0.4, 0.8, 1},
                                                     FrameTiming(std::vector<std::int64_t>{1, 1, 1, 1}), *begin);
    appear.fillMode = layers::FillMode::backwards;
    tomb_->root()->addAnimation(appear, "appear");
    c_.burst(c_.center(*tomb_), stage::violet, 1, *begin);
}

}  // namespace kestrovan
