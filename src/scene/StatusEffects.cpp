// Effects that show a state of an actor: rim lights, the shield's pulse, the
// frozen hero, the ink cloud and its clearing, heal flashes, the venom rim's
// blink, the level-up pillar and the glint of a dropped item.

#include "scene/BattleScene.h"

#include "backdrop/RuinsArt.h"
#include "layers/Timeline.h"
#include "scene/BeachEffectArt.h"
#include "scene/DungeonEffectArt.h"
#include "scene/EffectGroups.h"
#include "scene/IceArt.h"
#include "scene/PixelSheet.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using stage::group;
using stage::ones;

void BattleScene::edgeLight(SpriteNode& node, RGBA color, const std::vector<float>& values, double begin) {
    for (const RimLight::Side side : {RimLight::Side::left, RimLight::Side::right}) {
        raster::ImageRef mask = library.rimMask(node.sprite(), node.loopName(), 0, node.remap(), side, color);
        if (!mask) {
            continue;
        }
        const LayerRef light = Layer::make();
        light->setContents(std::move(mask));
        stage::nearest(light);
        light->setFrame(node.body()->frame());
        light->setOpacity(0);
        const std::vector<double> levels(values.begin(), values.end());
        const std::vector<std::int64_t> steps(levels.size(), 2);
        transient(light,
                  group({inner("opacity", levels, steps, false)}, 2 * static_cast<std::int64_t>(levels.size()), begin),
                  node.offset());
    }
}

void BattleScene::pulse(const LayerRef& target, double begin) {
    if (!running || !target) {
        return;
    }
    KeyframeAnimation dim = inner("opacity", std::vector<double>{1, 0.35}, {2, 2}, false);
    dim.beginTime = begin;
    target->addAnimation(dim, "pulse");
}

void BattleScene::clearInk(double at) {
    if (inkLayer && inkLayer->superlayer()) {
        if (inkBegin && at < *inkBegin) {
            inkLayer->removeFromSuperlayer();
            transientLayers.erase(inkLayer.get());
        } else {
            KeyframeAnimation out = inner("opacity", std::vector<double>{0.5, 0}, ones(2), false);
            out.beginTime = at;
            out.fillMode = layers::FillMode::forwards;
            out.removedOnCompletion = false;
            inkLayer->addAnimation(out, "clear");
        }
    }
    inkLayer = nullptr;
    inkBegin.reset();
}

void BattleScene::levelUp(double begin) {
    raster::ImageRef& pillar = icons["pillar"];
    if (!pillar) {
        PixelBuffer buffer(32, 32);
        for (int i = 0; i < 32; ++i) {
            for (int c = 0; c < 32; ++c) {
                const double across = std::abs(c + 0.5 - 16) / 16;
                const int level = static_cast<int>(std::floor((1 - 0.7 * (31 - i) / 31.0) * (1 - across * across) * 4));
                if (level > 0) {
                    buffer.set(c, i, RGBA(255, 216, 77, static_cast<std::uint8_t>(40 * level)));
                }
            }
        }
        pillar = buffer.image();
    }
    if (pillar) {
        const LayerRef layer = artLayer(pillar, 0, 3, 32, 32);
        transient(layer,
                  group({inner("opacity", std::vector<double>{0.9, 0.75, 0.6, 0.45, 0.3, 0.15},
                               std::vector<std::int64_t>(6, 2), false)},
                        12, begin),
                  pools);
    } else {
        icons.erase("pillar");
    }
    edgeLight(*hero, stage::gold, {1.0f, 0.4f, 1.0f, 0.4f}, begin);
    const layers::Point p = center(*hero);
    burst(p, stage::gold, 1.5, begin);
    burst(p, stage::gold, 2, begin + 0.25);
    const raster::ImageRef text = NumberFont::image("LVL UP!", NumberFont::Size::large, stage::gold, numberOutline());
    if (!text) {
        return;
    }
    if (const auto box = floatImage(text, text->width() / 2.0 + 2, hero->box().maxY + 1, 6, 18, begin)) {
        shownNumbers.push_back(*box);
    }
    heroTextUntil = begin + 20.0 / 12;
    KeyframeAnimation hide = inner("opacity", std::vector<double>{0}, {18}, false);
    hide.beginTime = begin;
    pendingBadge->addAnimation(hide, "levelUp");
}

void BattleScene::glint(Rarity rarity, double begin) {
    double x = 34;
    if (boss) {
        x = boss->root()->position().x / scale_ + boss->box().minX;
    } else if (!monsters.empty()) {
        const NodeRef& front = monsters.begin()->second;
        x = front->root()->position().x / scale_ + front->box().minX;
    }
    static const RGBA common = RGBA::hex("#c8cbe8");
    RGBA color = common;
    switch (rarity) {
        case Rarity::common:
            color = common;
            break;
        case Rarity::rare:
            color = stage::cyan;
            break;
        case Rarity::epic:
            color = stage::violet;
            break;
        case Rarity::legendary:
            color = stage::gold;
            break;
    }
    const LayerRef container = Layer::make();
    container->setFrame(layer_->bounds());
    if (const auto pool = StaticArt::pool(x + 9, 0.5, 12, 3, color)) {
        const LayerRef light = artLayer(pool->image, pool->x, -(pool->top + pool->height), pool->width, pool->height);
        light->setOpacity(0.5);
        container->addSublayer(light);
    }
    const BakedFrameRef sword = library.frame("sword", "idle", 0);
    if (sword->image) {
        const LayerRef item = artLayer(sword->image, x, -1, sword->image->width(), sword->image->height());
        std::vector<double> fall{8, 5, 2, 0, 2, 0};
        fall.resize(19, 0);
        for (double& v : fall) {
            v *= scale_;
        }
        item->addAnimation(group({inner("position.y", fall, ones(19), true)}, 19, begin), "fall");
        container->addSublayer(item);
    }
    transient(container, group({inner("opacity", std::vector<double>{1, 0.4}, {16, 3}, false)}, 19, begin), effects);
}

