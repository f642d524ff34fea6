/*
 * Works out where an animation stands at a given time and when what it shows can next change.
 * cycleTime maps a time on the parent's timeline to a time within one cycle, keyframeIndex turns
 * that into a value index, and nextChange uses both to find the next moment worth drawing. A group
 * maps the time first and then asks its children on its own cycle's timeline. validate has to pass
 * beforehand, because the arithmetic divides by the duration and expects finite times. Nothing
 * here keeps state between calls.
 */
#include "layers/Animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kestrovan::layers {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
using detail::timeEpsilon;

// Counts below 1 play one full cycle: a duration of 2 gives 2 for a count of 0 or 0.5, and 5 for a
// count of 2.5.
double activeDuration(const Timing& timing) {
    return timing.duration * std::max(timing.repeatCount, 1.0);
}

bool fillsBackwards(FillMode mode) {
    return mode == FillMode::backwards || mode == FillMode::both;
}
bool fillsForwards(FillMode mode) {
    return mode == FillMode::forwards || mode == FillMode::both;
}

// Wraps `value` into [0, period).
double wrap(double value, double period) {
    // The epsilon makes a value just short of a period count as the next start. With period 2, 5
    // gives 1, while 1.9999999999 gives a tiny negative number that the line below lifts to 0.
    const double wrapped = value - std::floor((value + timeEpsilon) / period) * period;
    return std::max(wrapped, 0.0);
}

std::size_t valueCount(const KeyframeValues& values) {
    return std::visit([](const auto& list) { return list.size(); }, values);
}

bool sameValue(const KeyframeValues& values, std::size_t i, std::size_t j) {
    return std::visit([&](const auto& list) { return list[i] == list[j]; }, values);
}

// Values that have a key time, and the cycle time at which value `i` starts.
std::size_t reachable(const KeyframeAnimation& animation) {
    const std::size_t n = valueCount(animation.values);
    return animation.keyTimes.empty() ? n : std::min(n, animation.keyTimes.size());
}

// Index i must lie below reachable(animation), since keyTimes is read without a check. Without key
// times, four values over 2 seconds start at 0, 0.5, 1 and 1.5.
double valueStart(const KeyframeAnimation& animation, std::size_t i) {
    const double d = animation.duration;
    if (animation.keyTimes.empty()) {
        return d * static_cast<double>(i) / static_cast<double>(valueCount(animation.values));
    }
    return animation.keyTimes[i] * d;
}

// The next cycle time after `x` at which the shown value differs from the one
// shown at `x`; the following cycle counts (at `duration` plus its own times).
double nextValueChange(const KeyframeAnimation& animation, double x) {
    const auto shown = detail::keyframeIndex(animation, x);
    if (!shown) {
        return infinity;
    }
    const std::size_t count = reachable(animation);
    for (std::size_t j = *shown + 1; j < count; ++j) {
        const double start = valueStart(animation, j);
        // Neighbours with equal values are passed over, so a repeated picture does not count as a
        // change.
        if (start > x + timeEpsilon && !sameValue(animation.values, j, *shown)) {
            return start;
        }
    }
    // Nothing differs in the rest of this cycle, so look from the start of the next one. With
    // values A and B over 1 second and B shown at 0.6, A returns at 1 + 0 = 1. A negative key time
    // counts as the cycle's start.
    for (std::size_t j = 0; j < count; ++j) {
        if (!sameValue(animation.values, j, *shown)) {
            return animation.duration + std::max(valueStart(animation, j), 0.0);
        }
    }
    return infinity;
}

