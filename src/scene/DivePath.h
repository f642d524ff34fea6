#pragma once

// The step-by-step path of a flying monster's dive at the hero: it flies a
// third of the way at a time to art x 64, rising smoothly to 14 art pixels,
// strikes twice there, flies back the same way and lands.

#include <string>
#include <vector>

namespace kestrovan::DivePath {

struct Step {
    /// The monster animation to show.
    std::string animation;
    /// The frame of that animation.
    int frame = 0;
    /// The monster's art x.
    double x = 0;
    /// Art pixels the monster is raised above its ground position.
    double lift = 0;

    friend bool operator==(const Step&, const Step&) = default;
};

/// The ten steps of a dive from art x `x` (the monster's slot), `diveHit` being
/// the dive animation's hit frame (0 when it has none) and `landFrames` the
/// number of frames of its "land" animation.
std::vector<Step> steps(double x, int diveHit, int landFrames);

}  // namespace kestrovan::DivePath
