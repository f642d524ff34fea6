/*
 * Shows the hero's spirits, each as a sprite node with a pool of light on the ground, and flies
 * their shots. sync rebuilds everything at once, while change and setMode move from one state to
 * another through add, remove, leave and arrive. These read mode_ for pose, place and brightness,
 * so mode_ must be set before a node is added. attack plays the spirit's animation, turns the
 * targets into timed legs and a path, and passes the path to fly, which reuses one shot per
 * spirit. Durations are counted in steps of a twelfth of a second.
 */
#include "scene/SpiritLayer.h"

#include "backdrop/RuinsArt.h"
#include "hibit/FrameTiming.h"
#include "layers/Timeline.h"
#include "scene/EffectGroups.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::Layer;
using layers::LayerRef;
using layers::Point;

namespace {

// The first colour tints the pool under a spirit, the second the burst when it arrives.
struct Look {
    RGBA light;
    RGBA burst;
};

// By the spirit's index.
const Look& spiritLook(std::size_t index) {
    // The order must match drawn(), since callers pass the result of index().
    static const Look looks[] = {{stage::emberLight, stage::ember}, {stage::knotLight, stage::knot}};
    return looks[index];
}

std::string raw(SpiritID spirit) {
    return std::string(rawValue(spirit));
}

// Takes the frame rate from the timing; fly overrides it for its movements.
KeyframeAnimation steps(const std::string& keyPath, layers::KeyframeValues values, const FrameTiming& timing,
                        double begin) {
    KeyframeAnimation a = SpriteNode::keyframes(keyPath, std::move(values), timing, begin);
    a.preferredFrameRate = timing.frameRate;
    return a;
}

}  // namespace

// The order here is also the index into the looks, the fight spots and the rest places, so a new
// spirit needs an entry at the same place in each of them.
const std::array<SpiritID, 2>& SpiritLayer::drawn() {
    static constexpr std::array<SpiritID, 2> spirits{SpiritID::emberwisp, SpiritID::knotling};
    return spirits;
}

RGBA SpiritLayer::restRim() {
    return stage::fireLight;
}

const SpiritLayer::Style& SpiritLayer::style(SpiritID spirit) {
    static const Style ember{stage::ember, stage::emberLight, "ember", 4, 4, 3.5};
    static const Style knot{stage::knot, stage::knotLight, "knot", 5, 4, 2.5};
    // Any spirit other than the knotling gets the ember style.
    return spirit == SpiritID::knotling ? knot : ember;
}

SpiritLayer::SpiritLayer(Context context) : c_(std::move(context)) {}

// An unknown spirit yields 0, the same as the first one, so a caller that must tell them apart
// checks the list itself, as silhouette does.
std::size_t SpiritLayer::index(SpiritID spirit) {
    const auto& list = drawn();
    const auto found = std::find(list.begin(), list.end(), spirit);
    return found == list.end() ? 0 : static_cast<std::size_t>(found - list.begin());
}

// The result follows the order of drawn(), so duplicates collapse and spirits that are not drawn
// drop out.
std::vector<SpiritID> SpiritLayer::drawnOf(const std::vector<SpiritID>& spirits) {
    std::vector<SpiritID> out;
    for (const SpiritID spirit : drawn()) {
        if (std::find(spirits.begin(), spirits.end(), spirit) != spirits.end()) {
            out.push_back(spirit);
        }
    }
    return out;
}

Point SpiritLayer::spotPoint(SpiritID spirit) const {
    const std::size_t i = index(spirit);
    const StagePoint p = mode_ == Mode::rest ? c_.layout.spiritRests()[i] : c_.layout.spirits()[i];
    return {p.x, p.y};
}

// Takes the node and its light away at once, without a fade. The spirit's shot is left alone, and
// a spirit that is not shown is ignored.
void SpiritLayer::remove(SpiritID spirit) {
    if (const auto node = nodes_.find(spirit); node != nodes_.end()) {
        node->second->root()->removeFromSuperlayer();
        nodes_.erase(node);
    }
    if (const auto light = lights_.find(spirit); light != lights_.end()) {
        light->second->removeFromSuperlayer();
        lights_.erase(light);
    }
}

