/*
 * Draws the short-lived effects of a hero's or enemy's state over the stage. Most effects build a
 * layer or a few, give them an animation group counted in steps of 1/12 s and pass them to the
 * shared context `c_`, whose `transient` keeps them under a parent while they run. The others
 * animate layers that already exist, such as the hero's parts or the venom rims. The ink cloud is
 * the one effect remembered here after it starts, so that it can be replaced or cleared early.
 */
#include "scene/StatusEffects.h"

#include "backdrop/RuinsArt.h"
#include "hibit/FrameTiming.h"
#include "hibit/NumberFont.h"
#include "layers/Timeline.h"
#include "scene/BeachEffectArt.h"
#include "scene/DungeonEffectArt.h"
#include "scene/EffectGroups.h"
#include "scene/IceArt.h"
#include "scene/PixelSheet.h"
#include "scene/StageColors.h"
#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using stage::group;
using stage::inner;
using stage::ones;

// Lights both edges of the node with rim masks of its loop's first frame. Each value lasts 2
// steps, so four values take 8 steps, two thirds of a second. The layer's own opacity is 0, so
// nothing shows outside the animation, and sitting under `offset` it follows the frame's shift.
void StatusEffects::edgeLight(SpriteNode& node, RGBA color, const std::vector<float>& values, double begin) {
    for (const RimLight::Side side : {RimLight::Side::left, RimLight::Side::right}) {
        // A side without a mask is skipped and the other can still light up.
        raster::ImageRef mask = c_.library.rimMask(node.sprite(), node.loopName(), 0, node.remap(), side, color);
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
        c_.transient(
            light, group({inner("opacity", levels, steps, false)}, 2 * static_cast<std::int64_t>(levels.size()), begin),
            node.offset());
    }
}

void StatusEffects::pulse(const LayerRef& target, double begin) {
    if (!c_.running || !target) {
        return;
    }
    KeyframeAnimation dim = inner("opacity", std::vector<double>{1, 0.35}, {2, 2}, false);
    dim.beginTime = begin;
    target->addAnimation(dim, "pulse");
}

// Ends the current ink cloud at media time `at`. A cloud that has not begun by then is taken away
// at once; one already begun fades in 2 steps. A cloud that has already left the tree is merely
// forgotten.
void StatusEffects::clearInk(double at) {
    if (c_.inkLayer && c_.inkLayer->superlayer()) {
        if (c_.inkBegin && at < *c_.inkBegin) {
            c_.inkLayer->removeFromSuperlayer();
            c_.transientLayers.erase(c_.inkLayer.get());
        } else {
            KeyframeAnimation out = inner("opacity", std::vector<double>{0.5, 0}, ones(2), false);
            out.beginTime = at;
            // The fade holds its last value of 0. Without that the cloud's longer opacity
            // animation would show through again until the cloud expires.
            out.fillMode = layers::FillMode::forwards;
            out.removedOnCompletion = false;
            c_.inkLayer->addAnimation(out, "clear");
        }
    }
    // Forgetting the cloud here lets a new one start without cutting this fade short.
    c_.inkLayer = nullptr;
    c_.inkBegin.reset();
}

void StatusEffects::levelUp(double begin) {
    const raster::ImageRef pillar = c_.icon("pillar", [] {
        PixelBuffer buffer(32, 32);
        for (int i = 0; i < 32; ++i) {
            for (int c = 0; c < 32; ++c) {
                const double across = std::abs(c + 0.5 - 16) / 16;
                // Brightness falls towards the top and the sides and is cut to whole levels. Near
                // the middle the bottom row gives 3.99, so level 3 and alpha 120; the top row
                // gives 1.2, so level 1 and alpha 40. The outermost column stays below 1 and is
                // left transparent.
                const int level = static_cast<int>(std::floor((1 - 0.7 * (31 - i) / 31.0) * (1 - across * across) * 4));
                if (level > 0) {
                    buffer.set(c, i, RGBA(255, 216, 77, static_cast<std::uint8_t>(40 * level)));
                }
            }
        }
        return buffer;
    });
    if (pillar) {
        const LayerRef layer = c_.artLayer(pillar, 0, 3, 32, 32);
        c_.transient(layer,
                     group({inner("opacity", std::vector<double>{0.9, 0.75, 0.6, 0.45, 0.3, 0.15},
                                  std::vector<std::int64_t>(6, 2), false)},
                           12, begin),
                     c_.pools);
    }
    edgeLight(*c_.hero, stage::gold, {1.0f, 0.4f, 1.0f, 0.4f}, begin);
    const layers::Point p = c_.center(*c_.hero);
    c_.burst(p, stage::gold, 1.5, begin);
    c_.burst(p, stage::gold, 2, begin + 0.25);
    const raster::ImageRef text = NumberFont::image("LVL UP!", NumberFont::Size::large, stage::gold, c_.numberOutline);
    if (!text) {
        return;
    }
    c_.floatShown(text, text->width() / 2.0 + 2, c_.hero->box().maxY + 1, 6, 18, begin);
    // Reserves the space over the hero for 20 steps, about 1.67 s, and the pending badge is hidden
    // for the first 18 of them. If the text has no image, neither happens.
    c_.heroTextUntil = begin + 20.0 / 12;
    KeyframeAnimation hide = inner("opacity", std::vector<double>{0}, {18}, false);
    hide.beginTime = begin;
    c_.pendingBadge->addAnimation(hide, "levelUp");
}

