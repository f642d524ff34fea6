#include "scene/BossReadyCue.h"

#include "hibit/FrameTiming.h"
#include "scene/BossReadyArt.h"
#include "scene/EffectGroups.h"
#include "scene/MonsterArt.h"
#include "scene/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace kestrovan {

using layers::LayerRef;
using stage::pixelLayer;

namespace {

layers::Color color(RGBA c, double alpha) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha};
}

struct Still {
    double rim = 0.88;
    double glow = 0.52;
    double haze = 0.91;
    double eyeGlow = 0.82;
    double eyes = 1.0;
};

// The opacity lines of the breathing layers, by breath level.
double rimLine(double l) {
    return 0.6 * l + 0.4;
}
double glowLine(double l) {
    return 0.5 * l + 0.12;
}
double hazeLine(double l) {
    return 0.45 * l + 0.55;
}
double eyeGlowLine(double l) {
    return 0.4 * l + 0.5;
}

layers::KeyframeAnimation looping(layers::KeyframeAnimation animation) {
    animation.repeatCount = layers::repeatForever;
    return animation;
}

// The horizontal inset of a rounded corner's outline at a distance from the
// edge it rounds, for one corner radius.
class CornerProfile {
public:
    CornerProfile(double radius, double width, double height) {
        if (!(radius > 0)) {
            return;
        }
        // Continuous corners reach 1.52866 radii along each side. When that
        // does not fit in half the shorter side, the corner is a circular arc.
        constexpr double reach = 1.52866483;
        const double half = std::min(width, height) / 2;
        if (reach * radius <= half) {
            continuous(radius);
        } else {
            circular(std::min(radius, half));
        }
    }

    // How far in from the side the outline lies `d` points from the rounded edge.
    double inset(double d) const {
        if (points_.empty() || d >= points_.back().v) {
            return 0;
        }
        if (d <= 0) {
            return points_.front().u;
        }
        const auto next =
            std::lower_bound(points_.begin(), points_.end(), d, [](const Point& p, double v) { return p.v < v; });
        const Point& b = *next;
        const Point& a = *(next - 1);
        const double t = b.v > a.v ? (d - a.v) / (b.v - a.v) : 0;
        return a.u + (b.u - a.u) * t;
    }

private:
    // u: inset from the side; v: distance from the rounded edge.
    struct Point {
        double u;
        double v;
    };

    void cubic(Point p0, Point p1, Point p2, Point p3) {
        constexpr int pieces = 32;
        for (int i = points_.empty() ? 0 : 1; i <= pieces; ++i) {
            const double t = static_cast<double>(i) / pieces;
            const double m = 1 - t;
            const double a = m * m * m, b = 3 * m * m * t, c = 3 * m * t * t, d = t * t * t;
            points_.push_back({a * p0.u + b * p1.u + c * p2.u + d * p3.u, a * p0.v + b * p1.v + c * p2.v + d * p3.v});
        }
    }

    void continuous(double r) {
        cubic({1.52866483 * r, 0}, {1.08849323 * r, 0}, {0.86840689 * r, 0}, {0.66993427 * r, 0.06549600 * r});
        cubic({0.66993427 * r, 0.06549600 * r}, {0.43868768 * r, 0.18018943 * r}, {0.18018943 * r, 0.43868768 * r},
              {0.06549600 * r, 0.66993427 * r});
        cubic({0.06549600 * r, 0.66993427 * r}, {0, 0.86840689 * r}, {0, 1.08849323 * r}, {0, 1.52866483 * r});
    }

    void circular(double r) {
        constexpr int pieces = 64;
        for (int i = 0; i <= pieces; ++i) {
            const double v = r * i / pieces;
            const double k = r - v;
            points_.push_back({r - std::sqrt(std::max(r * r - k * k, 0.0)), v});
        }
    }

    std::vector<Point> points_;
};

using MaskKey = std::tuple<int, double, double, double, int, int, double>;

}  // namespace

BossReadyTiming::Levels BossReadyTiming::breathLevels(Mode mode) {
    Levels out;
    const std::int64_t factor = mode == Mode::slow ? 2 : 1;
    for (std::size_t i = 0; i < breath.size(); ++i) {
        if (i > 0 && breath[i] == breath[i - 1]) {
            out.durations.back() += factor;
            continue;
        }
        out.values.push_back(breath[i] / 5.0);
        out.durations.push_back(factor);
    }
    return out;
}