std::shared_ptr<SpriteNode> SpiritLayer::add(SpiritID spirit) {
    // Clears an earlier node and light first, so a spirit never has two of either in the maps.
    remove(spirit);
    const std::size_t i = index(spirit);
    const bool resting = mode_ == Mode::rest;
    const auto& spot = HiBitLayout::spiritSpots[i];
    auto node =
        c_.character(raw(spirit), {}, resting ? "rest" : "idle", resting ? 0.45f : 0.9f, true, resting ? 0 : spot[1]);
    if (resting) {
        node->setLoop("rest", SpriteNode::LoopRim{restRim(), {0.45f}, RimLight::Side::left});
    }
    node->root()->setPosition(spotPoint(spirit));
    // The emberwisp is layered in front of the knotling.
    node->root()->setZPosition(spirit == SpiritID::emberwisp ? 19 : 9.5);
    c_.actors->addSublayer(node->root());
    nodes_[spirit] = node;

    const HiBitLayout& layout = c_.ground;
    const double x = resting ? HiBitLayout::spiritRestXs[i] : spot[0];
    const LayerRef light = Layer::make();
    // The centre lies 7 to the right of the spirit's x, the same offset arrive uses for its burst.
    // If no pool comes back, the light stays an empty layer but is still registered, so remove and
    // leave work the same way.
    if (const auto pool = StaticArt::pool(x + 7, 0.5, 9, 2.5, spiritLook(i).light)) {
        light->setContents(pool->image);
        // Pool rows count downward from the ground, while a layer's origin is its lower edge. With
        // scale 2, top -1 and height 4, the frame starts 2 * 3 = 6 below the ground.
        light->setFrame({layout.bounds().minX() + layout.scale() * pool->x,
                         layout.ground() - layout.scale() * (pool->top + pool->height), layout.scale() * pool->width,
                         layout.scale() * pool->height});
    }
    stage::nearest(light);
    light->setOpacity(resting ? 0.08 : 0.14);
    c_.pools->addSublayer(light);
    lights_[spirit] = light;
    return node;
}

void SpiritLayer::sync(const std::vector<SpiritID>& spirits, Mode mode) {
    for (const SpiritID spirit : drawn()) {
        remove(spirit);
    }
    endShots();
    // Remembered even in hidden mode, so that setMode can bring the same spirits back later. No
    // loops are started here.
    spirits_ = drawnOf(spirits);
    mode_ = mode;
    if (mode_ != Mode::hidden) {
        for (const SpiritID spirit : spirits_) {
            add(spirit);
        }
    }
}

