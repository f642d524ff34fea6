// The actors' motion on the stage: entries, attacks, deaths, departures, the
// hero's death and return, the boss's glow, the shake, blinks and waits.

#include "backdrop/RuinsArt.h"
#include "hibit/FrameTiming.h"
#include "layers/Timeline.h"
#include "scene/BattlePlan.h"
#include "scene/BattleScene.h"
#include "scene/EffectGroups.h"
#include "scene/SpiritLayer.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

using layers::FillMode;
using layers::KeyframeAnimation;
using layers::LayerRef;
using stage::nearest;

namespace {

// Turns fight events into timed keyframes on the sprites' layers. Movements are whole art-pixel
// offsets, scaled and added to a layer's resting position, so the position itself is not changed.
// Methods that take an animate flag apply the end state directly when it is false. Those that
// return a time give the end of their animation, for callers to chain on. bugAttack also records
// bugStrike, the moment its blow lands, which the hero's and boss's commands read to time their
// reactions.
std::vector<std::int64_t> repeated(std::size_t count, std::int64_t steps) {
    return std::vector<std::int64_t>(count, steps);
}

// Each offset is held for the given steps, at least one. With a scale of 3, offsets 1, 0, -1
// become 3, 0, -3, and being additive they shift the layer from wherever it rests.
KeyframeAnimation offsetTrack(const std::string& keyPath, const std::vector<std::int64_t>& offsets, double scale,
                              std::int64_t steps, double begin) {
    std::vector<double> values;
    values.reserve(offsets.size());
    for (const std::int64_t o : offsets) {
        values.push_back(static_cast<double>(o) * scale);
    }
    const FrameTiming timing(repeated(offsets.size(), std::max<std::int64_t>(steps, 1)));
    KeyframeAnimation a = SpriteNode::keyframes(keyPath, std::move(values), timing, begin);
    a.additive = true;
    return a;
}

}  // namespace

// The boss hides any monster in slot 0. With no boss, slot 0 is looked up like the others, and an
// empty slot gives null, which callers must test.
BattleScene::NodeRef BattleScene::node(std::int64_t slot) const {
    if (boss && slot == 0) {
        return boss;
    }
    const auto found = monsters.find(slot);
    return found == monsters.end() ? nullptr : found->second;
}

// Holds an effect back until the spirit aimed at that slot arrives: for a time of 2.0 and an
// arrival at 2.4 it returns 2.4, and for an arrival at 1.8 it stays 2.0.
double BattleScene::landing(std::int64_t slot, double time) const {
    const auto found = spiritArrivals.find(slot);
    return found == spiritArrivals.end() ? time : std::max(time, found->second);
}

// While batchDeaths is set, ranks come from its live set rather than from the monsters now on
// stage. A slot not found gets 0, the same value a ranked slot might have.
std::int64_t BattleScene::rankOf(std::int64_t slot) const {
    std::set<std::int64_t> live;
    if (batchDeaths) {
        live = batchDeaths->live;
    } else {
        for (const auto& [s, n] : monsters) {
            live.insert(s);
        }
    }
    const auto r = ranks(live);
    const auto found = r.find(slot);
    return found == r.end() ? 0 : found->second;
}

// With backwards set, the first offset already applies before begin; without it the layer rests in
// its normal place until then.
void BattleScene::move(const LayerRef& layer, const std::string& keyPath, const std::vector<std::int64_t>& offsets,
                       std::int64_t steps, double begin, const std::string& key, bool backwards) const {
    if (offsets.empty()) {
        return;
    }
    KeyframeAnimation a = offsetTrack(keyPath, offsets, scale_, steps, begin);
    if (backwards) {
        a.fillMode = FillMode::backwards;
    }
    layer->addAnimation(std::move(a), key);
}

void BattleScene::slide(SpriteNode& node, double begin, bool shuffle) {
    const auto offsets = plan::slideOffsets(layout_.visibleWidth(), node.root()->position().x / scale_);
    // The backwards fill keeps the sprite at its starting offset until begin. Without it, a
    // delayed entry would show the sprite at its final place first.
    move(node.root(), "position.x", offsets, 1, begin, "slide", true);
    if (shuffle && !reduceMotion) {
        const auto loop = scurryLoop().find(node.sprite());
        node.shuffle(begin, 5, loop == scurryLoop().end() ? std::nullopt : std::optional<std::string>(loop->second));
    }
}

