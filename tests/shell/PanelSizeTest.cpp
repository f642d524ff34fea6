#include "shell/PanelSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrovan {
namespace {

// Whether the software scene graph shows a window of `points` to its last
// device pixel at `twentieths` / 20 device pixels a point, in exact sums:
// where the points end on a whole pixel, past the last pixel's centre, or on
// it at a ratio exact in binary (a whole number of quarters; at another,
// 1.9, the painter's sums end a hair short of it).
bool lastPixelShown(int points, int twentieths) {
    const int over = points * twentieths % 20;
    return over == 0 || over > 10 || (over == 10 && twentieths % 5 == 0);
}

// At every desktop scale from 1 to 2.5 and each Text size, a content of any
// height (and the panel's width) gets a window no smaller than itself: the
// least such size shown to its last pixel, at most 10 points larger (at
// 1.05, 1.95 and 2.05).
TEST(PanelSize, TheWindowIsTheLeastWholeSizeNotBelowItsContent) {
    int most = 0;
    for (int twentieths = 20; twentieths <= 50; ++twentieths) {
        const double ratio = twentieths / 20.0;
        for (const double textSize : {1.0, 1.25, 1.5}) {
            for (int content = 80; content <= 460; ++content) {
                const int points = static_cast<int>(std::lround(content * textSize));
                const int window = shownWhole(points, ratio);
                const std::string where = "at " + std::to_string(ratio) + " for " + std::to_string(points);
                ASSERT_GE(window, points) << where;
                ASSERT_TRUE(lastPixelShown(window, twentieths)) << where << ": " << window;
                for (int smaller = points; smaller < window; ++smaller) {
                    ASSERT_FALSE(lastPixelShown(smaller, twentieths)) << where << ": " << smaller << " shows whole";
                }
                most = std::max(most, window - points);
            }
        }
    }
    EXPECT_EQ(most, 10);
}

}  // namespace
}  // namespace kestrovan