double nextChangeOfKeyframes(const KeyframeAnimation& animation, double t, bool topLevel) {
    const double end = activeEnd(animation);
    if (t >= end - timeEpsilon) {
        return infinity;
    }
    const double begin = animation.beginTime;
    const double from = std::max(t, begin);
    // Without a backwards fill the animation first appears at its begin. With one, its first state
    // already shows and stands still until then, so the search below runs from the begin.
    if (t < begin - timeEpsilon && !fillsBackwards(animation.fillMode)) {
        return begin;
    }
    const auto at = detail::cycleTime(animation, from, topLevel, false);
    double next = end;
    if (at) {
        // The gap within the cycle is carried over to the parent's timeline. With begin 10,
        // duration 1 and two even values, 10.2 is cycle time 0.2, the change is at 0.5, and the
        // result is 10.5.
        next = std::min(next, from + (nextValueChange(animation, at->time) - at->time));
    }
    if (animation.timeOffset != 0 && std::isfinite(end)) {
        // The offset makes the cycles wrap to the start once more before the end.
        const double wrapAt = end - wrap(animation.timeOffset, activeDuration(animation));
        // With duration 4, offset 1 and one cycle, the wrap falls 3 seconds after the begin; it
        // matters only while it is still ahead.
        if (wrapAt > t + timeEpsilon) {
            next = std::min(next, wrapAt);
        }
    }
    return next;
}

double nextChangeOfGroup(const AnimationGroup& group, double t, bool topLevel) {
    const double end = activeEnd(group);
    if (t >= end - timeEpsilon) {
        return infinity;
    }
    // Before its begin a group's cycle time stands still, filled or not, so nothing can change
    // earlier than the begin.
    if (t < group.beginTime - timeEpsilon) {
        return group.beginTime;
    }
    const auto at = detail::cycleTime(group, t, topLevel, false);
    if (!at) {
        return end;
    }
    // The children start over with each cycle of the group, so the search goes no further than the
    // end of this one.
    double next = group.duration;
    for (const KeyframeAnimation& child : group.animations) {
        next = std::min(next, nextChangeOfKeyframes(child, at->time, false));
    }
    // With begin 10, duration 4 and two cycles, 15 is cycle time 1; a child changing at 2.5 gives
    // 15 + 1.5 = 16.5.
    return std::min(end, t + (next - at->time));
}

double nextChangeOfTransition(const FadeTransition& transition, double t) {
    const double end = activeEnd(transition);
    if (t >= end - timeEpsilon) {
        return infinity;
    }
    if (t < transition.beginTime - timeEpsilon) {
        return transition.beginTime;
    }
    // A fade moves all the time, so its next change is simply one frame later, at 60 frames a
    // second when no rate is asked for.
    const double rate = transition.preferredFrameRate > 0 ? transition.preferredFrameRate : 60;
    return std::min(end, t + 1 / rate);
}

void validateTiming(const Timing& timing) {
    if (!std::isfinite(timing.beginTime) || !std::isfinite(timing.timeOffset)) {
        throw std::invalid_argument("animation times must be finite");
    }
    if (!std::isfinite(timing.duration) || timing.duration <= 0) {
        throw std::invalid_argument("animation duration must be positive");
    }
    // Infinity passes this check, as it means repeating for ever.
    if (std::isnan(timing.repeatCount) || timing.repeatCount < 0) {
        throw std::invalid_argument("animation repeat count must not be negative");
    }
}

void validateKeyframes(const KeyframeAnimation& animation) {
    validateTiming(animation);
    for (const double k : animation.keyTimes) {
        if (!std::isfinite(k)) {
            throw std::invalid_argument("key times must be finite");
        }
    }
    const auto path = parseKeyPath(animation.keyPath);
    if (!path) {
        throw std::invalid_argument("no animatable key path \"" + animation.keyPath + "\"");
    }
    // Images go with contents, points with position and numbers with the other paths. The layer
    // later reads the variant with std::get for that kind, which would throw on a mismatch.
    const bool fits = *path == KeyPath::contents
                          ? std::holds_alternative<std::vector<raster::ImageRef>>(animation.values)
                      : *path == KeyPath::position ? std::holds_alternative<std::vector<Point>>(animation.values)
                                                   : std::holds_alternative<std::vector<double>>(animation.values);
    if (!fits) {
        throw std::invalid_argument("values of the wrong kind for \"" + animation.keyPath + "\"");
    }
}

}  // namespace

std::optional<KeyPath> parseKeyPath(const std::string& keyPath) {
    // Compared as views: names of another length are passed over at once.
    static constexpr std::pair<std::string_view, KeyPath> names[] = {
        {"contents", KeyPath::contents},    {"opacity", KeyPath::opacity},      {"position", KeyPath::position},
        {"position.x", KeyPath::positionX}, {"position.y", KeyPath::positionY}, {"zPosition", KeyPath::zPosition},
    };
    for (const auto& [name, path] : names) {
        if (keyPath == name) {
            return path;
        }
    }
    return std::nullopt;
}

