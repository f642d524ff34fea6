#include "LayersTestSupport.h"

#include "layers/Timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrovan::layers {
namespace {

using testing::ManualClock;

constexpr double frame = 1.0 / 60;

TEST(TimelineFrames, NowIsTheStartOfTheFrameTheClockIsIn) {
    ManualClock clock;
    const Timeline framed(clock.clock(), nullptr, frame);
    const Timeline continuous(clock.clock());
    struct Case {
        double clock;
        double now;
    };
    const Case cases[] = {
        {600 * frame, 600 * frame},                                             // a frame's start is its own
        {600 * frame + 0.004, 600 * frame}, {601 * frame - 1e-5, 600 * frame},  // the last moment of a frame
        {601 * frame, 601 * frame},         {10.5, 630 * frame},  // a time built otherwise still names its frame
    };
    for (const Case& c : cases) {
        clock.now = c.clock;
        EXPECT_DOUBLE_EQ(framed.now(), c.now) << c.clock;
        EXPECT_DOUBLE_EQ(continuous.now(), c.clock) << c.clock;
    }
}

// A change is seen at the start of the first frame at or after it, and the
// wait for it runs on the clock, not from the start of the current frame.
TEST(TimelineFrames, AChangeIsWaitedForUntilTheFrameThatShowsIt) {
    ManualClock clock;
    const Timeline framed(clock.clock(), nullptr, frame);
    const Timeline continuous(clock.clock());
    clock.now = 600 * frame + 0.004;
    struct Case {
        double change;
        double framedWait;
    };
    const Case cases[] = {
        {601 * frame, frame - 0.004},              // on a frame's start: that frame
        {601 * frame + 0.001, 2 * frame - 0.004},  // just after: the next one
        {600 * frame + 0.002, frame - 0.004},      // earlier in the current frame: the next one
        {603.5 * frame, 4 * frame - 0.004},
        {599.5 * frame, -0.004},  // its frame has begun: no wait
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(framed.secondsUntil(c.change), c.framedWait, 1e-9) << c.change;
        EXPECT_NEAR(continuous.secondsUntil(c.change), c.change - clock.now, 1e-12) << c.change;
    }
    const double never = std::numeric_limits<double>::infinity();
    EXPECT_EQ(framed.secondsUntil(never), never);
}

}  // namespace
}  // namespace kestrovan::layers