// Drops a sword in front of the enemy, with a pool of light in the rarity's colour. The boss takes
// precedence, then the first monster in the map's order; with neither, the place is column 34.
void StatusEffects::glint(Rarity rarity, double begin) {
    double x = 34;
    if (c_.boss) {
        // The root's position is in points and the box in art pixels, hence the division: at scale
        // 2, a root at 120 with a left bound of -8 gives 52.
        x = c_.boss->root()->position().x / c_.scale + c_.boss->box().minX;
    } else if (!c_.monsters.empty()) {
        const NodeRef& front = c_.monsters.begin()->second;
        x = front->root()->position().x / c_.scale + front->box().minX;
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
    container->setFrame(c_.layer->bounds());
    if (const auto pool = StaticArt::pool(x + 9, 0.5, 12, 3, color)) {
        // The pool's top counts downwards and the layer's bottom upwards, so the sign flips: top
        // -2 and height 4 give a bottom of -2.
        const LayerRef light =
            c_.artLayer(pool->image, pool->x, -(pool->top + pool->height), pool->width, pool->height);
        light->setOpacity(0.5);
        container->addSublayer(light);
    }
    const BakedFrameRef sword = c_.library.frame("sword", "idle", 0);
    if (sword->image) {
        const LayerRef item = c_.artLayer(sword->image, x, -1, sword->image->width(), sword->image->height());
        std::vector<double> fall{8, 5, 2, 0, 2, 0};
        // The item falls from 8 art pixels, bounces once by 2 and then lies still. Padding with
        // zeros to 19 entries matches the 19 one-step durations and the container's 16 + 3 steps.
        fall.resize(19, 0);
        for (double& v : fall) {
            v *= c_.scale;
        }
        item->addAnimation(group({inner("position.y", fall, ones(19), true)}, 19, begin), "fall");
        container->addSublayer(item);
    }
    c_.transient(container, group({inner("opacity", std::vector<double>{1, 0.4}, {16, 3}, false)}, 19, begin),
                 c_.effects);
}

// Swaps the hero for a frozen picture for 12 steps, one second, with animated ice over it. The
// live parts are hidden by animation alone, so their own opacity returns when it ends. The
// emissive part is null on an untinted hero.
void StatusEffects::freezeHero(double begin) {
    for (const LayerRef& part : {c_.hero->body(), c_.hero->glow(), c_.hero->rim(), c_.hero->emissive()}) {
        if (!part) {
            continue;
        }
        KeyframeAnimation gone = inner("opacity", std::vector<double>{0}, {12}, false);
        gone.beginTime = begin;
        part->addAnimation(gone, "freeze");
    }

    const ArtAnimation& idle = c_.library.animation(c_.hero->sprite(), "idle");
    const BakedFrameRef shade = c_.library.frame(c_.hero->sprite(), "idle", 0, c_.hero->remap());
    const BakedFrameRef flat = c_.library.frame(c_.hero->sprite(), "idle", 0, c_.hero->remap(), BakeMode::flat);
    if (const raster::ImageRef frozen = IceArt::frozen(shade->pixels, flat->pixels).image()) {
        const double dx = idle.frames.empty() ? 0 : static_cast<double>(idle.frames.front().dx);
        const double dy = idle.frames.empty() ? 0 : static_cast<double>(idle.frames.front().dy);
        const double w = static_cast<double>(idle.width);
        const double h = static_cast<double>(idle.height);
        // The picture is one pixel larger than the art on every side, hence the extra 1 in the
        // offsets and 2 in the sizes. With anchor x 12 and dx 0 its left edge is -7, so the art
        // starts at -6 and its anchor falls on column 6.
        const LayerRef picture = c_.artLayer(frozen, 6 - (static_cast<double>(idle.anchor.x) + 1) + dx,
                                             static_cast<double>(idle.anchor.y) - h - 1 - dy + 3, w + 2, h + 2);
        c_.transient(picture, group({}, 12, begin), c_.effects);
    }

    const SpriteNode::Box& box = c_.hero->box();
    const int x0 = static_cast<int>(std::trunc(box.minX));
    const int x1 = static_cast<int>(std::trunc(box.maxX));
    const int y1 = static_cast<int>(std::trunc(box.maxY));
    // The ice layer starts at column x0 + 8, which is why the same amount is taken off each
    // pixel's x below. Bounds of -7 and 9 give a width of 13. The minimum of 1 keeps the buffer
    // from being empty when the hero's box is very small.
    const int width = std::max(x1 - x0 - 3, 1);
    const int height = std::max(y1 + 1, 1);
    std::vector<raster::ImageRef> frames;
    for (int step = 0; step < 12; ++step) {
        PixelBuffer buffer(width, height);
        for (const IceArt::Pixel& p : IceArt::pixels(6, x0, x1, y1, step)) {
            // Heights count up from the ground while buffer rows count down, so height 0 lands in
            // the last row, y1.
            buffer.set(p.x - x0 - 8, std::max(y1, 0) - p.up, p.color);
        }
        raster::ImageRef image = buffer.image();
        if (!image) {
            // The animation needs one image for each of its 12 durations, so a missing one drops
            // the ice altogether; the frozen picture already added still plays.
            return;
        }
        frames.push_back(std::move(image));
    }
    const LayerRef ice = c_.artLayer(frames.front(), x0 + 8, 3, width, height);
    c_.transient(ice, group({inner("contents", frames, ones(12), false)}, 12, begin), c_.effects);
}

void StatusEffects::inkCloud(std::int64_t seconds, double begin) {
    // A cloud never lasts longer than an hour: a longer one would be a
    // damaged count, and its keyframes would not fit in memory.
    constexpr std::int64_t longestSeconds = 3600;
    // The limit is applied before multiplying, so a huge count cannot overflow; 3 seconds give 36
    // steps. Zero or negative seconds leave a cloud already shown untouched.
    const std::int64_t steps = std::min(seconds, longestSeconds) * 12;
    if (steps < 1) {
        return;
    }
    const SpriteNode::Box& box = c_.hero->box();
    const auto sheet = PixelSheet::make(
        {InkArt::pixels(6, static_cast<int>(std::trunc(box.minX)), static_cast<int>(std::trunc(box.maxX)),
                        static_cast<int>(std::trunc(box.maxY)), 6)});
    if (!sheet) {
        return;
    }
    // The old cloud goes only once the new sheet exists. Its entry is erased by raw pointer, so
    // this must come before `inkLayer` is reassigned.
    if (c_.inkLayer) {
        c_.inkLayer->removeFromSuperlayer();
        c_.transientLayers.erase(c_.inkLayer.get());
    }
    const LayerRef cloud = c_.artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    const std::vector<float> levels = InkArt::opacity(static_cast<int>(steps));
    c_.transient(
        cloud,
        group({inner("opacity", std::vector<double>(levels.begin(), levels.end()), ones(levels.size()), false)}, steps,
              begin),
        c_.effects);
    c_.inkLayer = cloud;
    // `clearInk` compares against this time to tell a waiting cloud from a visible one.
    c_.inkBegin = begin;
}

// Lays a flash made from the loop's first frame over the body for 3 steps, a quarter of a second.
// The empty group changes nothing on the layer and serves purely as its lifetime.
void StatusEffects::healFlash(SpriteNode& node, double begin) {
    const BakedFrameRef shade = c_.library.frame(node.sprite(), node.loopName(), 0, node.remap());
    const BakedFrameRef flat = c_.library.frame(node.sprite(), node.loopName(), 0, node.remap(), BakeMode::flat);
    raster::ImageRef image = HealArt::flash(shade->pixels, flat->pixels).image();
    if (!image) {
        return;
    }
    const LayerRef flash = Layer::make();
    flash->setContents(std::move(image));
    stage::nearest(flash);
    flash->setFrame(node.body()->frame());
    c_.transient(flash, group({}, 3, begin), node.offset());
}

void StatusEffects::blinkVenomRim(double begin) {
    for (const LayerRef& rim : c_.venomRim) {
        // A rim already blinking is left alone, so repeated calls do not restart its cycle of 8
        // steps. A rim added since the last call starts at `begin`.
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
