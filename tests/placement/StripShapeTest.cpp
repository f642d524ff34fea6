/*
 * Checks the corner radius and the choice of rounded corners for a strip's height and notch.
 */
#include "placement/StripShape.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(StripShapeTest, radiusIsHalfTheHeightUpToTheNotchRadiusAndCornersFollowTheNotch) {
    struct Case {
        double height;
        bool notch;
        StripShape expected;
    };
    // Half the height reaches the limit of 8 at 16, so 37 also gives 8, and a negative height
    // gives 0.
    const Case cases[] = {
        {37, true, {StripShape::Corners::bottom, 8}}, {10, false, {StripShape::Corners::all, 5}},
        {16, false, {StripShape::Corners::all, 8}},   {0, true, {StripShape::Corners::bottom, 0}},
        {-4, false, {StripShape::Corners::all, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripShape::forPlacement(c.height, c.notch), c.expected) << c.height << " notch " << c.notch;
    }
}

}  // namespace
}  // namespace kestrovan