// Spirits in both lists appear in neither result. Going from the emberwisp to the knotling gives
// one summon and one fade.
SpiritLayer::Changes SpiritLayer::changes(const std::vector<SpiritID>& from, const std::vector<SpiritID>& to) {
    Changes out;
    auto has = [](const std::vector<SpiritID>& list, SpiritID s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (const SpiritID spirit : drawn()) {
        if (has(to, spirit) && !has(from, spirit)) {
            out.summon.push_back(spirit);
        }
        if (has(from, spirit) && !has(to, spirit)) {
            out.fade.push_back(spirit);
        }
    }
    return out;
}

void SpiritLayer::change(const std::vector<SpiritID>& spirits, bool animate, double begin) {
    // Compared before spirits_ is overwritten, as the old list is needed to find who leaves.
    const Changes moves = changes(spirits_, spirits);
    spirits_ = drawnOf(spirits);
    // While hidden only the list is updated; the nodes are made when the mode changes.
    if (mode_ == Mode::hidden) {
        return;
    }
    for (const SpiritID spirit : moves.fade) {
        leave(spirit, animate, begin, {0.75, 0.5, 0.25, 0});
    }
    std::vector<std::pair<SpiritID, std::shared_ptr<SpriteNode>>> arrivals;
    for (const SpiritID spirit : moves.summon) {
        arrivals.emplace_back(spirit, add(spirit));
    }
    if (animate) {
        // This starts loops in fight mode only, but arrivals get their effects at rest too.
        startLoops(begin);
        for (const auto& [spirit, node] : arrivals) {
            arrive(spirit, *node, begin);
        }
    }
}

void SpiritLayer::leave(SpiritID spirit, bool animate, double begin, const std::vector<double>& values) {
    const auto node = nodes_.find(spirit);
    if (node == nodes_.end()) {
        return;
    }
    if (!animate) {
        remove(spirit);
        return;
    }
    std::vector<LayerRef> going{node->second->root()};
    // Taken out of the maps before the fade, so the same spirit can be added again while its old
    // layers are still fading. The local list keeps those layers for the steps below.
    nodes_.erase(node);
    if (const auto light = lights_.find(spirit); light != lights_.end()) {
        going.push_back(light->second);
        lights_.erase(light);
    }
    // One step per value; an empty list still gives a timing of one step.
    const FrameTiming timing(static_cast<int>(std::max<std::size_t>(values.size(), 1)), 1);
    for (const LayerRef& layer : going) {
        const double own = layer->opacity();
        layer->setOpacity(0);
        std::vector<double> levels;
        for (const double v : values) {
            // Levels are fractions of the layer's own opacity, so a light at 0.14 fading through
            // 0.75, 0.5, 0.25 and 0 goes to 0.105, 0.07, 0.035 and 0. That is why the opacity is
            // read before it is set to 0.
            levels.push_back(own * v);
        }
        KeyframeAnimation fade = steps("opacity", levels, timing, begin);
        // Filling both ways shows the first level until begin and holds the last one afterwards;
        // otherwise the layer's own 0 would hide it too early when begin lies ahead.
        fade.fillMode = layers::FillMode::both;
        fade.removedOnCompletion = false;
        // Pairs with the commit below, so the animation has to be added between the two.
        c_.beginTransient(layer);
        layer->addAnimation(fade, "leave");
        layers::Transaction::commit();
    }
}

void SpiritLayer::arrive(SpiritID spirit, SpriteNode& node, double begin) {
    KeyframeAnimation summon =
        steps("opacity", std::vector<double>{0.7, 1}, FrameTiming(std::vector<std::int64_t>{1, 1}), begin);
    // Holds the opacity at 0.7 until begin. No forward fill is needed, because the last value is
    // the normal opacity of 1.
    summon.fillMode = layers::FillMode::backwards;
    node.root()->addAnimation(summon, "summon");

    // The white version of the loop's first frame covers the sprite for three steps.
    const BakedFrameRef white = c_.library.frame(raw(spirit), node.loopName(), 0, {}, BakeMode::white);
    node.flash({white}, {3}, begin, "flash");

    const std::size_t i = index(spirit);
    const bool resting = mode_ == Mode::rest;
    const double x = resting ? HiBitLayout::spiritRestXs[i] : HiBitLayout::spiritSpots[i][0];
    // The 3 is the same shift from spot height to stage height that fly applies, and the 7 raises
    // the burst above the spirit's base. A spot at height 4 gives 14.
    const double h = resting ? 10 : HiBitLayout::spiritSpots[i][1] + 3 + 7;
    const HiBitLayout& layout = c_.layout;
    c_.burst({layout.bounds().minX() + layout.scale() * (x + 7), layout.bounds().minY() + layout.scale() * h},
             spiritLook(i).burst, 1, begin);
}

void SpiritLayer::setMode(Mode mode, bool animate, double begin) {
    if (mode == mode_) {
        return;
    }
    const Mode previous = mode_;
    // Set before any add below, which picks pose, place and brightness from it.
    mode_ = mode;
    if (mode == Mode::hidden) {
        endShots();
        for (const SpiritID spirit : drawn()) {
            // The levels dip, rise and dip again, so the spirits flicker out rather than fade
            // evenly. spirits_ is kept for their return.
            leave(spirit, animate, begin, {1, 0.6, 0.2, 0.6, 0.2, 0});
        }
        return;
    }
    // Nodes are rebuilt rather than moved, because animation, brightness and rim are chosen when a
    // node is made.
    for (const SpiritID spirit : drawn()) {
        remove(spirit);
    }
    std::vector<std::pair<SpiritID, std::shared_ptr<SpriteNode>>> added;
    for (const SpiritID spirit : spirits_) {
        added.emplace_back(spirit, add(spirit));
    }
    if (animate) {
        startLoops(begin);
        // Only a return from hidden to the fight plays the arrival; a switch between rest and
        // fight swaps the nodes plainly.
        if (previous == Mode::hidden && mode == Mode::fight) {
            for (const auto& [spirit, node] : added) {
                arrive(spirit, *node, begin);
            }
        }
    }
}

// Resting spirits stand still, so this does nothing outside fight mode.
void SpiritLayer::startLoops(double begin) {
    if (mode_ != Mode::fight) {
        return;
    }
    for (const auto& [spirit, node] : nodes_) {
        // A loop that is already running is left alone, so adding one spirit does not restart the
        // other.
        if (!node->body()->animation("loop")) {
            node->startLoop(begin, 0, false);
        }
    }
}

// Reaches only nodes still in the map; spirits that are fading out have left it and finish by
// themselves.
void SpiritLayer::stop() {
    for (const auto& [spirit, node] : nodes_) {
        node->stop();
        node->root()->setOpacity(1);
    }
    endShots();
}

// Shots are hidden and kept for the next attack. A light needs no opacity set, since its own value
// is 0 and only its animation makes it visible.
void SpiritLayer::endShots() {
    for (auto& [spirit, shot] : shots_) {
        shot.node->stop();
        shot.node->root()->setOpacity(0);
        shot.light->removeAllAnimations();
    }
}

// Walks drawn() rather than the map, so the order is fixed.
std::vector<std::shared_ptr<SpriteNode>> SpiritLayer::allNodes() const {
    std::vector<std::shared_ptr<SpriteNode>> out;
    for (const SpiritID spirit : drawn()) {
        if (const auto node = nodes_.find(spirit); node != nodes_.end()) {
            out.push_back(node->second);
        }
    }
    return out;
}

// Reports the spirits that have a node now, which can be fewer than spirits_ while the mode is
// hidden.
std::vector<SpiritID> SpiritLayer::shown() const {
    std::vector<SpiritID> out;
    for (const SpiritID spirit : drawn()) {
        if (nodes_.contains(spirit)) {
            out.push_back(spirit);
        }
    }
    return out;
}

// Collects the cells that the idle and attack frames cover at the fight spots, whatever the
// current mode. Each row is filled from its first to its last opaque pixel, so gaps inside the
// figure count as covered.
std::unordered_set<ArtCell> SpiritLayer::silhouette(const std::vector<SpiritID>& spirits, ArtLibrary& library) {
    std::unordered_set<ArtCell> cells;
    for (const SpiritID spirit : spirits) {
        const auto& list = drawn();
        if (std::find(list.begin(), list.end(), spirit) == list.end()) {
            continue;
        }
        const auto& spot = HiBitLayout::spiritSpots[index(spirit)];
        const std::string name = raw(spirit);
        for (const char* animationName : {"idle", "attack"}) {
            const ArtAnimation animation = library.animation(name, animationName);
            for (std::size_t i = 0; i < animation.frames.size(); ++i) {
                const BakedFrameRef frame = library.frame(name, animationName, static_cast<std::int64_t>(i));
                const PixelBuffer& pixels = frame->pixels;
                const ArtFrame& art = animation.frames[i];
                for (int r = 0; r < pixels.height; ++r) {
                    int k0 = -1;
                    int k1 = -1;
                    for (int k = 0; k < pixels.width; ++k) {
                        if (pixels.at(k, r).a != 0) {
                            k0 = k0 < 0 ? k : k0;
                            k1 = k;
                        }
                    }
                    // The row has no opaque pixel and adds nothing.
                    if (k0 < 0) {
                        continue;
                    }
                    // Pixel rows count down and cells count up. When the baked frame is two pixels
                    // taller than the animation, the sizes cancel and row 0 lies at the spot's
                    // height plus anchor.y minus dy, each later row one lower.
                    const auto up = static_cast<int>(spot[1] + animation.anchor.y - animation.height + pixels.height -
                                                     2 - r - art.dy);
                    for (int k = k0; k <= k1; ++k) {
                        cells.insert({static_cast<int>(spot[0] - animation.anchor.x - 1 + art.dx + k), up});
                    }
                }
            }
        }
    }
    return cells;
}

// Gives each target's leg its number of steps: the first uses fly, the later ones hop. If they
// exceed the budget, all shrink in proportion. Legs of 4, 4 and 4 with a budget of 8 become 2, 2
// and 2, and the 2 steps lost to rounding go to the first leg, giving 4, 2 and 2.
std::vector<int> SpiritLayer::legSteps(const Style& style, int count, int budget) {
    if (count <= 0) {
        return {};
    }
    std::vector<int> legs{style.fly};
    legs.resize(static_cast<std::size_t>(count), style.hop);
    const long long sum = std::accumulate(legs.begin(), legs.end(), 0LL);
    if (budget >= sum) {
        return legs;
    }
    for (int& leg : legs) {
        // Multiplying before dividing keeps the fraction from becoming 0. Each leg keeps at least
        // one step, so with very small budgets the total can exceed the budget.
        leg = static_cast<int>(std::max<long long>(budget * static_cast<long long>(leg) / sum, 1));
    }
    const long long scaled = std::accumulate(legs.begin(), legs.end(), 0LL);
    // Never shortens the first leg when the minimums have already gone over the budget.
    legs.front() += static_cast<int>(std::max<long long>(budget - scaled, 0));
    return legs;
}

// Samples one point per step and records after how many steps each target is hit. Legs of 4, 2 and
// 2 give eight points and hits at 4, 6 and 8.
SpiritLayer::Path SpiritLayer::shotPath(const std::vector<int>& legs, Point mouth, const std::vector<Point>& targets) {
    Path path;
    Point start = mouth;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // A target without a leg of its own still gets one step.
        const int n = i < legs.size() ? std::max(legs[i], 1) : 1;
        const Point target = targets[i];
        for (int j = 0; j < n; ++j) {
            // Points are taken at the middle of each step: four steps give 0.125, 0.375, 0.625 and
            // 0.875, so no point lies exactly on the start or the target.
            const double g = (j + 0.5) / n;
            Point p{start.x + (target.x - start.x) * g, start.y + (target.y - start.y) * g};
            if (i > 0) {
                // Later legs leap from target to target in an arc that peaks 9 above the straight
                // line halfway; the first leg flies straight.
                p.y += 9 * std::sin(std::numbers::pi * g);
            }
            path.points.push_back(p);
        }
        path.hits.push_back(static_cast<int>(path.points.size()));
        start = target;
    }
    return path;
}

