/*
 * Checks how frame durations, counted in steps of a twelfth of a second, become key times, a frame
 * rate and start times, and how the easing helpers spread an offset over frames. Most cases are
 * tables of input and expected output, with extra ones for zero, negative and huge values.
 */
#include "hibit/FrameTiming.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kestrovan {
namespace {

using Steps = std::vector<std::int64_t>;

TEST(FrameTiming, KeyTimesStepsAndFrameRate) {
    struct Case {
        Steps given;
        Steps durations;
        std::vector<double> keyTimes;
        std::int64_t steps;
        float frameRate;
    };
    const Case cases[] = {
        {{}, {1}, {0, 1}, 1, 12.0f},
        {{0, -3, 2}, {1, 1, 2}, {0, 0.25, 0.5, 1}, 4, 12.0f},
        {{2, 4, 6}, {2, 4, 6}, {0, 2.0 / 12, 0.5, 1}, 12, 6.0f},
        {{5}, {5}, {0, 1}, 5, 2.4f},
        {{3, 6}, {3, 6}, {0, 3.0 / 9, 1}, 9, 4.0f},
    };
    for (const Case& c : cases) {
        const FrameTiming timing(c.given);
        EXPECT_EQ(timing.durations, c.durations);
        EXPECT_EQ(timing.keyTimes, c.keyTimes);
        EXPECT_EQ(timing.steps, c.steps);
        EXPECT_EQ(timing.frameRate, c.frameRate);
    }
    EXPECT_EQ(FrameTiming(Steps{}).duration(), 1.0 / 12);
    EXPECT_EQ(FrameTiming(Steps{2, 4, 6}).duration(), 1.0);
    EXPECT_EQ(FrameTiming::seconds(18), 1.5);
}

TEST(FrameTiming, CountAndStepsAndEquality) {
    // The arguments are frame count and steps per frame, and a zero in either counts as 1.
    EXPECT_EQ(FrameTiming(0, 3), FrameTiming(Steps{3}));
    EXPECT_EQ(FrameTiming(4, 0), FrameTiming(Steps{1, 1, 1, 1}));
    EXPECT_EQ(FrameTiming(Steps{2, 4}), FrameTiming(Steps{2, 4}));
    EXPECT_NE(FrameTiming(Steps{2, 4}), FrameTiming(Steps{2, 5}));
}

TEST(FrameTiming, StartOfAFrame) {
    const FrameTiming timing(Steps{2, 4, 6});
    EXPECT_EQ(timing.start(0), 0);
    // Indexes before the first frame give 0, and those past the last give the full duration, 12 /
    // 12 = 1 second.
    EXPECT_EQ(timing.start(-2), 0);
    EXPECT_EQ(timing.start(1), 2.0 / 12);
    EXPECT_EQ(timing.start(2), 0.5);
    EXPECT_EQ(timing.start(9), 1);
    EXPECT_EQ(timing.start(std::numeric_limits<std::int64_t>::max()), 1);
}

TEST(FrameTiming, HugeDurationsSaturateInsteadOfOverflowing) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const FrameTiming timing(Steps{max, max, 1});
    EXPECT_EQ(timing.steps, max);
    EXPECT_EQ(timing.keyTimes.back(), 1);
    // The sum stops at max, so the first frame alone already fills the whole time.
    EXPECT_EQ(timing.keyTimes[1], 1);
    EXPECT_EQ(timing.frameRate, 12.0f);
    EXPECT_EQ(timing.start(3), static_cast<double>(max) / 12);
    EXPECT_GT(timing.duration(), 0);
}

TEST(FrameTiming, EasingRoundsHalvesToEven) {
    struct Case {
        bool out;
        std::int64_t end;
        int steps;
        Steps offsets;
    };
    const Case cases[] = {
        {true, 10, 4, {10, 6, 2, 1}},  // 2.5 rounds to 2
        {true, 10, 0, {10}},
        {true, -5, 2, {-5, -1}},
        {true, 24, 6, {24, 17, 11, 6, 3, 1}},
        {true, 1, 2, {1, 0}},  // 0.25 rounds to 0
        {false, 10, 5, {0, 1, 2, 6, 10}},
        {false, 6, 3, {0, 2, 6}},  // 1.5 rounds to 2
        {false, -6, 3, {0, -2, -6}},
        {false, 10, 1, {10}},
        {false, 10, -4, {10}},
        {false, std::numeric_limits<std::int64_t>::max(), 2, {0, std::numeric_limits<std::int64_t>::max()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out ? FrameTiming::easeOut(c.end, c.steps) : FrameTiming::easeIn(c.end, c.steps), c.offsets)
            << (c.out ? "out " : "in ") << c.end << " " << c.steps;
    }
}

}  // namespace
}  // namespace kestrovan