bool BattleScene::drops(const std::string& sprite, std::int64_t slot, bool reduceMotion) {
    return sprite == "spider" && slot <= 2 && !reduceMotion;
}

// Keeps the sprite invisible from now until begin, so it is not seen standing in place before it
// drops. With now at 10.0 and begin at 10.4 the wait lasts 0.4 seconds; if begin has come, no wait
// is added.
void BattleScene::drop(SpriteNode& node, double now, double begin) {
    if (now < begin) {
        KeyframeAnimation wait;
        wait.keyPath = "opacity";
        wait.values = std::vector<double>{0.0};
        wait.keyTimes = {0, 1};
        wait.beginTime = now;
        wait.duration = begin - now;
        node.root()->addAnimation(std::move(wait), "dropWait");
    }
    node.once("cue", begin, false, std::nullopt, "drop");
}

// Callers use this after adding another animation to the node, so that hit flashes already due in
// the batch are added again after it. The map is keyed by the node's address.
void BattleScene::replayHitFlashes(SpriteNode& node) {
    const auto found = batchHitFlashes.find(&node);
    if (found == batchHitFlashes.end()) {
        return;
    }
    // Works on a copy, so the loop does not depend on the map staying unchanged while once() runs.
    const std::vector<HitFlash> flashes = found->second;
    for (const HitFlash& f : flashes) {
        node.once(f.name, f.begin, false, std::nullopt, f.key);
    }
}

double BattleScene::bugAttack(SpriteNode& node, double begin, const std::string& animation) {
    const SpriteNode::Track& track = node.once(animation, begin, false, std::nullopt, "attack");
    replayHitFlashes(node);
    const double end = begin + FrameTiming::seconds(track.timing.steps);
    // The boss's own cue is put off until the attack has ended, unless it was due later still.
    // With the attack ending at 5.2, a cue due at 5.0 starts at 5.2.
    if (&node == boss.get() && batchBossCue) {
        node.once(batchBossCue->first, std::max(batchBossCue->second, end), false, std::nullopt, "regen");
    }
    // An animation without a hit frame counts as striking on its first frame.
    bugStrike = begin + track.timing.start(track.animation.hitAt.value_or(0));
    return end;
}

// The optional second animation starts exactly when the death ends, yet the returned time is still
// the end of the death. The commit closes what beginTransient opened, so the animations must be
// added between the two.
double BattleScene::die(const NodeRef& node, double begin, bool animate, const std::optional<std::string>& then) {
    if (!animate) {
        node->root()->removeFromSuperlayer();
        return begin;
    }
    beginTransient(node->root());
    const SpriteNode::Track& death = node->once("death", begin, true, std::nullopt, "once");
    const double end = begin + FrameTiming::seconds(death.timing.steps);
    if (then) {
        node->once(*then, end, true, std::nullopt, "after");
    }
    layers::Transaction::commit();
    return end;
}

double BattleScene::slideOut(const NodeRef& node, bool animate, double begin) {
    if (!animate) {
        node->root()->removeFromSuperlayer();
        return begin;
    }
    const auto offsets =
        plan::slideOutOffsets(layout_.visibleWidth(), node->root()->position().x / scale_, node->box().maxX);
    KeyframeAnimation track = offsetTrack("position.x", offsets, scale_, 1, begin);
    // The forward fill and the kept animation hold the sprite at its last offset. Without them it
    // would jump back to its resting place when the slide ends.
    track.fillMode = FillMode::forwards;
    track.removedOnCompletion = false;
    const double end = begin + track.duration;
    hits_.leave(node.get(), begin);
    beginTransient(node->root());
    node->root()->addAnimation(std::move(track), "leave");
    layers::Transaction::commit();
    return end;
}

// The map is emptied at once, even while the sprites are still sliding, so node() no longer finds
// them for later commands.
void BattleScene::leaveBrood(bool animate, double begin) {
    const auto leaving = monsters;
    for (const auto& [slot, n] : leaving) {
        slideOut(n, animate, begin);
    }
    monsters.clear();
}

