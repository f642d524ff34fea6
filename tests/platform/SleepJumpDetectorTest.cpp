#include "platform/SleepJumpDetector.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(SleepJumpDetectorTest, WakesOncePerSleepUntilStopped) {
    double boot = 1000;
    double monotonic = 400;
    SleepJumpDetector detector({[&] { return boot; }, [&] { return monotonic; }}, 0, 3);
    int wakes = 0;
    ASSERT_TRUE(detector.start([&] { ++wakes; }));

    boot += 2;
    monotonic += 2;  // plain time passing
    detector.check();
    boot += 2.5;  // a short drift stays under the threshold
    detector.check();
    EXPECT_EQ(wakes, 0);

    boot += 3600;  // an hour asleep
    detector.check();
    detector.check();
    EXPECT_EQ(wakes, 1);

    detector.stop();
    boot += 3600;
    detector.check();
    EXPECT_EQ(wakes, 1);
    detector.stop();
}

}  // namespace
}  // namespace kestrovan
