// Short self-cleaning effects: particle bursts, hit reactions, flinches,
// stage flashes, floating numbers and words, coins, marks, streaks and pixel
// sheets, with the temporary-layer mechanism that
// every effect of the stage goes through.

#include "scene/BattleScene.h"

#include "hibit/EffectArt.h"
#include "hibit/FrameTiming.h"
#include "layers/Timeline.h"
#include "scene/BeachEffectArt.h"
#include "scene/EffectGroups.h"
#include "scene/PixelSheet.h"
#include "scene/StageColors.h"
#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrovan {

using layers::AnimationGroup;
using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using layers::Point;

namespace {

using stage::fill;
using stage::group;
using stage::inner;
using stage::ones;

struct StyleLook {
    std::string text;
    RGBA color;
};

StyleLook look(std::int64_t value, NumberStyle style) {
    using K = NumberStyle::Kind;
    static const RGBA capped = RGBA::hex("#a9b2d1");
    static const RGBA zapDamage = RGBA::hex("#9ff0ff");
    static const RGBA heal = RGBA::hex("#b8f5a0");
    static const RGBA ice = RGBA::hex("#bff4ff");
    static const RGBA zap = RGBA::hex("#fff2a0");
    const std::string digits = std::to_string(value);
    switch (style.kind()) {
        case K::normal:
            return {digits, stage::white};
        case K::critical:
            return {digits + "!", stage::gold};
        case K::small:
            return {digits, stage::cyan};
        case K::poison:
        case K::spore:
            return {digits, stage::venom};
        case K::miss:
            return {"MISS", stage::white};
        case K::block:
            return {"BLOCK", stage::white};
        case K::capped:
            return {digits, capped};
        case K::zapDamage:
            return {digits, zapDamage};
        case K::heal:
            return {"+" + digits, heal};
        case K::spirit:
            return {digits, style.spiritID() == SpiritID::knotling ? stage::knot : stage::ember};
        case K::ice:
            return {"ICE", ice};
        case K::zap:
            return {"ZAP", zap};
        case K::ink:
            return {"INK", stage::lilac};
    }
    return {digits, stage::white};
}

}  // namespace

void BattleScene::transient(const LayerRef& layer, AnimationGroup animations, const LayerRef& parent) {
    const bool fades = std::any_of(animations.animations.begin(), animations.animations.end(),
                                   [](const KeyframeAnimation& a) { return a.keyPath == "opacity"; });
    if (!fades) {
        const auto n = std::max<std::int64_t>(std::llround(animations.duration * 12), 1);
        animations.animations.push_back(inner("opacity", std::vector<double>{1.0}, {n}, false));
    }
    layer->setOpacity(0);
    animations.fillMode = layers::FillMode::forwards;
    animations.removedOnCompletion = false;
    beginTransient(layer);
    (parent ? parent : effects)->addSublayer(layer);
    layer->addAnimation(std::move(animations), "oneShot");
    layers::Transaction::commit();
}

void BattleScene::beginTransient(const layers::LayerRef& layer) {
    transientLayers[layer.get()] = layer;
    layers::Transaction::begin();
    layers::Transaction::setCompletionBlock([scene = weakHandle(), layer] {
        if (const auto alive = scene.lock()) {
            layer->removeFromSuperlayer();
            (*alive)->transientLayers.erase(layer.get());
        }
    });
}

void BattleScene::burst(Point at, RGBA color, double spread, double begin) {
    ++burstCount;
    const double phase = static_cast<double>(burstCount % 6) * 0.35;
    for (int e = 0; e < 6; ++e) {
        const LayerRef particle = Layer::make();
        particle->setBackgroundColor(fill(e == 0 || e == 3 ? stage::white : color));
        particle->setFrame({at.x, at.y, scale_, scale_});
        const double direction = phase + e * std::numbers::pi / 3;
        const double reach = spread * (e % 2 == 1 ? 7 : 5);
        std::vector<Point> path;
        for (int k = 1; k <= 6; ++k) {
            const double f = k / 6.0;
            path.push_back({std::round(std::cos(direction) * reach * f) * scale_,
                            std::round(std::sin(direction) * reach * f + 2 * f - 6 * f * f) * scale_});
        }
        std::vector<double> fade;
        for (int k = 6; k >= 1; --k) {
            fade.push_back(k / 6.0);
        }
        transient(particle,
                  group({inner("position", path, ones(6), true), inner("opacity", fade, ones(6), false)}, 6, begin),
                  effects);
    }
}