void BattleScene::freezeHero(double begin) {
    for (const LayerRef& part : {hero->body(), hero->glow(), hero->rim(), hero->emissive()}) {
        if (!part) {
            continue;
        }
        KeyframeAnimation gone = inner("opacity", std::vector<double>{0}, {12}, false);
        gone.beginTime = begin;
        part->addAnimation(gone, "freeze");
    }

    const ArtAnimation& idle = library.animation(hero->sprite(), "idle");
    const BakedFrameRef shade = library.frame(hero->sprite(), "idle", 0, hero->remap());
    const BakedFrameRef flat = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::flat);
    if (const raster::ImageRef frozen = IceArt::frozen(shade->pixels, flat->pixels).image()) {
        const double dx = idle.frames.empty() ? 0 : static_cast<double>(idle.frames.front().dx);
        const double dy = idle.frames.empty() ? 0 : static_cast<double>(idle.frames.front().dy);
        const double w = static_cast<double>(idle.width);
        const double h = static_cast<double>(idle.height);
        const LayerRef picture = artLayer(frozen, 6 - (static_cast<double>(idle.anchor.x) + 1) + dx,
                                          static_cast<double>(idle.anchor.y) - h - 1 - dy + 3, w + 2, h + 2);
        transient(picture, group({}, 12, begin), effects);
    }

    const SpriteNode::Box& box = hero->box();
    const int x0 = static_cast<int>(std::trunc(box.minX));
    const int x1 = static_cast<int>(std::trunc(box.maxX));
    const int y1 = static_cast<int>(std::trunc(box.maxY));
    const int width = std::max(x1 - x0 - 3, 1);
    const int height = std::max(y1 + 1, 1);
    std::vector<raster::ImageRef> frames;
    for (int step = 0; step < 12; ++step) {
        PixelBuffer buffer(width, height);
        for (const IceArt::Pixel& p : IceArt::pixels(6, x0, x1, y1, step)) {
            buffer.set(p.x - x0 - 8, std::max(y1, 0) - p.up, p.color);
        }
        raster::ImageRef image = buffer.image();
        if (!image) {
            return;
        }
        frames.push_back(std::move(image));
    }
    const LayerRef ice = artLayer(frames.front(), x0 + 8, 3, width, height);
    transient(ice, group({inner("contents", frames, ones(12), false)}, 12, begin), effects);
}

void BattleScene::inkCloud(std::int64_t seconds, double begin) {
    // A cloud never lasts longer than an hour: a longer one would be a
    // damaged count, and its keyframes would not fit in memory.
    constexpr std::int64_t longestSeconds = 3600;
    const std::int64_t steps = std::min(seconds, longestSeconds) * 12;
    if (steps < 1) {
        return;
    }
    const SpriteNode::Box& box = hero->box();
    const auto sheet = PixelSheet::make(
        {InkArt::pixels(6, static_cast<int>(std::trunc(box.minX)), static_cast<int>(std::trunc(box.maxX)),
                        static_cast<int>(std::trunc(box.maxY)), 6)});
    if (!sheet) {
        return;
    }
    if (inkLayer) {
        inkLayer->removeFromSuperlayer();
        transientLayers.erase(inkLayer.get());
    }
    const LayerRef cloud = artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    const std::vector<float> levels = InkArt::opacity(static_cast<int>(steps));
    transient(cloud,
              group({inner("opacity", std::vector<double>(levels.begin(), levels.end()), ones(levels.size()), false)},
                    steps, begin),
              effects);
    inkLayer = cloud;
    inkBegin = begin;
}

void BattleScene::healFlash(SpriteNode& node, double begin) {
    const BakedFrameRef shade = library.frame(node.sprite(), node.loopName(), 0, node.remap());
    const BakedFrameRef flat = library.frame(node.sprite(), node.loopName(), 0, node.remap(), BakeMode::flat);
    raster::ImageRef image = HealArt::flash(shade->pixels, flat->pixels).image();
    if (!image) {
        return;
    }
    const LayerRef flash = Layer::make();
    flash->setContents(std::move(image));
    stage::nearest(flash);
    flash->setFrame(node.body()->frame());
    transient(flash, group({}, 3, begin), node.offset());
}

void BattleScene::blinkVenomRim(double begin) {
    for (const LayerRef& rim : venomRim) {
        if (rim->animation("venom")) {
            continue;
        }
        KeyframeAnimation blink = inner("opacity", std::vector<double>{0.9, 0.4}, {4, 4}, false);
        blink.beginTime = begin;
        blink.repeatCount = layers::repeatForever;
        rim->addAnimation(blink, "venom");
    }
}

}  // namespace kestrovan