// Returns the time span of each leg, in target order, so the caller can time the hits. Gives
// nothing outside fight mode, for a spirit without a node or without targets.
std::optional<std::vector<SpiritLayer::Leg>> SpiritLayer::attack(SpiritID spirit, const std::vector<Point>& targets,
                                                                 double begin) {
    const auto node = nodes_.find(spirit);
    if (mode_ != Mode::fight || node == nodes_.end() || targets.empty()) {
        return std::nullopt;
    }
    const SpriteNode::Track& track = node->second->once("attack", begin, false, std::nullopt, "once");
    const std::int64_t hitFrame = track.animation.hitAt.value_or(1);
    std::int64_t release = 0;
    // The shot leaves when the hit frame begins, so the durations before it are added up.
    // Durations of 2, 3 and 4 with hit frame 2 release after 5 steps.
    for (std::int64_t i = 0; i < hitFrame && i < static_cast<std::int64_t>(track.timing.durations.size()); ++i) {
        release += track.timing.durations[static_cast<std::size_t>(i)];
    }
    const Style& look = style(spirit);
    // Wind-up and flight share 11 steps, so a release at 5 leaves 6 for the legs, and a late
    // release still leaves 1.
    const std::vector<int> legs =
        legSteps(look, static_cast<int>(targets.size()), static_cast<int>(std::max<std::int64_t>(11 - release, 1)));
    const auto& spot = HiBitLayout::spiritSpots[index(spirit)];
    const Path path = shotPath(legs, {spot[0] + 14.0, spot[1] + look.mouthUp}, targets);
    const double r = begin + FrameTiming::seconds(release);
    fly(spirit, path.points, r);

    std::vector<Leg> out;
    double start = r;
    for (const int hit : path.hits) {
        // Hits count from the release, not from the previous hit. With a release at 10 seconds and
        // hits at 4 and 6, the legs run from 10 to 10.33 and from there to 10.5.
        const double end = r + hit / 12.0;
        out.push_back({start, end});
        start = end;
    }
    return out;
}