void BattleScene::hitFlash(SpriteNode& node, double begin, bool spirit) {
    if (&node == boss.get() && !bossOwnFrames().contains(node.sprite())) {
        const BakedFrameRef white = library.frame(node.sprite(), node.loopName(), 0, {}, BakeMode::white);
        node.flash({white}, {2}, begin, spirit ? "spiritFlash" : "flash");
        return;
    }
    const std::string key = spirit ? "spiritHit" : "once";
    node.once("hit", begin, false, std::nullopt, key);
    batchHitFlashes[&node].push_back({begin, key, "hit"});
}

void BattleScene::hitCue(SpriteNode& node, double begin, double hit) {
    const std::string key = hit < begin ? "spiritHit" : "once";
    node.once("cue", begin, false, std::nullopt, key);
    auto& played = batchHitFlashes[&node];
    std::erase_if(played, [&](const HitFlash& f) { return f.key == key && f.begin == begin; });
    played.push_back({begin, key, "cue"});
}

void BattleScene::flinch(double begin) {
    const BakedFrameRef hurt = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::hurt);
    const BakedFrameRef fade = library.frame(hero->sprite(), "idle", 0, hero->remap(), BakeMode::hurtFade);
    hero->flash({hurt, fade}, {1, 1}, begin, "flash");
    if (reduceMotion) {
        return;
    }
    KeyframeAnimation lean = inner("position.x", std::vector<double>(3, -scale_), ones(3), true);
    lean.beginTime = begin;
    hero->root()->addAnimation(lean, "lean");
}

void BattleScene::whiteFlash(double begin) {
    const LayerRef flash = Layer::make();
    flash->setFrame(layer_->bounds());
    flash->setBackgroundColor(fill(stage::white));
    transient(flash, group({inner("opacity", std::vector<double>{0.55, 0.3, 0.12}, ones(3), false)}, 3, begin), layer_);
}

double BattleScene::digitWidth() {
    static const double width = NumberFont::layout("0", NumberFont::Size::large).width;
    return width;
}

