// The spirits' strikes on the monsters and the boss, their end when the stage
// is cleared, and the coloured ground lights of the hero's attack.

#include "backdrop/RuinsArt.h"
#include "hibit/FrameTiming.h"
#include "scene/BattleScene.h"
#include "scene/SpiritLayer.h"
#include "scene/StageColors.h"

#include <cmath>
#include <cstdio>

namespace kestrovan {

using layers::LayerRef;

// Sends a spirit's shots at the monsters and the boss and times their effects by each shot's
// flight. spiritStrike gathers the targets that still have a node, gets one leg of flight for each
// from the spirits, and lets the number, flash and rim light follow that leg. endSpiritStrikes
// brings forward the deaths that Fade left waiting for a shot. rimPool makes the ground lights
// that playHero brightens, one for each colour.
void BattleScene::spiritStrike(SpiritID spirit, const std::vector<SpiritShotHit>& hits, double now) {
    struct Target {
        SpiritShotHit hit;
        NodeRef node;
    };
    std::vector<Target> targets;
    std::vector<layers::Point> points;
    for (const SpiritShotHit& h : hits) {
        NodeRef n = node(h.slot);
        if (!n) {
            continue;
        }
        const double x = n->root()->position().x / scale_;
        // Shots aim at the middle of the boss's box, but at a fixed point of other monsters: one
        // standing at art x 60 is hit at 68, 8.
        if (n == boss) {
            const auto& box = n->box();
            points.push_back({std::round(x + (box.minX + box.maxX) / 2), std::round((box.minY + box.maxY) / 2)});
        } else {
            points.push_back({x + 8, 8});
        }
        // Added together with its point, so that targets, points and legs share one index.
        targets.push_back({h, std::move(n)});
    }
    if (targets.empty()) {
        return;
    }
    const auto legs = spirits().attack(spirit, points, now);
    if (!legs) {
        return;
    }
    const RGBA color = spirit == SpiritID::knotling ? stage::knot : stage::ember;
    for (std::size_t i = 0; i < targets.size() && i < legs->size(); ++i) {
        const Target& t = targets[i];
        const SpiritLayer::Leg& leg = (*legs)[i];
        double& arrival = spiritArrivals[t.hit.slot];
        // When several shots reach one slot, the latest counts: arrivals at 0.9 and 1.2 leave 1.2.
        arrival = std::max(arrival, leg.end);
        hits_.number(t.hit.value, t.hit.capped ? NumberStyle(NumberStyle::Kind::capped) : NumberStyle::spirit(spirit),
                     *t.node, leg.end, false);
        if (t.hit.lives && !t.hit.capped) {
            hits_.hitFlash(*t.node, leg.end, true);
        }
        const raster::ImageRef mask =
            library.rimMask(t.node->sprite(), t.node->loopName(), 0, t.node->remap(), RimLight::Side::left, color);
        if (!mask) {
            continue;
        }
        // The light lasts as long as the flight, in steps of a twelfth of a second: 0.5 seconds
        // make 6 steps, and a flight that rounds to 0 still gets 1.
        const auto n = std::llround((leg.end - leg.start) * 12);
        const FrameTiming timing(std::vector<std::int64_t>{std::max<std::int64_t>(n, 1)});
        t.node->rim()->addAnimation(
            SpriteNode::keyframes("contents", std::vector<raster::ImageRef>{mask}, timing, leg.start), "spiritLight");
        t.node->rim()->addAnimation(SpriteNode::keyframes("opacity", std::vector<double>{0.7}, timing, leg.start),
                                    "spiritLight.opacity");
    }
}

void BattleScene::endSpiritStrikes(double now) {
    spirits().endShots();
    for (auto& [id, entry] : spiritDeaths) {
        if (entry.second > now) {
            entry.first->once("death", now, true, std::nullopt, "spiritDeath");
            // With the time set to now, a second call passes this death over and the next batch
            // forgets it.
            entry.second = now;
        }
    }
}

LayerRef BattleScene::rimPool(RGBA color) {
    const auto found = rimPools.find(color);
    if (found != rimPools.end()) {
        return found->second;
    }
    LayerRef layer = layers::Layer::make();
    if (const auto pool = StaticArt::pool(36, 0.5, 20, 3.5, color)) {
        layer->setContents(pool->image);
        layer->setFrame({layout_.bounds().minX() + pool->x * scale_,
                         layout_.ground() - (pool->top + pool->height) * scale_, pool->width * scale_,
                         pool->height * scale_});
    }
    layer->setMagnificationFilter(layers::Filter::nearest);
    layer->setMinificationFilter(layers::Filter::nearest);
    // Dark at rest; only the opacity animation from playHero makes it visible.
    layer->setOpacity(0);
    pools->addSublayer(layer);
    // Kept even when no pool image could be made, so each colour adds one layer at most.
    rimPools[color] = layer;
    return layer;
}

}  // namespace kestrovan
