#pragma once

// Small helpers the stage's layers share: a keyframe animation of whole steps
// and an animation group of whole steps at the art's frame rate, a layer held
// out of sight for a while, runs of one-step durations, layer colours from
// the art's colours, layers that show art pixels as sharp squares, and a
// transaction for the length of a scope.

#include "hibit/FrameTiming.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "layers/Timeline.h"
#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::stage {

// One step of the art's twelve a second, in seconds.
inline constexpr double step = 1.0 / 12;

// The step of the media clock (counted from its zero) that `t` falls in: its
// start, or `t` itself when it is one already (to a microsecond, as a clock
// counting frames gives it). Animations begun on steps change their pictures
// together on the steps, so a stage whose batches and rebuilds all begin
// there shows at most twelve new pictures a second, however its clock's
// timer falls; the first picture of each is shown at once, just not for its
// whole step.
inline double onStep(double t) {
    const double steps = t / step;
    if (std::abs(steps - std::round(steps)) < 1e-6 / step) {
        return t;
    }
    return std::floor(steps) * step;
}

// A keyframe animation of `steps` steps, starting at its group's begin.
inline layers::KeyframeAnimation inner(const std::string& keyPath, layers::KeyframeValues values,
                                       const std::vector<std::int64_t>& steps, bool additive) {
    const FrameTiming timing(steps);
    layers::KeyframeAnimation a;
    a.keyPath = keyPath;
    a.values = std::move(values);
    a.keyTimes = timing.keyTimes;
    a.duration = timing.duration();
    a.beginTime = 0;
    a.preferredFrameRate = timing.frameRate;
    a.additive = additive;
    return a;
}

inline layers::AnimationGroup group(std::vector<layers::KeyframeAnimation> animations, std::int64_t steps,
                                    double begin) {
    layers::AnimationGroup g;
    g.animations = std::move(animations);
    g.duration = FrameTiming::seconds(std::max<std::int64_t>(steps, 1));
    g.beginTime = begin;
    g.preferredFrameRate = 12;
    return g;
}

// Keeps a layer out of sight from `from` until `until`, whatever its opacity.
inline layers::KeyframeAnimation outOfSight(double from, double until) {
    layers::KeyframeAnimation a;
    a.keyPath = "opacity";
    a.values = std::vector<double>{0.0, 0.0};
    a.keyTimes = {0, 1};
    a.beginTime = from;
    a.duration = until - from;
    return a;
}

inline std::vector<std::int64_t> ones(std::size_t n) {
    return std::vector<std::int64_t>(n, 1);
}

// A layer colour of the colour, opaque whatever its alpha byte.
inline layers::Color fill(RGBA color) {
    const auto c = StaticArt::color(color, 1);
    return {c.r, c.g, c.b, c.a};
}

inline void nearest(const layers::LayerRef& layer) {
    layer->setMagnificationFilter(layers::Filter::nearest);
    layer->setMinificationFilter(layers::Filter::nearest);
}

// A new layer that scales its art with nearest-neighbour filtering.
inline layers::LayerRef pixelLayer() {
    layers::LayerRef layer = layers::Layer::make();
    nearest(layer);
    return layer;
}

// Changes made while one lives are committed together.
struct QuietTransaction {
    QuietTransaction() { layers::Transaction::begin(); }
    ~QuietTransaction() { layers::Transaction::commit(); }
    QuietTransaction(const QuietTransaction&) = delete;
    QuietTransaction& operator=(const QuietTransaction&) = delete;
};

}  // namespace kestrovan::stage