BattleScene::NumberBox BattleScene::healthBarBox() const {
    const double row = std::min(layout_.artSize().height - 4, hero->box().maxY + 1);
    return {10, 22, row, row + 1, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
}

BattleScene::FloatPath BattleScene::floatPath(double bottom, double height, int rise, int steps) const {
    const int n = std::max(steps, 1);
    const double headroom = layout_.artSize().height - 3 - (bottom + height);
    FloatPath path{bottom, {}};
    if (headroom < 2) {
        path.bottom = std::max(0.0, layout_.artSize().height - 4 - height);
        for (int i = 0; i < n; ++i) {
            path.offsets.push_back(-std::min(i / 2, 3));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            path.offsets.push_back(std::min({static_cast<double>(i), static_cast<double>(rise), headroom}));
        }
    }
    return path;
}

std::pair<double, double> BattleScene::clearSpot(double left, double width, double height, const FloatPath& path,
                                                 double begin, bool overHero) const {
    const auto [low, high] = std::minmax_element(path.offsets.begin(), path.offsets.end());
    const double bottom = path.bottom + *low;
    const double top = path.bottom + height + *high;
    const double seconds = static_cast<double>(path.offsets.size()) / 12;
    const double gap = digitWidth();
    std::vector<NumberBox> others = shownNumbers;
    if (overHero && healthBarKept) {
        others.push_back(healthBarBox());
    }
    const auto clashes = [&](const NumberBox& b, double x, double t) {
        return b.from < t + seconds && t < b.until && x < b.right + gap && b.left < x + width + gap &&
               bottom < b.top + 1 && b.bottom < top + 1;
    };
    // A number moves aside at most half its width and a digit; further off it
    // would stand over another sprite, so beyond that it waits instead.
    const double reach = width / 2 + gap;
    double t = begin;
    for (std::size_t round = 0; round <= others.size(); ++round) {
        std::vector<double> candidates{left};
        for (const NumberBox& b : others) {
            if (b.from < t + seconds && t < b.until) {
                candidates.push_back(b.right + gap);
                candidates.push_back(b.left - gap - width);
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](double a, double b) { return std::abs(a - left) < std::abs(b - left); });
        for (const double x : candidates) {
            if (std::abs(x - left) > reach || x < 0 || x + width > layout_.visibleWidth()) {
                continue;
            }
            if (std::none_of(others.begin(), others.end(), [&](const NumberBox& b) { return clashes(b, x, t); })) {
                return {x, t};
            }
        }
        // Nowhere near is free: wait until the next number in the way has gone.
        double next = std::numeric_limits<double>::infinity();
        for (const NumberBox& b : others) {
            if (b.from < t + seconds && t < b.until && std::isfinite(b.until)) {
                next = std::min(next, b.until);
            }
        }
        if (!std::isfinite(next)) {
            break;
        }
        t = next;
    }
    return {left, t};
}

void BattleScene::number(std::int64_t value, NumberStyle style, SpriteNode& over, double begin, bool stagger) {
    using K = NumberStyle::Kind;
    const StyleLook styled = look(value, style);
    const K kind = style.kind();
    if (kind == K::ice || kind == K::zap || kind == K::ink) {
        if (batchHeroDies) {
            return;
        }
        const raster::ImageRef word =
            NumberFont::image(styled.text, NumberFont::Size::small, styled.color, numberOutline());
        if (!word) {
            return;
        }
        const double w = word->width();
        const FloatPath path = floatPath(heroNumberBottom(), word->height(), 6, 12);
        const auto [x, t] =
            clearSpot(std::floor(26 - w / 2), w, word->height(), path, std::max(heroTextUntil, begin), true);
        if (const auto box = floatImage(word, x + w / 2, heroNumberBottom(), 6, 12, t)) {
            shownNumbers.push_back(*box);
        }
        if (kind == K::ice) {
            heroTextUntil = t + 1;
        } else if (kind == K::zap) {
            heroTextUntil = std::max(heroTextUntil, t + 8.0 / 12);
        } else {
            heroTextUntil = t;
        }
        return;
    }

    const NodeID id = &over;
    const bool overHero = id == hero.get();
    const std::int64_t i = batchNumbers[id]++;
    double t = begin;
    if (stagger) {
        const auto previous = batchNumberBegins.find(id);
        if (kind == K::heal && previous != batchNumberBegins.end()) {
            t = std::max(begin, previous->second + 0.5);
        } else {
            t = begin + static_cast<double>(i) * 0.5;
        }
    }
    if (overHero) {
        t = std::max(t, heroTextUntil);
    }
    batchNumberBegins[id] = t;

    const RGBA color = overHero && kind != K::spore && kind != K::zapDamage ? heroNumberColor() : styled.color;
    const raster::ImageRef image = NumberFont::image(styled.text, NumberFont::Size::large, color, numberOutline());
    if (!image) {
        return;
    }
    const double c = overHero ? 26 : over.root()->position().x / scale_ + (id == boss.get() ? 18 : 12);
    const double w = image->width();
    const double h = image->height();
    double bottom = overHero ? heroNumberBottom() : std::max(over.box().maxY + 1, static_cast<double>(numberBand));
    // A boss as tall as the stage leaves no row to rise in above it, and a
    // number sinking over it covers its face: its numbers stand in the band
    // beside it instead, the first behind it a digit's width off its art (its
    // hit frames reach a little past its idle one), the next in front of it
    // two digits off (clear of its lunges), then on outward by turns, and
    // again from the boss where the stage ends. A number too wide for either
    // side stands over it, on the stage.
    const bool besideBoss = id == boss.get() && layout_.artSize().height - 3 - (bottom + h) < 2;
    const auto span = batchSpans.find(id);
    const bool first = i == 0 || span == batchSpans.end();
    double x = 0;
    if (besideBoss) {
        bottom = numberBand;
        const double at = over.root()->position().x / scale_;
        const double behind = std::ceil(at + over.box().maxX) + digitWidth();
        const double front = std::floor(at + over.box().minX) - 2 * digitWidth() - w;
        const auto fits = [&](double left) { return left >= 0 && left + w <= layout_.visibleWidth(); };
        const bool back = i % 2 == 0;
        x = back ? (first ? behind : std::max(behind, span->second.hi + digitWidth()))
                 : std::min(front, span->second.lo - digitWidth() - w);
        if (!fits(x)) {
            x = fits(back ? behind : front)   ? (back ? behind : front)
                : fits(back ? front : behind) ? (back ? front : behind)
                                              : std::clamp(std::floor(c - w / 2), 0.0, layout_.visibleWidth() - w);
        }
    } else if (first) {
        // Numbers of one batch over one sprite alternate right and left of
        // the group shown so far, a digit's width apart.
        x = std::floor(c - w / 2);
    } else if (i % 2 == 1) {
        x = span->second.hi + digitWidth();
    } else {
        x = span->second.lo - digitWidth() - w;
    }
    const auto [left, start] = clearSpot(x, w, h, floatPath(bottom, h, 6, 12), t, overHero);
    x = left;
    t = start;
    batchNumberBegins[id] = t;
    if (span == batchSpans.end()) {
        batchSpans[id] = {x, x + w};
    } else {
        span->second = {std::min(span->second.lo, x), std::max(span->second.hi, x + w)};
    }
    if (const auto box = floatImage(image, x + w / 2, bottom, 6, 12, t)) {
        shownNumbers.push_back(*box);
    }
}

double BattleScene::heroNumberBottom() const {
    const double bottom = std::max(hero->box().maxY + 1, static_cast<double>(numberBand));
    // One clear row above the health bar's.
    return healthBarKept ? std::max(bottom, healthBarBox().top + 1) : bottom;
}

std::optional<BattleScene::NumberBox> BattleScene::floatImage(const raster::ImageRef& image, double centerX,
                                                              double bottom, int rise, int steps, double begin) {
    if (!image) {
        return std::nullopt;
    }
    const double h = image->height();
    const double w = image->width();
    const FloatPath path = floatPath(bottom, h, rise, steps);
    const int n = static_cast<int>(path.offsets.size());
    std::vector<double> offsets;
    for (const double o : path.offsets) {
        offsets.push_back(o * scale_);
    }
    const double left = std::floor(centerX - w / 2);
    const LayerRef layer = artLayer(image, left, path.bottom, w, h);
    KeyframeAnimation fade = n > 2 ? inner("opacity", std::vector<double>{1, 0.5}, {n - 2, 2}, false)
                                   : inner("opacity", std::vector<double>{0.5}, {n}, false);
    transient(layer, group({inner("position.y", offsets, ones(static_cast<std::size_t>(n)), true), fade}, n, begin),
              effects);
    const auto [low, high] = std::minmax_element(path.offsets.begin(), path.offsets.end());
    return NumberBox{left, left + w, path.bottom + *low, path.bottom + h + *high, begin, begin + n / 12.0};
}

void BattleScene::mark(const raster::ImageRef& image, const SpriteNode& over, int steps, double begin) {
    if (!image) {
        return;
    }
    const int n = std::max(steps, 1);
    const double w = image->width();
    const double h = image->height();
    const SpriteNode::Box& box = over.box();
    const double left = std::floor(over.root()->position().x / scale_ + (box.minX + box.maxX) / 2 - w / 2);
    const double bottom = std::min(layout_.artSize().height - 3 - h, box.maxY + 1);
    const LayerRef layer = artLayer(image, left, bottom, w, h);
    KeyframeAnimation fade = n > 2 ? inner("opacity", std::vector<double>{1, 0.5}, {n - 2, 2}, false)
                                   : inner("opacity", std::vector<double>{0.5}, {n}, false);
    transient(layer, group({fade}, n, begin), effects);
}

void BattleScene::coin(double x, double begin) {
    raster::ImageRef& image = icons["coin"];
    if (!image) {
        image = EffectArt::buffer(EffectArt::coin(), 1).image();
    }
    if (!image) {
        icons.erase("coin");
        return;
    }
    const LayerRef layer = Layer::make();
    layer->setContents(image);
    stage::nearest(layer);
    layer->setAnchorPoint({0, 0});
    layer->setBounds({0, 0, 4 * scale_, 4 * scale_});
    layer->setPosition({layout_.bounds().minX() + std::round(x) * scale_, layout_.ground()});
    std::vector<double> heights;
    for (int i = 0; i < 14; ++i) {
        const double arc = std::round(std::sin(std::min(i / 8.0, 1.0) * std::numbers::pi) * 6);
        heights.push_back(std::max(0.0, arc + 6 - 2 * (std::max(i, 8) - 8)) * scale_);
    }
    transient(layer, group({inner("position.y", heights, ones(14), true)}, 14, begin), effects);
}

void BattleScene::streak(int muzzle, double begin) {
    const int right = heroRight();
    behindSpirits({ShotArt::pixels(right, muzzle, 0), ShotArt::pixels(right, muzzle, 1)}, begin, behindSpiritsZ);
}

void BattleScene::behindSpirits(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin, double z) {
    const auto sheet = PixelSheet::make(frames);
    if (!sheet) {
        return;
    }
    const LayerRef layer = artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    layer->setZPosition(z);
    const auto n = static_cast<std::int64_t>(sheet->images.size());
    transient(layer, group({inner("contents", sheet->images, ones(sheet->images.size()), false)}, n, begin), actors);
}

void BattleScene::overMonsters(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin) {
    const auto sheet = PixelSheet::make(frames);
    if (!sheet) {
        return;
    }
    const LayerRef layer = artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    const auto n = static_cast<std::int64_t>(sheet->images.size());
    transient(layer, group({inner("contents", sheet->images, ones(sheet->images.size()), false)}, n, begin), effects);
}

}  // namespace kestrovan
