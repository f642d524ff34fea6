#pragma once

// What the strip does when the window manager will not put it where it was
// asked: first it declares itself a dock, then it bypasses the window manager
// (override-redirect); after that it stays where it is. Each step is taken
// once, so a manager that refuses every position never causes a loop of moves.

#include "base/Geometry.h"
#include "placement/Placement.h"

#include <optional>

namespace kestrovan {

class PositionEscalation {
public:
    enum class Step { managed, dock, bypass };

    Step step() const { return step_; }
    bool gaveUp() const { return gaveUp_; }

    // The window, asked to be at `wanted`, is mapped at `actual`: the step to
    // take now, or none when it is in place or nothing is left to try.
    std::optional<Step> check(const Rect& wanted, const Rect& actual) {
        if (!shouldMove(actual, wanted)) {
            return std::nullopt;
        }
        if (step_ == Step::bypass) {
            gaveUp_ = true;
            return std::nullopt;
        }
        step_ = step_ == Step::managed ? Step::dock : Step::bypass;
        return step_;
    }

private:
    Step step_ = Step::managed;
    bool gaveUp_ = false;
};

}  // namespace kestrovan