// Creates a spirit's shot on its first attack and returns the same one from then on. Node and
// light both have an opacity of 0, so they are seen only while an animation shows them.
SpiritLayer::Shot& SpiritLayer::makeShot(SpiritID spirit) {
    if (const auto found = shots_.find(spirit); found != shots_.end()) {
        return found->second;
    }
    const Style& look = style(spirit);
    auto node =
        std::make_shared<SpriteNode>(look.projectile, c_.library, c_.scale, ArtRemap{}, "fly", 0.9f, false, false, 0);
    node->setLoop("fly", std::nullopt);
    node->root()->setOpacity(0);
    c_.effects->addSublayer(node->root());

    const HiBitLayout& layout = c_.ground;
    const LayerRef light = Layer::make();
    // Centred on x 0, because fly adds the shot's x to this position.
    if (const auto pool = StaticArt::pool(0, 0.5, 8, 2.5, look.light)) {
        light->setContents(pool->image);
        light->setFrame({layout.bounds().minX() + layout.scale() * pool->x,
                         layout.ground() - layout.scale() * (pool->top + pool->height), layout.scale() * pool->width,
                         layout.scale() * pool->height});
    }
    stage::nearest(light);
    light->setOpacity(0);
    c_.pools->addSublayer(light);
    return shots_[spirit] = Shot{std::move(node), light};
}

