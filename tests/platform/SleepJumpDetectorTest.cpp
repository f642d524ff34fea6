#include "platform/ManualMainQueue.h"
#include "platform/SleepJumpDetector.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(SleepJumpDetectorTest, WakesOncePerSleepOnTheMainQueue) {
    double boot = 1000;
    double monotonic = 400;
    auto main = std::make_shared<ManualMainQueue>();
    SleepJumpDetector detector(main, {[&] { return boot; }, [&] { return monotonic; }}, 0, 3);
    int first = 0;
    int second = 0;
    detector.observeWake([&] { ++first; });
    const auto removed = detector.observeWake([&] { ++second; });

    boot += 2;
    monotonic += 2;  // plain time passing
    detector.check();
    boot += 2.5;     // a short drift stays under the threshold
    detector.check();
    EXPECT_EQ(main->runAll(), 0u);

    boot += 3600;  // an hour asleep
    detector.check();
    detector.check();
    detector.removeObserver(removed);  // removed before its wake-up ran
    main->runAll();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace kestrovan
