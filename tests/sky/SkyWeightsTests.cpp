/*
 * Checks how the sun's elevation and hour angle become six weights, one per sky key. Elevation
 * moves the weight from night through twilight and day to noon, while the hour angle splits
 * twilight into dawn and dusk, and day into morning and afternoon. Fixed values pin down single
 * points, and a sweep over a grid checks that the weights stay a partition of one.
 */
#include "sky/SkyWeights.h"

#include <gtest/gtest.h>

#include <array>

namespace kestrovan {
namespace {

TEST(SkyWeights, WorkedValues) {
    struct Case {
        double elevation;
        double hourAngle;
        std::array<double, 6> expected;  // night, dawn, dusk, morning, afternoon, noon
    };
    // At elevation 29 half the weight is noon's and half is day's; hour angle 0 splits the day
    // half evenly, giving 0.25, 0.25 and 0.5. At 40 noon has everything, so the hour angle no
    // longer matters.
    const Case cases[] = {
        {-20, 33, {1, 0, 0, 0, 0, 0}},    {-12, -60, {1, 0, 0, 0, 0, 0}}, {-8, -60, {0.5, 0.5, 0, 0, 0, 0}},
        {-4, 60, {0, 0, 1, 0, 0, 0}},     {0, -60, {0, 1, 0, 0, 0, 0}},   {0, 60, {0, 0, 1, 0, 0, 0}},
        {6, -90, {0, 0.5, 0, 0.5, 0, 0}}, {18, 90, {0, 0, 0, 0, 1, 0}},   {29, 0, {0, 0, 0, 0.25, 0.25, 0.5}},
        {40, -123, {0, 0, 0, 0, 0, 1}},   {40, 123, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const SkyWeights weights = SkyWeights::at(c.elevation, c.hourAngle);
        ASSERT_EQ(weights.values.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(weights.values[i], c.expected[i], 1e-12)
                << "elevation " << c.elevation << " hour angle " << c.hourAngle << " key " << rawValue(allSkyKeys[i]);
        }
    }
}

TEST(SkyWeights, SideBlendsAroundNoonAndMidnight) {
    // The side is 1 before noon and 0 after it. Near noon the values fit 3t² - 2t³ over ten
    // degrees: at -2.5, t is 0.75 and the side 0.84375. Angles wrap, so 357.5 equals -2.5 and 720
    // equals 0.
    const std::pair<double, double> cases[] = {
        {357.5, 0.84375}, {-2.5, 0.84375}, {0, 0.5}, {2.5, 0.15625}, {175, 0},   {-175, 1},
        {180, 0.5},       {-180, 0.5},     {-90, 1}, {90, 0},        {720, 0.5}, {-400, 1},
    };
    for (const auto& [hourAngle, side] : cases) {
        EXPECT_DOUBLE_EQ(SkyWeights::side(hourAngle), side) << hourAngle;
    }
    // Dawn takes the side's share of the twilight level.
    EXPECT_DOUBLE_EQ(SkyWeights::at(0, 357.5).values[1], 0.84375);
}

TEST(SkyWeights, LiveListsThePositiveWeightsInKeyOrder) {
    const std::vector<SkyWeights::Live> expected{
        {SkyKey::morning, 0.25}, {SkyKey::afternoon, 0.25}, {SkyKey::noon, 0.5}};
    EXPECT_EQ(SkyWeights::at(29, 0).live(), expected);
    EXPECT_EQ(SkyWeights::at(-20, 0).live(), (std::vector<SkyWeights::Live>{{SkyKey::night, 1}}));
    // Pairs stop at the shorter of the keys and the values.
    EXPECT_EQ((SkyWeights{{0, 0.5}}).live(), (std::vector<SkyWeights::Live>{{SkyKey::dawn, 0.5}}));
    // The seventh value has no key to pair with, so its weight is dropped.
    EXPECT_TRUE((SkyWeights{{0, 0, 0, 0, 0, 0, 1}}).live().empty());
}

TEST(SkyWeights, EveryPositionGivesAPartitionOfOne) {
    for (double elevation = -30; elevation <= 50; elevation += 0.25) {
        for (double hourAngle = -180; hourAngle < 180; hourAngle += 1.25) {
            const SkyWeights weights = SkyWeights::at(elevation, hourAngle);
            double sum = 0;
            std::size_t nonZero = 0;
            for (double w : weights.values) {
                ASSERT_GE(w, 0);
                ASSERT_LE(w, 1);
                sum += w;
                nonZero += w != 0 ? 1 : 0;
            }
            ASSERT_NEAR(sum, 1, 1e-12) << elevation << " " << hourAngle;
            // Four is reached when twilight and day overlap near hour angle 0: dawn, dusk, morning
            // and afternoon.
            ASSERT_LE(nonZero, 4u);
            const auto live = weights.live();
            ASSERT_EQ(live.size(), nonZero);
            for (std::size_t i = 0; i < live.size(); ++i) {
                ASSERT_GT(live[i].weight, 0);
                // Relies on the enum's numeric values being the indexes into the weights.
                ASSERT_EQ(live[i].weight, weights.values[static_cast<std::size_t>(live[i].key)]);
                if (i > 0) {
                    ASSERT_LT(live[i - 1].key, live[i].key);
                }
            }
        }
    }
}

TEST(SkyKey, RawValuesRoundTrip) {
    for (SkyKey key : allSkyKeys) {
        EXPECT_EQ(skyKeyFromRaw(rawValue(key)), key);
    }
    EXPECT_EQ(rawValue(SkyKey::afternoon), "afternoon");
    EXPECT_FALSE(skyKeyFromRaw("Noon"));
}

}  // namespace
}  // namespace kestrovan