void SpiritLayer::fly(SpiritID spirit, const std::vector<Point>& points, double begin) {
    Shot& shot = makeShot(spirit);
    const std::string& projectile = style(spirit).projectile;
    const ArtAnimation& art = c_.library.animation(projectile, "fly");
    const double w = static_cast<double>(art.width);
    const double h = static_cast<double>(art.height);
    const int m = std::max(static_cast<int>(points.size()), 1);
    const FrameTiming timing(m, 1);
    const HiBitLayout& layout = c_.layout;
    const double s = c_.scale;

    std::vector<Point> places;
    std::vector<double> xs;
    for (const Point& p : points) {
        // Rounding before scaling keeps the projectile on whole art pixels. Half its size is taken
        // off to centre it on the point: width 8 and x 21.3 give 17.
        places.push_back({layout.bounds().minX() + s * std::round(p.x - w / 2),
                          layout.bounds().minY() + s * (std::round(p.y - h / 2) + 3)});
        xs.push_back(s * std::round(p.x));
    }
    KeyframeAnimation move = steps("position", places, timing, begin);
    move.preferredFrameRate = 12;
    shot.node->root()->addAnimation(move, "fly");
    // A single keyframe as long as the whole flight; when it ends, the shot falls back to its own
    // opacity of 0.
    const FrameTiming held(std::vector<std::int64_t>{m});
    shot.node->root()->addAnimation(steps("opacity", std::vector<double>{1}, held, begin), "show");

    const FrameTiming frameTiming(art.durations);
    std::vector<BakedFrameRef> frames;
    std::vector<std::int64_t> durations;
    const std::size_t count = std::max<std::size_t>(art.frames.size(), 1);
    std::int64_t total = 0;
    // Repeats the fly frames until they cover the flight, so durations must add up to more than
    // nothing. Two frames of 2 steps over a flight of 5 give three entries and 6 steps; the extra
    // step is not seen, as the opacity ends at 5.
    for (std::size_t i = 0; total < m; ++i) {
        const std::size_t f = i % count;
        frames.push_back(c_.library.frame(projectile, "fly", static_cast<std::int64_t>(f)));
        const std::int64_t d = f < frameTiming.durations.size() ? frameTiming.durations[f] : 1;
        durations.push_back(d);
        total += d;
    }
    shot.node->flash(frames, durations, begin, "flash");

    KeyframeAnimation slide = steps("position.x", xs, timing, begin);
    // The values are distances from x 0, added to the light's resting place, so the light follows
    // the shot along the ground and ignores its height.
    slide.additive = true;
    slide.preferredFrameRate = 12;
    shot.light->addAnimation(slide, "fly");
    shot.light->addAnimation(steps("opacity", std::vector<double>{0.3}, held, begin), "show");
}

}  // namespace kestrovan