BossReadyCue::BossReadyCue(const HiBitLayout& layout, ArtLibrary& library, StripShape shape)
    : haze_(layers::GradientLayer::make()),
      body_(pixelLayer()),
      eyes_(layers::Layer::make()),
      eyePixels_(pixelLayer()),
      eyeGlow_(pixelLayer()),
      rim_(pixelLayer()),
      glow_(pixelLayer()),
      shape_(shape),
      layout_(layout),
      library_(library) {
    for (const LayerRef& layer : {LayerRef(haze_), body_, eyes_, rim_, glow_}) {
        layer->setHidden(true);
    }
    eyeGlow_->setCompositing(layers::Compositing::addition);
    eyes_->addSublayer(eyeGlow_);
    eyes_->addSublayer(eyePixels_);
    haze_->setStartPoint({0, 0.5});
    haze_->setEndPoint({1, 0.5});
    const RGBA red = BossReadyArt::red();
    haze_->setColors({color(red, 0), color(red, 0.14), color(red, 0.42)});
    haze_->setLocations({0, 0.55, 1});
    setStill();
}

void BossReadyCue::attach(const LayerRef& stage, const LayerRef& hazeAbove, const LayerRef& bodyAbove,
                          const LayerRef& hud) {
    if (!stage->insertSublayerAbove(haze_, hazeAbove)) {
        stage->addSublayer(haze_);
    }
    if (!stage->insertSublayerAbove(body_, bodyAbove)) {
        stage->insertSublayerAbove(body_, haze_);
    }
    hud->insertSublayer(glow_, 0);
    hud->insertSublayerAbove(rim_, glow_);
    hud->insertSublayerAbove(eyes_, rim_);
}

void BossReadyCue::setStill() {
    const Still still;
    rim_->setOpacity(still.rim);
    glow_->setOpacity(still.glow);
    haze_->setOpacity(still.haze);
    eyeGlow_->setOpacity(still.eyeGlow);
    eyes_->setOpacity(still.eyes);
    if (!frames_.empty()) {
        body_->setContents(frames_.front().body);
        eyePixels_->setContents(frames_.front().eyes);
        eyeGlow_->setContents(frames_.front().glow);
    }
}

void BossReadyCue::setShown(bool shown) {
    if (shown) {
        if (frames_.empty()) {
            bakeBoss();
        }
        if (!rimBaked_) {
            bakeRim();
        }
    } else {
        removeAnimations();
    }
    for (const LayerRef& layer : {LayerRef(haze_), body_, eyes_, rim_, glow_}) {
        layer->setHidden(!shown);
    }
}

void BossReadyCue::removeAnimations() {
    for (const LayerRef& layer : {LayerRef(haze_), body_, eyes_, eyePixels_, eyeGlow_, rim_, glow_}) {
        layer->removeAllAnimations();
    }
    loopMode_.reset();
}

void BossReadyCue::wait(double from, double until) {
    if (!(from < until)) {
        return;
    }
    for (const LayerRef& layer : {LayerRef(haze_), body_, eyes_, rim_, glow_}) {
        layer->addAnimation(stage::outOfSight(from, until), "wait");
    }
}

bool BossReadyCue::isAnimating() const {
    return rim_->hasAnimations() || eyes_->hasAnimations();
}

void BossReadyCue::start(BossReadyTiming::Mode mode, double begin, std::optional<double> breathFrom) {
    using BossReadyTiming::Mode;
    removeAnimations();
    if (rim_->isHidden() || mode == Mode::still) {
        return;
    }
    loopMode_ = mode;

    if (!frames_.empty()) {
        std::vector<raster::ImageRef> bodies;
        std::vector<raster::ImageRef> eyes;
        std::vector<raster::ImageRef> glows;
        std::vector<std::int64_t> steps;
        for (const Frame& frame : frames_) {
            bodies.push_back(frame.body);
            eyes.push_back(frame.eyes);
            glows.push_back(frame.glow);
            steps.push_back(frame.duration);
        }
        const FrameTiming timing(steps);
        body_->addAnimation(looping(SpriteNode::keyframes("contents", bodies, timing, begin)), "loop.frames");
        eyePixels_->addAnimation(looping(SpriteNode::keyframes("contents", eyes, timing, begin)), "loop.frames");
        eyeGlow_->addAnimation(looping(SpriteNode::keyframes("contents", glows, timing, begin)), "loop.frames");
    }

    const FrameTiming blink(std::vector<std::int64_t>{33, 2, 1});
    eyes_->addAnimation(looping(SpriteNode::keyframes("opacity", std::vector<double>{1, 0, 1}, blink, begin)),
                        "loop.blink");

    const BossReadyTiming::Levels levels = BossReadyTiming::breathLevels(mode);
    const FrameTiming timing(levels.durations);
    const float dim = mode == Mode::slow ? 2.0f / 3.0f : 1.0f;
    const struct {
        const LayerRef& layer;
        double (*line)(double);
    } breathing[] = {{rim_, rimLine}, {glow_, glowLine}, {LayerRef(haze_), hazeLine}, {eyeGlow_, eyeGlowLine}};
    for (const auto& [layer, line] : breathing) {
        std::vector<double> values;
        for (const double level : levels.values) {
            values.push_back(static_cast<float>(line(level)) * dim);
        }
        layer->addAnimation(looping(SpriteNode::keyframes("opacity", values, timing, breathFrom.value_or(begin))),
                            "loop.breath");
    }
}

