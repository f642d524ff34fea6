#pragma once

// Animations that a layer carries under a string key. All of them are values:
// a layer keeps its own copy of what it is given.
//
// Timing. `beginTime` is an absolute media time in seconds; left at 0 on an
// animation added to a layer it becomes the media time of the moment it is
// added. Inside a group, times are relative to the group's start. One cycle
// lasts `duration` seconds and plays `repeatCount` times (0 counts as once,
// infinity repeats for ever); `timeOffset` starts the cycles that many seconds
// in. Before its begin and after its end an animation shows nothing unless its
// fill mode holds its first or last state there; an ended animation that is
// removed on completion never shows.

#include "layers/Geometry.h"
#include "raster/Image.h"

#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan::layers {

enum class FillMode { none, forwards, backwards, both };

struct Timing {
    double beginTime = 0;
    double duration = 0;
    double repeatCount = 0;
    double timeOffset = 0;
    FillMode fillMode = FillMode::none;
    bool removedOnCompletion = true;
    // The frame rate the animation asks the display for; 0 leaves it open.
    double preferredFrameRate = 0;
};

inline constexpr double repeatForever = std::numeric_limits<double>::infinity();

// The properties an animation can drive. Key path strings: "contents",
// "opacity", "position", "position.x", "position.y", "zPosition".
enum class KeyPath { contents, opacity, position, positionX, positionY, zPosition };
std::optional<KeyPath> parseKeyPath(const std::string& keyPath);

using KeyframeValues = std::variant<std::vector<double>, std::vector<Point>, std::vector<raster::ImageRef>>;

// Discrete keyframes: value i shows for the normalised cycle time in
// [keyTimes[i], keyTimes[i + 1]); without key times the values share the
// cycle evenly. Values past the key times, or key times past the values, are
// never reached: the last value that has a key time shows.
// "contents" takes images (none for no picture), "position" points, the other
// key paths numbers.
struct KeyframeAnimation : Timing {
    std::string keyPath;
    KeyframeValues values;
    std::vector<double> keyTimes;
    bool additive = false;
};

// Keyframe animations timed inside the group: a child's beginTime 0 is the
// group's start, and nothing of a child shows outside the group's own span.
// When the group holds its end (fill forwards), children that end with it
// hold their last values too.
struct AnimationGroup : Timing {
    std::vector<KeyframeAnimation> animations;
};

// Cross-fades from the layer's look at the moment the transition is added
// (its subtree, frozen at that time) to its live look.
struct FadeTransition : Timing {};

using Animation = std::variant<KeyframeAnimation, AnimationGroup, FadeTransition>;

const Timing& timingOf(const Animation& animation);

// The media time at which an animation added at `beginTime` stops running: its
// begin plus every cycle; infinity when it repeats for ever.
double activeEnd(const Timing& timing);

namespace detail {

// Times closer than this count as the same moment, so that key times built
// from sums of twelfths of a second fall on the frame they name.
inline constexpr double timeEpsilon = 1e-9;

// Where an animation stands at time `t` of its parent's timeline: the time
// within its current cycle, or none when it shows nothing. `heldEnd` is set
// when it shows its final state (filled after its end).
struct CycleTime {
    double time = 0;
    bool heldEnd = false;
};
std::optional<CycleTime> cycleTime(const Timing& timing, double t, bool topLevel, bool parentHeldEnd);

// Index of the value a keyframe animation shows at `cycleTime`, or none
// without values.
std::optional<std::size_t> keyframeIndex(const KeyframeAnimation& animation, double cycleTime);

// The earliest time after `t` (on the parent's timeline) at which what the
// animation shows can change; infinity when it never will.
double nextChange(const Animation& animation, double t, bool topLevel);

// Throws std::invalid_argument when the animation cannot be played: bad
// timing numbers, an unknown key path, or values of the wrong kind.
void validate(const Animation& animation);

}  // namespace detail

}  // namespace kestrovan::layers