const Timing& timingOf(const Animation& animation) {
    // The explicit return type keeps this a reference into the animation, so it is valid only as
    // long as the animation is.
    return std::visit([](const auto& a) -> const Timing& { return a; }, animation);
}

double activeEnd(const Timing& timing) {
    return timing.beginTime + activeDuration(timing);
}

namespace detail {

std::optional<CycleTime> cycleTime(const Timing& timing, double t, bool topLevel, bool parentHeldEnd) {
    const double d = timing.duration;
    const double active = activeDuration(timing);
    const double local = t - timing.beginTime;
    if (local < -timeEpsilon) {
        if (!fillsBackwards(timing.fillMode)) {
            return std::nullopt;
        }
        // The held first state includes the time offset. An endless animation skips the outer
        // wrap, because an infinite period would turn the result into NaN.
        const double start = std::isfinite(active) ? wrap(timing.timeOffset, active) : timing.timeOffset;
        return CycleTime{wrap(start, d), false};
    }
    if (local >= active - timeEpsilon) {
        // A child that ends together with its group stays visible without a fill of its own; one
        // that ended earlier still needs it.
        const bool cutByParent = parentHeldEnd && local <= active + timeEpsilon;
        if (!cutByParent && (!fillsForwards(timing.fillMode) || (topLevel && timing.removedOnCompletion))) {
            return std::nullopt;
        }
        // Duration 2 played 2.5 times is active for 5 and holds at 1. Whole cycles leave a rest of
        // 0, which becomes the full duration so that the last value is held, not the first.
        const double rest = active - std::floor(active / d) * d;
        return CycleTime{rest < timeEpsilon ? d : rest, true};
    }
    double elapsed = local + timing.timeOffset;
    if (std::isfinite(active)) {
        elapsed = wrap(elapsed, active);
    }
    return CycleTime{wrap(elapsed, d), false};
}

std::optional<std::size_t> keyframeIndex(const KeyframeAnimation& animation, double cycleTime) {
    const std::size_t n = valueCount(animation.values);
    if (n == 0) {
        return std::nullopt;
    }
    const double d = animation.duration;
    if (animation.keyTimes.empty()) {
        // With four values over 2 seconds, time 1.1 gives slot 2. A held end passes the full
        // duration, which gives slot 4 and is clamped to 3.
        const double slot = std::floor((cycleTime + timeEpsilon) / d * static_cast<double>(n));
        return static_cast<std::size_t>(std::clamp(slot, 0.0, static_cast<double>(n - 1)));
    }
    const std::size_t limit = std::min(n, animation.keyTimes.size());
    std::size_t index = 0;
    // The last key time already reached wins, and of equal key times the later one. Before the
    // first key time, value 0 shows.
    for (std::size_t j = 0; j < limit; ++j) {
        if (animation.keyTimes[j] * d <= cycleTime + timeEpsilon) {
            index = j;
        }
    }
    return index;
}

double nextChange(const Animation& animation, double t, bool topLevel) {
    return std::visit(
        [&](const auto& a) -> double {
            using Type = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<Type, KeyframeAnimation>) {
                return nextChangeOfKeyframes(a, t, topLevel);
            } else if constexpr (std::is_same_v<Type, AnimationGroup>) {
                return nextChangeOfGroup(a, t, topLevel);
            } else {
                return nextChangeOfTransition(a, t);
            }
        },
        animation);
}

void validate(const Animation& animation) {
    std::visit(
        [](const auto& a) {
            using Type = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<Type, KeyframeAnimation>) {
                validateKeyframes(a);
            } else if constexpr (std::is_same_v<Type, AnimationGroup>) {
                validateTiming(a);
                for (const KeyframeAnimation& child : a.animations) {
                    validateKeyframes(child);
                }
            } else {
                validateTiming(a);
            }
        },
        animation);
}

}  // namespace detail

}  // namespace kestrovan::layers