void BossReadyCue::arrive(double begin) {
    start(BossReadyTiming::Mode::breath, begin, begin + 1);
    if (rim_->isHidden()) {
        return;
    }
    const FrameTiming timing(12, 1);
    std::vector<double> rim;
    std::vector<double> glow;
    for (const double f : BossReadyTiming::arrivalFlash) {
        rim.push_back(static_cast<float>(0.6 * f + 0.4));
        glow.push_back(static_cast<float>(0.5 * f + 0.12));
    }
    std::vector<double> slide;
    for (const int offset : BossReadyTiming::slide) {
        slide.push_back(offset * layout_.scale());
    }
    rim_->addAnimation(SpriteNode::keyframes("opacity", rim, timing, begin), "arrive");
    glow_->addAnimation(SpriteNode::keyframes("opacity", glow, timing, begin), "arrive");
    for (const LayerRef& layer : {body_, eyes_}) {
        layers::KeyframeAnimation move = SpriteNode::keyframes("position.x", slide, timing, begin);
        move.additive = true;
        layer->addAnimation(std::move(move), "arrive");
    }
}

void BossReadyCue::setBoss(BossKind boss, double now) {
    if (boss == boss_) {
        return;
    }
    boss_ = boss;
    frames_.clear();
    if (rim_->isHidden()) {
        return;
    }
    const std::optional<BossReadyTiming::Mode> mode = isAnimating() ? loopMode_ : std::nullopt;
    removeAnimations();
    bakeBoss();
    if (mode) {
        start(*mode, now);
    }
}

void BossReadyCue::setShape(StripShape shape) {
    if (shape == shape_) {
        return;
    }
    shape_ = shape;
    rimBaked_ = false;
    if (!rim_->isHidden()) {
        bakeRim();
    }
}

void BossReadyCue::bakeBoss() {
    const ArtAnimation& animation = library_.animation(art(boss_), "idle");
    durations_ = animation.durations;
    frames_.clear();
    for (std::size_t i = 0; i < animation.frames.size(); ++i) {
        const auto& rows = animation.frames[i].rows;
        Frame frame{BossReadyArt::silhouette(rows, boss_).image(), BossReadyArt::eyes(rows, boss_).image(),
                    BossReadyArt::eyeGlow(rows, boss_).image(),
                    i < animation.durations.size() ? animation.durations[i] : 1};
        if (frame.body && frame.eyes && frame.glow) {
            frames_.push_back(std::move(frame));
        }
    }
    if (frames_.empty()) {
        return;
    }
    const double s = layout_.scale();
    const double w = frames_.front().body->width();
    const double h = frames_.front().body->height();
    const auto& bounds = layout_.bounds();
    const layers::Rect place{
        bounds.minX() + (layout_.visibleWidth() - 22 - static_cast<double>(animation.anchor.x)) * s,
        layout_.ground() + static_cast<double>(animation.anchor.y - animation.height) * s, w * s, h * s};
    body_->setFrame(place);
    eyes_->setFrame(place);
    eyePixels_->setFrame({0, 0, w * s, h * s});
    eyeGlow_->setFrame({-4 * s, -4 * s, (w + 8) * s, (h + 8) * s});
    // A strip narrower than 150 columns has no room for the haze.
    haze_->setFrame({bounds.minX() + 150 * s, layout_.ground() - 3 * s, std::max(layout_.visibleWidth() - 150, 0.0) * s,
                     layout_.artSize().height * s});
    setStill();
}

BossReadyCue::Grid BossReadyCue::rimGrid(const HiBitLayout& layout) {
    const double s = layout.scale();
    const double w = std::round(layout.bounds().width / s);
    const double h = std::ceil(layout.bounds().height / s - 0.000001);
    // Bounds far beyond any screen are held to a grid the bake can afford.
    constexpr double most = 4096;
    return {static_cast<int>(std::clamp(w, 1.0, most)), static_cast<int>(std::clamp(h, 1.0, most))};
}

