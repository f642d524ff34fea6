#pragma once

// What the strip does when the window manager will not put it where it was
// asked: first it declares itself a dock, then it bypasses the window manager
// (override-redirect); after that it stays where it is. Each step is taken
// once, so a manager that refuses every position never causes a loop of moves.
// Where the window manager is known to misplace the strip it starts at the
// step that works there, so it is never seen in the wrong place: fluxbox puts
// a managed window at 0,0 whatever it asked for, and i3 tiles it, or, should
// it let it float, gives it the focus on hover; a dock there would shrink
// every other window into what is left.

#include "base/Geometry.h"
#include "placement/Placement.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace kestrovan {

class PositionEscalation {
public:
    enum class Step { managed, dock, bypass };

    // The first step that places the strip under the window manager of this
    // name (its _NET_WM_NAME).
    static Step startStep(std::string_view windowManager) {
        if (windowManager == "i3") {
            return Step::bypass;
        }
        return windowManager == "Fluxbox" ? Step::dock : Step::managed;
    }

    Step step() const { return step_; }
    bool gaveUp() const { return gaveUp_; }

    // The window manager now running is `windowManager`: the step to take at
    // once when it is one the strip has to start further at, else none.
    std::optional<Step> reach(std::string_view windowManager) {
        const Step start = startStep(windowManager);
        if (start <= step_) {
            return std::nullopt;
        }
        step_ = start;
        return step_;
    }

    // Whether a window asked to be at `wanted` (in points) has been put
    // elsewhere when the server has it at `actual` (in device pixels, `ratio`
    // of them a point), both measured from the top-left. The comparison is in
    // device pixels: at a fractional ratio the window manager may round an
    // edge the other way than Qt did, and that pixel is no move.
    static bool moved(const Rect& wanted, const Rect& actual, double ratio) {
        const double left = std::round(wanted.x * ratio);
        const double top = std::round(wanted.y * ratio);
        const Rect asked{left, top, std::round(wanted.width * ratio), std::round(wanted.height * ratio)};
        const double rounding = ratio == std::floor(ratio) ? 0 : 1;
        const double threshold = Placement::moveThreshold * ratio + rounding;
        const auto off = [threshold](double a, double b) { return std::abs(a - b) > threshold; };
        return off(asked.minX(), actual.minX()) || off(asked.maxX(), actual.maxX()) ||
               off(asked.minY(), actual.minY()) || off(asked.maxY(), actual.maxY());
    }

    // The window, asked to be at `wanted`, is mapped at `actual` (as `moved`
    // takes them): the step to take now, or none when it is in place or
    // nothing is left to try.
    std::optional<Step> check(const Rect& wanted, const Rect& actual, double ratio = 1) {
        if (!moved(wanted, actual, ratio)) {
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