void BattleScene::heroDied(bool animate, double begin) {
    leaveBrood(animate, begin);
    batchDeaths.reset();
    hero->root()->setOpacity(0);
    heroPool->setHidden(true);
    if (animate) {
        KeyframeAnimation flicker = SpriteNode::keyframes("opacity", std::vector<double>{1.0, 0.6, 0.2, 0.6, 0.2, 0},
                                                          FrameTiming(repeated(6, 1)), begin);
        // The layer's own opacity is already 0, so this fill shows the first value, 1, until
        // begin. Without it the hero would vanish before the killing blow lands.
        flicker.fillMode = FillMode::backwards;
        hero->root()->addAnimation(std::move(flicker), "death");
        rest_.showTomb(begin + heroFallSeconds);
    } else {
        rest_.showTomb(std::nullopt);
    }
    spirits().setMode(SpiritLayer::Mode::hidden, animate, begin);
}

void BattleScene::heroRespawned(bool animate, double begin) {
    rest_.removeTomb();
    hero->root()->removeAnimation("death");
    hero->root()->setOpacity(1);
    heroPool->setHidden(false);
    spirits().setMode(SpiritLayer::Mode::fight, animate, begin);
    if (!animate) {
        return;
    }
    const BakedFrameRef white = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::white);
    hero->flash({white}, {3}, begin, "flash");
    const auto p = hero->root()->position();
    const auto& box = hero->box();
    const double cx = p.x + box.minX * scale_ + (box.maxX - box.minX) * scale_ / 2;
    const double cy = p.y + box.minY * scale_ + (box.maxY - box.minY) * scale_ / 2;
    // Snaps the centre to the art's pixel grid: with a scale of 3, 100 becomes 3 * round(33.33) =
    // 99.
    hits_.burst({scale_ * std::round(cx / scale_), scale_ * std::round(cy / scale_)}, stage::white, 1.5, begin);
}

// Reads bossEnraged for both colour and opacity, so the flag must be set before the call. The old
// pool is detached first, which makes repeated calls replace it rather than stack up.
void BattleScene::setBossPool() {
    if (bossPool) {
        bossPool->removeFromSuperlayer();
    }
    bossPool = layers::Layer::make();
    static const RGBA enragedPool = RGBA::hex("#ff4a3a");
    if (const auto pool = StaticArt::pool(140, 0.5, 26, 3.5, bossEnraged ? enragedPool : stage::rose)) {
        bossPool->setContents(pool->image);
        bossPool->setFrame({layout_.bounds().minX() + pool->x * scale_,
                            layout_.ground() - (pool->top + pool->height) * scale_, pool->width * scale_,
                            pool->height * scale_});
    }
    nearest(bossPool);
    bossPool->setOpacity(bossEnraged ? 0.4 : 0.22);
    pools->addSublayer(bossPool);
}

void BattleScene::shake(double begin) {
    const std::vector<std::int64_t> offsets{1, 0, -1, 0, 1, 0};
    move(stage, "position.x", offsets, 1, begin, "shake", false);
    // The cue's eyes get the same offsets as the stage, so they shake in step with it while the
    // cue is showing.
    if (!readyCue->rim()->isHidden()) {
        move(readyCue->eyes(), "position.x", offsets, 1, begin, "shake", false);
    }
}

// The values are fractions of each layer's normal strength, not opacities: with an alpha of 0.8, a
// value of 0.2 shows as 0.16. Values and steps must match in number.
void BattleScene::blink(SpriteNode& node, const std::vector<float>& values, const std::vector<std::int64_t>& steps,
                        double begin) {
    const FrameTiming timing(steps);
    const auto scaled = [&](float factor) {
        std::vector<double> out;
        for (const float v : values) {
            out.push_back(static_cast<double>(v * factor));
        }
        return out;
    };
    node.body()->addAnimation(SpriteNode::keyframes("opacity", scaled(node.alpha()), timing, begin), "blink");
    if (node.emissive()) {
        node.emissive()->addAnimation(SpriteNode::keyframes("opacity", scaled(node.alpha()), timing, begin), "blink");
    }
    node.glow()->addAnimation(SpriteNode::keyframes("opacity", scaled(node.glowStrength()), timing, begin), "blink");
    // The rim stays dark for the whole blink, as a single frame lasting the sum of the steps.
    node.rim()->addAnimation(SpriteNode::keyframes("opacity", std::vector<double>{0.0},
                                                   FrameTiming(std::vector<std::int64_t>{timing.steps}), begin),
                             "blink");
}

void BattleScene::hide(SpriteNode& node, double from, double until) {
    // An empty or reversed span adds nothing; written this way, the test also turns away NaN
    // times.
    if (!(from < until)) {
        return;
    }
    node.root()->addAnimation(stage::outOfSight(from, until), "joinWait");
}

}  // namespace kestrovan
