#include "scene/HitEffects.h"

#include "hibit/EffectArt.h"
#include "hibit/FrameTiming.h"
#include "hibit/NumberFont.h"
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
#include <optional>
#include <tuple>
#include <variant>

namespace kestrovan {

using layers::AnimationGroup;
using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using layers::Point;

namespace {

// How long a number or word shows.
constexpr double numberSeconds = 1;
// How many columns the heal's plus may step aside from its place.
constexpr double plusAside = 3;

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

void HitEffects::burst(Point at, RGBA color, double spread, double begin) {
    ++burstCount_;
    const double phase = static_cast<double>(burstCount_ % 6) * 0.35;
    for (int e = 0; e < 6; ++e) {
        const LayerRef particle = Layer::make();
        particle->setBackgroundColor(fill(e == 0 || e == 3 ? stage::white : color));
        particle->setFrame({at.x, at.y, c_.scale, c_.scale});
        const double direction = phase + e * std::numbers::pi / 3;
        const double reach = spread * (e % 2 == 1 ? 7 : 5);
        std::vector<Point> path;
        for (int k = 1; k <= 6; ++k) {
            const double f = k / 6.0;
            path.push_back({std::round(std::cos(direction) * reach * f) * c_.scale,
                            std::round(std::sin(direction) * reach * f + 2 * f - 6 * f * f) * c_.scale});
        }
        std::vector<double> fade;
        for (int k = 6; k >= 1; --k) {
            fade.push_back(k / 6.0);
        }
        c_.transient(particle,
                     group({inner("position", path, ones(6), true), inner("opacity", fade, ones(6), false)}, 6, begin),
                     c_.effects);
    }
}

void HitEffects::hitFlash(SpriteNode& node, double begin, bool spirit) {
    if (&node == c_.boss.get() && !c_.bossOwnFrames.contains(node.sprite())) {
        const BakedFrameRef white = c_.library.frame(node.sprite(), node.loopName(), 0, {}, BakeMode::white);
        node.flash({white}, {2}, begin, spirit ? "spiritFlash" : "flash");
        return;
    }
    const std::string key = spirit ? "spiritHit" : "once";
    node.once("hit", begin, false, std::nullopt, key);
    c_.batchHitFlashes[&node].push_back({begin, key, "hit"});
}

void HitEffects::hitCue(SpriteNode& node, double begin, double hit) {
    const std::string key = hit < begin ? "spiritHit" : "once";
    node.once("cue", begin, false, std::nullopt, key);
    auto& played = c_.batchHitFlashes[&node];
    std::erase_if(played, [&](const HitFlash& f) { return f.key == key && f.begin == begin; });
    played.push_back({begin, key, "cue"});
}

void HitEffects::flinch(double begin) {
    const BakedFrameRef hurt = c_.library.frame(c_.hero->sprite(), "idle", 0, c_.hero->remap(), BakeMode::hurt);
    const BakedFrameRef fade = c_.library.frame(c_.hero->sprite(), "idle", 0, c_.hero->remap(), BakeMode::hurtFade);
    c_.hero->flash({hurt, fade}, {1, 1}, begin, "flash");
    if (c_.reduceMotion) {
        return;
    }
    KeyframeAnimation lean = inner("position.x", std::vector<double>(3, -c_.scale), ones(3), true);
    lean.beginTime = begin;
    c_.hero->root()->addAnimation(lean, "lean");
}

void HitEffects::whiteFlash(double begin) {
    const LayerRef flash = Layer::make();
    flash->setFrame(c_.layer->bounds());
    flash->setBackgroundColor(fill(stage::white));
    c_.transient(flash, group({inner("opacity", std::vector<double>{0.55, 0.3, 0.12}, ones(3), false)}, 3, begin),
                 c_.layer);
}

double HitEffects::digitWidth() {
    static const double width = NumberFont::layout("0", NumberFont::Size::large).width;
    return width;
}

HitEffects::NumberBox HitEffects::healthBarBox() const {
    const double row = std::min(c_.layout.artSize().height - 4, c_.hero->box().maxY + 1);
    return {
        10,      22, row, row + 1, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        nullptr, {}};
}

HitEffects::FloatPath HitEffects::floatPath(double bottom, double height, int rise, int steps) const {
    const int n = std::max(steps, 1);
    const double room = headroom(bottom, height);
    FloatPath path{bottom, {}};
    // An image that is not to rise stands where it is put.
    if (room < 2 && rise > 0) {
        path.bottom = std::max(0.0, c_.layout.artSize().height - 4 - height);
        for (int i = 0; i < n; ++i) {
            path.offsets.push_back(-std::min(i / 2, 3));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            path.offsets.push_back(std::min({static_cast<double>(i), static_cast<double>(rise), std::max(room, 0.0)}));
        }
    }
    return path;
}

std::optional<std::pair<double, double>> HitEffects::clearSpot(double left, double width, double height,
                                                               const FloatPath& path, double begin, NodeID owner,
                                                               bool along, std::optional<double> anchor) const {
    const auto [low, high] = std::minmax_element(path.offsets.begin(), path.offsets.end());
    const double bottom = path.bottom + *low;
    const double top = path.bottom + height + *high;
    const double seconds = static_cast<double>(path.offsets.size()) / 12;
    const double gap = digitWidth();
    const bool overHero = owner == c_.hero.get();
    std::vector<NumberBox> others = shownNumbers_;
    // The blow the hero falls to shows; the others' numbers born with it or
    // later go with the fall (below) and do not keep it out.
    if (overHero && c_.batchHeroDies) {
        std::erase_if(others, [&](const NumberBox& b) { return b.owner != owner && b.from >= begin; });
    }
    if (overHero && c_.healthBarKept) {
        others.push_back(healthBarBox());
    }
    const std::vector<NumberBox> actors = c_.actorsBut ? c_.actorsBut(owner) : std::vector<NumberBox>{};
    const auto clashes = [&](const NumberBox& b, double x, double t) {
        return b.showsDuring(t, seconds) && b.nearColumns(x, width, gap) && bottom < b.top + 1 && b.bottom < top + 1;
    };
    // Another actor's sprite is kept a clear column and row away.
    const auto covers = [&](const NumberBox& b, double x) {
        return x < b.right + 1 && b.left < x + width + 1 && bottom < b.top + 1 && b.bottom < top + 1;
    };
    // A column clear of either edge, which the stage's shake would cut.
    const auto onStage = [&](double x) { return x >= 1 && x + width <= c_.layout.visibleWidth() - 1; };
    const auto offActors = [&](double x) {
        return onStage(x) &&
               std::none_of(actors.begin(), actors.end(), [&](const NumberBox& b) { return covers(b, x); });
    };
    const auto apart = [&](double x, double t) {
        return onStage(x) &&
               std::none_of(others.begin(), others.end(), [&](const NumberBox& b) { return clashes(b, x, t); });
    };
    const auto free = [&](double x, double t) { return offActors(x) && apart(x, t); };
    // A number moves aside at most half its width and a digit; further off
    // it would read as another actor's, so beyond that it waits instead. Only
    // where the other actors leave it no room that near does it stand
    // further along its own actor's columns.
    const double reach = anchor ? *anchor : width / 2 + gap;
    const SpriteNode* own = owner;
    const double ownLeft = own ? own->root()->position().x / c_.scale + own->box().minX : left;
    const double ownRight = own ? own->root()->position().x / c_.scale + own->box().maxX : left + width;
    const auto candidates = [&](double t) {
        std::vector<double> xs{left, std::floor(ownLeft), std::ceil(ownRight) - width, 1.0,
                               c_.layout.visibleWidth() - 1 - width};
        for (double d = 1; anchor && d <= *anchor; ++d) {
            xs.push_back(left + d);
            xs.push_back(left - d);
        }
        for (const NumberBox& b : others) {
            if (b.showsDuring(t, seconds)) {
                xs.push_back(b.right + gap);
                xs.push_back(b.left - gap - width);
            }
        }
        for (const NumberBox& b : actors) {
            xs.push_back(std::ceil(b.right) + 1);
            xs.push_back(std::floor(b.left) - 1 - width);
        }
        std::stable_sort(xs.begin(), xs.end(),
                         [&](double a, double b) { return std::abs(a - left) < std::abs(b - left); });
        return xs;
    };
    const auto nearby = [&](double x) { return std::abs(x - left) <= reach; };
    const auto alongOwn = [&](double x) { return along && !anchor && x < ownRight && ownLeft < x + width; };
    double t = begin;
    std::vector<double> waits;
    for (std::size_t round = 0; round <= others.size(); ++round) {
        waits.push_back(t);
        const std::vector<double> xs = candidates(t);
        for (const double x : xs) {
            if (nearby(x) && free(x, t)) {
                return std::pair{x, t};
            }
        }
        if (std::none_of(xs.begin(), xs.end(), [&](double x) { return nearby(x) && offActors(x); })) {
            for (const double x : xs) {
                if (alongOwn(x) && free(x, t)) {
                    return std::pair{x, t};
                }
            }
        }
        // Nowhere near is free: wait until the next number in the way has gone.
        double next = std::numeric_limits<double>::infinity();
        for (const NumberBox& b : others) {
            if (b.showsDuring(t, seconds) && std::isfinite(b.until)) {
                next = std::min(next, b.until);
            }
        }
        if (!std::isfinite(next) || next - begin > numberSeconds) {
            break;
        }
        t = next;
    }
    if (anchor) {
        return std::nullopt;
    }
    // Nothing near its actor is free even then: the nearest place that covers
    // no one. A number too long for any such place (one of many digits over
    // a crowded stage) stands near its actor over others rather than over
    // the other numbers, as soon as it can; where even that is not to be
    // had, it is not shown, rather than run into the others or off the stage.
    for (const double x : candidates(t)) {
        if (free(x, t)) {
            return std::pair{x, t};
        }
    }
    for (const double wait : waits) {
        for (const double x : candidates(wait)) {
            if (nearby(x) && apart(x, wait)) {
                return std::pair{x, wait};
            }
        }
    }
    return std::nullopt;
}

void HitEffects::number(std::int64_t value, NumberStyle style, SpriteNode& over, double begin, bool stagger) {
    using K = NumberStyle::Kind;
    const StyleLook styled = look(value, style);
    const K kind = style.kind();
    if (kind == K::ice || kind == K::zap || kind == K::ink) {
        if (c_.batchHeroDies) {
            return;
        }
        const raster::ImageRef word =
            NumberFont::image(styled.text, NumberFont::Size::small, styled.color, c_.numberOutline);
        if (!word) {
            return;
        }
        const auto [wordBottom, wordRise] = heroNumberSpot(word->height());
        const double t = floatOverHero(word, 26, wordBottom, wordRise, 12, std::max(c_.heroTextUntil, begin));
        if (kind == K::ice) {
            c_.heroTextUntil = t + 1;
        } else if (kind == K::zap) {
            c_.heroTextUntil = std::max(c_.heroTextUntil, t + 8.0 / 12);
        } else {
            c_.heroTextUntil = t;
        }
        return;
    }

    const NodeID id = &over;
    const bool overHero = id == c_.hero.get();
    const std::int64_t i = batchNumbers_[id]++;
    double t = begin;
    if (stagger) {
        const auto previous = batchNumberBegins_.find(id);
        if (kind == K::heal && previous != batchNumberBegins_.end()) {
            t = std::max(begin, previous->second + 0.5);
        } else {
            t = begin + static_cast<double>(i) * 0.5;
        }
    }
    if (overHero) {
        t = std::max(t, c_.heroTextUntil);
    }
    batchNumberBegins_[id] = t;

    const RGBA color = overHero && kind != K::spore && kind != K::zapDamage ? c_.heroNumberColor : styled.color;
    const raster::ImageRef image = NumberFont::image(styled.text, NumberFont::Size::large, color, c_.numberOutline);
    if (!image) {
        return;
    }
    const double c = overHero ? 26 : over.root()->position().x / c_.scale + (id == c_.boss.get() ? 18 : 12);
    const double w = image->width();
    const double h = image->height();
    double bottom = std::max(over.box().maxY + 1, static_cast<double>(c_.numberBand));
    int rise = 6;
    if (overHero) {
        std::tie(bottom, rise) = heroNumberSpot(h);
    }
    // The hero's numbers in the batch it dies in fade as it flickers out,
    // before its tomb rises.
    const int steps = overHero && c_.batchHeroDies ? 6 : 12;
    // A boss as tall as the stage leaves no row to rise in above it, and a
    // number sinking over it covers its face: its numbers stand in the band
    // beside it instead, the first behind it a digit's width off its art (its
    // hit frames reach a little past its idle one), the next in front of it
    // two digits off (clear of its lunges), then on outward by turns, and
    // again from the boss where the stage ends. A number too wide for either
    // side stands over it, on the stage.
    const bool besideBoss = id == c_.boss.get() && headroom(bottom, h) < 2;
    const auto span = batchSpans_.find(id);
    const bool first = i == 0 || span == batchSpans_.end();
    double x = 0;
    if (besideBoss) {
        bottom = c_.numberBand;
        const double at = over.root()->position().x / c_.scale;
        const double behind = std::ceil(at + over.box().maxX) + digitWidth();
        const double front = std::floor(at + over.box().minX) - 2 * digitWidth() - w;
        const auto fits = [&](double left) { return left >= 0 && left + w <= c_.layout.visibleWidth(); };
        const bool back = i % 2 == 0;
        x = back ? (first ? behind : std::max(behind, span->second.hi + digitWidth()))
                 : std::min(front, span->second.lo - digitWidth() - w);
        if (!fits(x)) {
            x = fits(back ? behind : front)   ? (back ? behind : front)
                : fits(back ? front : behind) ? (back ? front : behind)
                                              : std::clamp(std::floor(c - w / 2), 0.0, c_.layout.visibleWidth() - w);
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
    ++numberPlacings_.asked;
    auto spot = clearSpot(x, w, h, floatPath(bottom, h, rise, steps), t, id, !besideBoss);
    // The heal's plus keeps its place by the hero: a number over the hero it
    // holds back stands one clear row over it or under it instead, when it
    // shows sooner there.
    if (overHero && (!spot || spot->second > t)) {
        for (const auto& [rowBottom, rowRise] : rowsByPlus(x, w, h, steps, t)) {
            const auto moved = clearSpot(x, w, h, floatPath(rowBottom, h, rowRise, steps), t, id, true);
            if (moved && (!spot || moved->second < spot->second)) {
                spot = moved;
                bottom = rowBottom;
                rise = rowRise;
            }
        }
    }
    if (!spot) {
        ++numberPlacings_.unplaced;
        return;
    }
    std::tie(x, t) = *spot;
    batchNumberBegins_[id] = t;
    // A number over the hero that would wait past its fall is not shown.
    // (No number waits longer than a number shows: it would tell of a blow
    // long past, and the numbers of the coming seconds would pile up behind
    // it; where it finds no free place by then, it is not shown.)
    if (overHero && c_.batchHeroDies && t > begin) {
        return;
    }
    if (span == batchSpans_.end()) {
        batchSpans_[id] = {x, x + w};
    } else {
        span->second = {std::min(span->second.lo, x), std::max(span->second.hi, x + w)};
    }
    floatImage(image, x + w / 2, bottom, rise, steps, t, id);
}

std::vector<std::pair<double, int>> HitEffects::rowsByPlus(double left, double width, double height, int steps,
                                                           double begin) const {
    const double gap = digitWidth();
    std::optional<std::pair<double, double>> rows;
    for (const NumberBox& b : shownNumbers_) {
        if (b.plus && b.showsDuring(begin, steps / 12.0) && b.nearColumns(left, width, gap)) {
            rows = rows ? std::pair{std::min(rows->first, b.bottom), std::max(rows->second, b.top)}
                        : std::pair{b.bottom, b.top};
        }
    }
    std::vector<std::pair<double, int>> found;
    if (!rows) {
        return found;
    }
    // Over it, rising where the canvas leaves room; under it, still.
    if (const auto over = risingRow(rows->second + 1, height)) {
        found.push_back(*over);
    }
    const double under = rows->first - 1 - height;
    if (under >= 0) {
        found.emplace_back(under, 0);
    }
    return found;
}

std::pair<double, int> HitEffects::heroNumberSpot(double height) const {
    const double bottom = std::max(c_.hero->box().maxY + 1, static_cast<double>(c_.numberBand));
    if (!c_.healthBarKept) {
        return {bottom, 6};
    }
    // One clear row above the health bar's; where the stage has no room
    // there, one clear row below it, over the hero itself, standing still.
    const NumberBox bar = healthBarBox();
    if (const auto above = risingRow(std::max(bottom, bar.top + 1), height)) {
        return *above;
    }
    return {std::max(bar.bottom - 1 - height, 0.0), 0};
}

double HitEffects::headroom(double bottom, double height) const {
    return c_.layout.artSize().height - 3 - (bottom + height);
}

std::optional<std::pair<double, int>> HitEffects::risingRow(double bottom, double height) const {
    const double room = headroom(bottom, height);
    if (room < 0) {
        return std::nullopt;
    }
    return std::pair{bottom, room >= 2 ? 6 : 0};
}

void HitEffects::floatImage(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                            double begin, NodeID owner) {
    if (!image) {
        return;
    }
    // Nothing is born after the hero's fall, nor over an actor once it
    // leaves; what is shown before goes with them.
    double until = std::numeric_limits<double>::infinity();
    if (fall_) {
        if (fallsWith(begin, owner)) {
            return;
        }
        until = fall_->end;
    }
    if (const auto leaving = leaving_.find(owner); owner && leaving != leaving_.end()) {
        until = std::min(until, leaving->second);
    }
    if (begin >= until) {
        return;
    }
    const double h = image->height();
    const double w = image->width();
    FloatPath path = floatPath(bottom, h, rise, steps);
    const auto room = std::ceil((until - begin) * 12 - 1e-6);
    if (room < static_cast<double>(path.offsets.size())) {
        path.offsets.resize(static_cast<std::size_t>(room));
    }
    const int n = static_cast<int>(path.offsets.size());
    std::vector<double> offsets;
    for (const double o : path.offsets) {
        offsets.push_back(o * c_.scale);
    }
    const double left = std::floor(centerX - w / 2);
    const LayerRef layer = c_.artLayer(image, left, path.bottom, w, h);
    KeyframeAnimation fade = n > 2 ? inner("opacity", std::vector<double>{1, 0.5}, {n - 2, 2}, false)
                                   : inner("opacity", std::vector<double>{0.5}, {n}, false);
    c_.transient(layer, group({inner("position.y", offsets, ones(static_cast<std::size_t>(n)), true), fade}, n, begin),
                 c_.effects);
    const auto [low, high] = std::minmax_element(path.offsets.begin(), path.offsets.end());
    shownNumbers_.push_back(
        {left, left + w, path.bottom + *low, path.bottom + h + *high, begin, begin + n / 12.0, owner, layer});
}

double HitEffects::floatOverHero(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                                 double begin) {
    if (!image) {
        return begin;
    }
    const double w = image->width();
    const double h = image->height();
    const auto spot =
        clearSpot(std::floor(centerX - w / 2), w, h, floatPath(bottom, h, rise, steps), begin, c_.hero.get(), true);
    if (!spot) {
        return begin;
    }
    const auto [x, t] = *spot;
    floatImage(image, x + w / 2, bottom, rise, steps, t, c_.hero.get());
    return t;
}

void HitEffects::heroPlus(const raster::ImageRef& image, double centerX, double bottom, int rise, int steps,
                          double begin) {
    if (!image) {
        return;
    }
    ++plusPlacings_.asked;
    const double w = image->width();
    const double h = image->height();
    // It keeps to its own place by the hero: a few columns aside at most,
    // or later. The batch's numbers come after it and make way.
    const auto spot = clearSpot(std::floor(centerX - w / 2), w, h, floatPath(bottom, h, rise, steps), begin,
                                c_.hero.get(), false, plusAside);
    if (!spot) {
        ++plusPlacings_.unplaced;
        return;
    }
    const auto [x, t] = *spot;
    const std::size_t before = shownNumbers_.size();
    floatImage(image, x + w / 2, bottom, rise, steps, t, c_.hero.get());
    if (shownNumbers_.size() > before) {
        shownNumbers_.back().plus = true;
    }
}

void HitEffects::mark(const raster::ImageRef& image, const SpriteNode& over, int steps, double begin) {
    if (!image) {
        return;
    }
    const int n = std::max(steps, 1);
    const double w = image->width();
    const double h = image->height();
    const SpriteNode::Box& box = over.box();
    const double left = std::floor(over.root()->position().x / c_.scale + (box.minX + box.maxX) / 2 - w / 2);
    const double bottom = std::min(c_.layout.artSize().height - 3 - h, box.maxY + 1);
    const LayerRef layer = c_.artLayer(image, left, bottom, w, h);
    KeyframeAnimation fade = n > 2 ? inner("opacity", std::vector<double>{1, 0.5}, {n - 2, 2}, false)
                                   : inner("opacity", std::vector<double>{0.5}, {n}, false);
    c_.transient(layer, group({fade}, n, begin), c_.effects);
}

void HitEffects::resetBatch() {
    batchNumbers_.clear();
    batchSpans_.clear();
    batchNumberBegins_.clear();
    fall_.reset();
    leaving_.clear();
}

void HitEffects::putOut(NumberBox& box, double from) {
    const LayerRef layer = box.layer.lock();
    if (!layer || box.until <= from) {
        return;
    }
    from = std::max(from, box.from);
    // It leaves the tree as it leaves sight. Kept in the tree out of sight
    // until its rise would have ended, it would be taken out then, an edit
    // that draws the picture again with nothing new in it.
    const LayerRef parent = layer->superlayer();
    const layers::Animation* shown = layer->animation("oneShot");
    const auto* rise = shown != nullptr ? std::get_if<AnimationGroup>(shown) : nullptr;
    if (parent && rise != nullptr && box.from < from) {
        // Shown at `from`: a copy in its place plays the rise up to `from`
        // and leaves when that ends.
        AnimationGroup cut = *rise;
        cut.duration = from - cut.beginTime;
        const LayerRef copy = Layer::make();
        copy->setContents(layer->contents());
        stage::nearest(copy);
        copy->setFrame(layer->frame());
        c_.transient(copy, std::move(cut), parent);
        parent->insertSublayerAbove(copy, layer);
        box.layer = copy;
    }
    // The layer's own completion then finds nothing left to take out.
    layer->removeAllAnimations();
    layer->removeFromSuperlayer();
    box.until = from;
}

void HitEffects::endFrom(double fall, double at) {
    fall_ = Fall{fall, at};
    for (NumberBox& box : shownNumbers_) {
        putOut(box, fallsWith(box.from, box.owner) ? box.from : at);
    }
}

bool HitEffects::fallsWith(double begin, NodeID owner) const {
    return fall_ && (begin > fall_->at || (begin >= fall_->at && owner != c_.hero.get()));
}

void HitEffects::leave(NodeID owner, double from) {
    leaving_[owner] = from;
    for (NumberBox& box : shownNumbers_) {
        if (box.owner == owner) {
            putOut(box, from);
        }
    }
}

void HitEffects::coin(double x, double begin) {
    const raster::ImageRef image = c_.icon("coin", [] { return EffectArt::buffer(EffectArt::coin(), 1); });
    if (!image) {
        return;
    }
    const LayerRef layer = Layer::make();
    layer->setContents(image);
    stage::nearest(layer);
    layer->setAnchorPoint({0, 0});
    layer->setBounds({0, 0, 4 * c_.scale, 4 * c_.scale});
    layer->setPosition({c_.layout.bounds().minX() + std::round(x) * c_.scale, c_.layout.ground()});
    std::vector<double> heights;
    for (int i = 0; i < 14; ++i) {
        const double arc = std::round(std::sin(std::min(i / 8.0, 1.0) * std::numbers::pi) * 6);
        heights.push_back(std::max(0.0, arc + 6 - 2 * (std::max(i, 8) - 8)) * c_.scale);
    }
    c_.transient(layer, group({inner("position.y", heights, ones(14), true)}, 14, begin), c_.effects);
}

void HitEffects::streak(int muzzle, double begin) {
    const int right = c_.heroRight();
    behindSpirits({ShotArt::pixels(right, muzzle, 0), ShotArt::pixels(right, muzzle, 1)}, begin, c_.behindSpiritsZ);
}

void HitEffects::behindSpirits(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin, double z) {
    const auto sheet = PixelSheet::make(frames);
    if (!sheet) {
        return;
    }
    const LayerRef layer = c_.artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    layer->setZPosition(z);
    const auto n = static_cast<std::int64_t>(sheet->images.size());
    c_.transient(layer, group({inner("contents", sheet->images, ones(sheet->images.size()), false)}, n, begin),
                 c_.actors);
}

void HitEffects::overMonsters(const std::vector<std::vector<IceArt::Pixel>>& frames, double begin) {
    const auto sheet = PixelSheet::make(frames);
    if (!sheet) {
        return;
    }
    const LayerRef layer = c_.artLayer(sheet->images.front(), sheet->left, sheet->bottom, sheet->width, sheet->height);
    const auto n = static_cast<std::int64_t>(sheet->images.size());
    c_.transient(layer, group({inner("contents", sheet->images, ones(sheet->images.size()), false)}, n, begin),
                 c_.effects);
}

}  // namespace kestrovan