const std::vector<std::uint8_t>& BossReadyCue::maskInside(const StripShape& shape, double width, double height,
                                                          double scale, Grid grid) {
    static std::mutex mutex;
    static std::map<MaskKey, std::vector<std::uint8_t>> cache;
    const bool all = shape.corners == StripShape::Corners::all;
    const MaskKey key{all ? 1 : 0, shape.radius, width, height, grid.width, grid.height, scale};
    const std::lock_guard lock(mutex);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }

    const int gw = std::max(grid.width, 1);
    const int gh = std::max(grid.height, 1);
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 1);
    // The canvas in samples, 8 per art pixel each way; its bottom row lies on the strip's bottom edge.
    const double q = scale / 8;
    const double cwRaw = std::round(width * 8 / scale);
    const double chRaw = std::round(height * 8 / scale);
    const std::int64_t cw = std::isfinite(cwRaw) ? static_cast<std::int64_t>(std::clamp(cwRaw, 0.0, 8.0 * gw)) : 0;
    const std::int64_t ch = std::isfinite(chRaw) ? static_cast<std::int64_t>(std::clamp(chRaw, 0.0, 8.0 * gh)) : 0;
    const bool drawn = cw >= 1 && ch >= 1;
    const CornerProfile corner(shape.radius, width, height);

    const double reach = std::min(height / 2, shape.radius) / scale;
    const int r = reach > 0 && std::isfinite(reach) ? static_cast<int>(std::min(std::ceil(reach), 1.0 * gh)) : 0;
    const int firstRow = all ? 0 : std::max(0, gh - r);

    // The horizontal span of the shape at height y (points, from the bottom edge).
    const auto span = [&](double y) -> std::pair<double, double> {
        if (y < 0 || y > height) {
            return {0, 0};
        }
        double in = corner.inset(y);
        if (all) {
            in = std::max(in, corner.inset(height - y));
        }
        return {in, width - in};
    };
    constexpr int subRows = 4;
    std::vector<std::uint32_t> rowSums(static_cast<std::size_t>(gw));
    for (int i = firstRow; i < gh; ++i) {
        std::fill(rowSums.begin(), rowSums.end(), 0);
        const std::int64_t bottomSample = static_cast<std::int64_t>(gh - 1 - i) * 8;
        for (std::int64_t k = bottomSample; k < bottomSample + 8; ++k) {
            if (k >= ch) {
                // Above the canvas: open for a strip whose top edge runs on.
                if (!all) {
                    for (auto& sum : rowSums) {
                        sum += 8 * 255;
                    }
                }
                continue;
            }
            if (!drawn) {
                continue;
            }
            std::pair<double, double> spans[subRows];
            for (int t = 0; t < subRows; ++t) {
                spans[t] = span((static_cast<double>(k) + (t + 0.5) / subRows) * q);
            }
            for (std::int64_t c = 0; c < std::min<std::int64_t>(cw, 8LL * gw); ++c) {
                const double x0 = static_cast<double>(c) * q;
                const double x1 = x0 + q;
                double covered = 0;
                for (const auto& [lo, hi] : spans) {
                    covered += std::max(0.0, std::min(x1, hi) - std::max(x0, lo));
                }
                rowSums[static_cast<std::size_t>(c / 8)] += roundToByte(255 * covered / (q * subRows));
            }
        }
        for (int j = 0; j < gw; ++j) {
            inside[static_cast<std::size_t>(i) * static_cast<std::size_t>(gw) + j] = rowSums[j] > 8159 ? 1 : 0;
        }
    }
    return cache.emplace(key, std::move(inside)).first->second;
}

void BossReadyCue::bakeRim() {
    const Grid grid = rimGrid(layout_);
    const auto& bounds = layout_.bounds();
    const double s = layout_.scale();
    const auto& inside = maskInside(shape_, bounds.width, bounds.height, s, grid);
    const auto distance =
        BossReadyArt::edgeDistance(inside, grid.width, grid.height, shape_.corners == StripShape::Corners::bottom);
    rim_->setContents(BossReadyArt::rim(distance, grid.width, grid.height).image());
    glow_->setContents(BossReadyArt::innerGlow(distance, grid.width, grid.height).image());
    const layers::Rect frame{bounds.minX(), bounds.minY(), grid.width * s, grid.height * s};
    rim_->setFrame(frame);
    glow_->setFrame(frame);
    rimBaked_ = true;
}

}  // namespace kestrovan
