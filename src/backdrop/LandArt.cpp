/*
 * Takes the smallest eased edge distance over all spans, so column 62 beside 18 to 58 with ramp 8
 * gives 0.5.
 */
#include "backdrop/LandArt.h"

#include <algorithm>

namespace kestrovan {

double LandArt::lift(double x, std::span<const Span> spans, double ramp) {
    double result = 1;
    for (const Span& span : spans) {
        double e = std::max(span.lo - x, x - span.hi) / ramp;
        e = std::clamp(e, 0.0, 1.0);
        result = std::min(result, e * e * (3 - 2 * e));
    }
    return result;
}

}  // namespace kestrovan
