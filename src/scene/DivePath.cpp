#include "scene/DivePath.h"

#include <algorithm>
#include <cmath>

namespace kestrovan::DivePath {

namespace {

constexpr double strikeX = 64;
constexpr double topLift = 14;

}  // namespace

std::vector<Step> steps(double x, int diveHit, int landFrames) {
    // The far slot starts rising later.
    const double c = x >= 182 ? 0.25 : 0;
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    // How far along the way out a point p lies, shifted by c. From x = 64
    // itself there is no way to go: the monster is at full height at once.
    const auto along = [&](double p) {
        const double span = x - strikeX;
        const double t = span == 0 ? 1 : ((x - p) / span - c) / (1 - c);
        return std::clamp(t, 0.0, 1.0);
    };
    const auto lift = [&](double p) { return std::round(topLift * smooth(along(p))); };
    const auto out = [&](int third) { return std::round(x + (strikeX - x) * third / 3); };
    const auto back = [&](int third) { return std::round(strikeX + (x - strikeX) * third / 3); };

    const double x1 = out(1);
    const double x2 = out(2);
    const double x3 = out(3);
    const double u1 = back(1);
    const double u2 = back(2);
    const double u3 = std::round(x);
    return {
        {"cue", 1, x, 0},
        {"fly", 1, x1, lift(x1)},
        {"fly", 2, x2, lift(x2)},
        {"fly", 3, x3, topLift},
        {"dive", diveHit, strikeX, topLift},
        {"dive", diveHit + 1, strikeX, topLift},
        {"flyback", 1, u1, lift(u1)},
        {"flyback", 2, u2, lift(u2)},
        {"flyback", 3, u3, lift(u3)},
        {"land", landFrames - 1, x, 0},
    };
}

}  // namespace kestrovan::DivePath
