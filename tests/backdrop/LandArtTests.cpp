/*
 * Pins the seeded generator, the coordinate hash, the lift ramp and the land seeds to fixed
 * numbers, because the drawn pixels depend on them.
 */
#include "backdrop/LandArt.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(Mulberry32, PublishedSequences) {
    struct Case {
        std::uint32_t seed;
        double draws[3];
    };
    const Case cases[] = {{0, {0.266429, 0.000330, 0.223272}}, {17, {0.677150, 0.192657, 0.531384}}};
    for (const Case& c : cases) {
        Mulberry32 generator(c.seed);
        for (double expected : c.draws) {
            EXPECT_NEAR(generator.next(), expected, 5e-7) << c.seed;
        }
    }
    // The state wraps at 2^32 and every draw stays below 1.
    Mulberry32 generator(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) {
        const double draw = generator.next();
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 1);
    }
}

TEST(UnitHash, KnownValuesAndWrapping) {
    EXPECT_EQ(unitHash(0, 0), 0);
    EXPECT_NEAR(unitHash(1, 0), 0.5081245, 5e-8);
    // Also covers a negative coordinate, which must hash without a special case.
    EXPECT_NEAR(unitHash(-4, 3), 0.0031342, 5e-8);
    // A negative x hashes like x + 2^32.
    EXPECT_EQ(unitHash(-4, 3), unitHash(static_cast<std::int32_t>(0xFFFFFFFCu), 3));
    EXPECT_NE(unitHash(5, 1), unitHash(5, 2));
}

TEST(LandArt, LiftIsZeroUnderTheSunSpansAndRisesOverTheRamp) {
    // The ramp is a smoothstep over 8 columns. At x = 60, 2 columns past the zero at 58, t = 2/8
    // and 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625.
    const std::pair<double, double> cases[] = {
        {30, 0},  {18, 0}, {58, 0},   {62, 0.5},  {60, 0.15625},  {66, 1},
        {100, 1}, {10, 1}, {14, 0.5}, {158, 0.5}, {210, 0.84375},
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_DOUBLE_EQ(LandArt::lift(x, LandArt::sunSpans, 8), expected) << x;
    }
    // Without spans nothing holds the lift down, so it is 1.
    EXPECT_EQ(LandArt::lift(5, {}, 8), 1);
}

TEST(LandArt, SeedsOfEveryLand) {
    EXPECT_EQ(LandArt::seeds(Land::ruins).far, 42u);
    EXPECT_EQ(LandArt::seeds(Land::forest).far, 17u);
    EXPECT_EQ(LandArt::seeds(Land::beach).ground, 51u);
    EXPECT_EQ(LandArt::seeds(Land::dungeon).ground, 31u);
}

}  // namespace
}  // namespace kestrovan
