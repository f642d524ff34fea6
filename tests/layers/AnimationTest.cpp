#include "LayersTestSupport.h"

#include "layers/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrovan::layers {
namespace {

using testing::ManualClock;

class AnimationTest : public ::testing::Test {
protected:
    ManualClock clock;
    Timeline timeline{clock.clock()};
    Timeline::Scope scope{timeline};
    LayerRef layer = Layer::make();

    static KeyframeAnimation opacities(std::vector<double> values, std::vector<double> keyTimes, double begin,
                                       double duration) {
        KeyframeAnimation a;
        a.keyPath = "opacity";
        a.values = std::move(values);
        a.keyTimes = std::move(keyTimes);
        a.beginTime = begin;
        a.duration = duration;
        return a;
    }

    double opacityAt(double t) const { return layer->presented(t).opacity; }
};

TEST_F(AnimationTest, KeyframeShowsEachValueFromItsKeyTimeUpToTheNext) {
    layer->setOpacity(1);
    // Steps of 2, 1 and 3 twelfths from t = 100, as sprite timings build them.
    layer->addAnimation(opacities({0.1, 0.2, 0.3}, {0, 2.0 / 6, 3.0 / 6, 1}, 100, 6.0 / 12), "once");
    const struct {
        double t;
        double opacity;
    } cases[] = {
        {99.99, 1},
        {100, 0.1},
        {100 + 1.0 / 12, 0.1},
        {100 + 2.0 / 12, 0.2},
        {100 + 2.999 / 12, 0.2},
        {100 + 3.0 / 12, 0.3},
        {100 + 5.99 / 12, 0.3},
        {100 + 6.0 / 12, 1},
        {200, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(opacityAt(c.t), c.opacity) << "t = " << c.t;
    }
}

TEST_F(AnimationTest, MismatchedKeyTimesAndValuesStayInRange) {
    // More values than key times: the values without a key time never show.
    layer->addAnimation(opacities({0.1, 0.2, 0.3, 0.4}, {0, 0.5}, 10, 1), "a");
    EXPECT_DOUBLE_EQ(opacityAt(10.25), 0.1);
    EXPECT_DOUBLE_EQ(opacityAt(10.75), 0.2);
    // More key times than values: the last value holds to the end.
    layer->addAnimation(opacities({0.5, 0.6}, {0, 0.2, 0.4, 0.6, 1}, 20, 1), "b");
    EXPECT_DOUBLE_EQ(opacityAt(20.9), 0.6);
    // No key times: the values share the cycle evenly.
    layer->addAnimation(opacities({0.7, 0.8}, {}, 30, 1), "c");
    EXPECT_DOUBLE_EQ(opacityAt(30.49), 0.7);
    EXPECT_DOUBLE_EQ(opacityAt(30.5), 0.8);
}

TEST_F(AnimationTest, LoopWithTimeOffsetStartsInsideItsCycleAndRepeatsForever) {
    KeyframeAnimation loop = opacities({0.1, 0.2, 0.3, 0.4}, {0, 0.25, 0.5, 0.75, 1}, 50, 4.0 / 12);
    loop.repeatCount = repeatForever;
    loop.timeOffset = 1.0 / 12;  // one step into the cycle
    layer->addAnimation(loop, "loop");
    EXPECT_DOUBLE_EQ(opacityAt(49.9), 1);
    EXPECT_DOUBLE_EQ(opacityAt(50), 0.2);
    EXPECT_DOUBLE_EQ(opacityAt(50 + 2.0 / 12), 0.4);
    EXPECT_DOUBLE_EQ(opacityAt(50 + 3.0 / 12), 0.1);
    EXPECT_DOUBLE_EQ(opacityAt(50 + 4.0 / 12), 0.2);
    // A long way on, still in step: 1200 steps later is 300 whole cycles.
    EXPECT_DOUBLE_EQ(opacityAt(50 + 1200.0 / 12 + 2.0 / 12), 0.4);
}

TEST_F(AnimationTest, FillModesHoldTheFirstValueBeforeAndTheLastAfter) {
    const struct {
        FillMode fill;
        bool removed;
        double before;
        double after;
    } cases[] = {
        {FillMode::none, false, 1, 1},
        {FillMode::backwards, false, 0.2, 1},
        {FillMode::forwards, false, 1, 0.4},
        {FillMode::both, false, 0.2, 0.4},
        // Removed on completion, nothing holds after the end.
        {FillMode::both, true, 0.2, 1},
    };
    for (const auto& c : cases) {
        KeyframeAnimation a = opacities({0.2, 0.3, 0.4}, {0, 0.5, 0.75, 1}, 10, 1);
        a.fillMode = c.fill;
        a.removedOnCompletion = c.removed;
        layer->addAnimation(a, "fill");
        EXPECT_DOUBLE_EQ(opacityAt(5), c.before) << static_cast<int>(c.fill);
        EXPECT_DOUBLE_EQ(opacityAt(11), c.after) << static_cast<int>(c.fill);
        EXPECT_DOUBLE_EQ(opacityAt(10.6), 0.3);
    }
}

TEST_F(AnimationTest, AdditiveOffsetsAddToTheModelAndLeaveItWhenDone) {
    layer->setPosition({40, 8});
    KeyframeAnimation shake;
    shake.keyPath = "position.x";
    shake.values = std::vector<double>{2, -2};
    shake.additive = true;
    shake.beginTime = 1;
    shake.duration = 2.0 / 12;
    layer->addAnimation(shake, "shake");
    KeyframeAnimation hop;
    hop.keyPath = "position";
    hop.values = std::vector<Point>{{1, 6}};
    hop.additive = true;
    hop.beginTime = 1;
    hop.duration = 1;
    layer->addAnimation(hop, "hop");

    EXPECT_EQ(layer->presented(1).position, (Point{43, 14}));
    EXPECT_EQ(layer->presented(1 + 1.0 / 12).position, (Point{39, 14}));
    EXPECT_EQ(layer->presented(1.5).position, (Point{41, 14}));
    EXPECT_EQ(layer->presented(2).position, (Point{40, 8}));
    EXPECT_EQ(layer->position(), (Point{40, 8}));
}

TEST_F(AnimationTest, LaterAnimationsCoverEarlierOnesAndAKeyReplacesItsAnimation) {
    KeyframeAnimation loop = opacities({0.5}, {0, 1}, 0.5, 1);
    loop.repeatCount = repeatForever;
    layer->addAnimation(loop, "loop");
    layer->addAnimation(opacities({0.9}, {0, 1}, 2, 1), "once");
    EXPECT_DOUBLE_EQ(opacityAt(1), 0.5);
    EXPECT_DOUBLE_EQ(opacityAt(2.5), 0.9);
    EXPECT_DOUBLE_EQ(opacityAt(3.5), 0.5);  // the one-shot ended: the loop shows again

    // The same key replaces: the new loop shows and sits after "once".
    loop.values = std::vector<double>{0.25};
    layer->addAnimation(loop, "loop");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"once", "loop"}));
    EXPECT_DOUBLE_EQ(opacityAt(2.5), 0.25);

    // An additive animation added later adds to what the earlier ones show.
    KeyframeAnimation fade = opacities({-0.05}, {0, 1}, 0.5, 10);
    fade.additive = true;
    layer->addAnimation(fade, "fade");
    EXPECT_DOUBLE_EQ(opacityAt(1), 0.2);
}

TEST_F(AnimationTest, GroupTimesItsChildrenFromItsOwnStart) {
    layer->setOpacity(0);
    AnimationGroup group;
    group.beginTime = 10;
    group.duration = 1;
    group.fillMode = FillMode::forwards;
    group.removedOnCompletion = false;
    group.animations.push_back(opacities({1}, {0, 1}, 0, 1));
    KeyframeAnimation rise;
    rise.keyPath = "position.y";
    rise.values = std::vector<double>{3, 6};
    rise.keyTimes = {0, 0.5, 1};
    rise.additive = true;
    rise.beginTime = 0.5;  // half a second into the group
    rise.duration = 0.5;
    group.animations.push_back(rise);
    layer->addAnimation(group, "oneShot");

    EXPECT_DOUBLE_EQ(opacityAt(9.9), 0);
    EXPECT_DOUBLE_EQ(opacityAt(10), 1);
    EXPECT_DOUBLE_EQ(layer->presented(10.4).position.y, 0);
    EXPECT_DOUBLE_EQ(layer->presented(10.5).position.y, 3);
    EXPECT_DOUBLE_EQ(layer->presented(10.75).position.y, 6);
    // Held at its end, the group keeps the last values of the children that end with it.
    EXPECT_DOUBLE_EQ(opacityAt(30), 1);
    EXPECT_DOUBLE_EQ(layer->presented(30).position.y, 6);

    // Its steps, on the layer's clock; its end holds the look it had, so it is no change.
    constexpr double never = std::numeric_limits<double>::infinity();
    const struct {
        double t;
        double next;
    } steps[] = {{9, 10}, {10.1, 10.5}, {10.6, 10.75}, {10.8, never}};
    for (const auto& step : steps) {
        const double next = layer->nextChange(step.t);
        EXPECT_TRUE(next == step.next || std::abs(next - step.next) < 1e-12) << step.t << ": " << next;
    }
    EXPECT_EQ(layer->nextChange(11), never);
}

TEST_F(AnimationTest, BeginTimeZeroMeansTheMomentOfAdding) {
    clock.now = 7;
    layer->addAnimation(opacities({0.3}, {0, 1}, 0, 1), "now");
    EXPECT_DOUBLE_EQ(timingOf(*layer->animation("now")).beginTime, 7);
    EXPECT_DOUBLE_EQ(opacityAt(7.5), 0.3);
}

TEST_F(AnimationTest, AnimationsThatCannotPlayAreRefused) {
    KeyframeAnimation unknown = opacities({1}, {}, 0, 1);
    unknown.keyPath = "transform.scale";
    KeyframeAnimation wrongKind = opacities({1}, {}, 0, 1);
    wrongKind.keyPath = "position";
    const KeyframeAnimation noLength = opacities({1}, {}, 0, 0);
    KeyframeAnimation negativeRepeat = opacities({1}, {}, 0, 1);
    negativeRepeat.repeatCount = -1;
    KeyframeAnimation nanBegin = opacities({1}, {}, std::nan(""), 1);
    const KeyframeAnimation nanKeyTime = opacities({1}, {0, std::nan("")}, 0, 1);
    AnimationGroup badChild;
    badChild.duration = 1;
    badChild.animations.push_back(unknown);
    for (const Animation& animation :
         {Animation{unknown}, Animation{wrongKind}, Animation{noLength}, Animation{negativeRepeat}, Animation{nanBegin},
          Animation{nanKeyTime}, Animation{badChild}}) {
        EXPECT_THROW(layer->addAnimation(animation, "bad"), std::invalid_argument);
    }
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(AnimationTest, NextChangeIsTheNextStepThatShowsSomethingElse) {
    constexpr double never = std::numeric_limits<double>::infinity();
    EXPECT_EQ(layer->nextChange(0), never);
    // Values 0.1, 0.1, 0.2 in thirds of a second from 3: the second third shows no change.
    layer->addAnimation(opacities({0.1, 0.1, 0.2}, {}, 3, 1), "steps");
    EXPECT_DOUBLE_EQ(layer->nextChange(1), 3);
    EXPECT_NEAR(layer->nextChange(3), 3 + 2.0 / 3, 1e-12);
    EXPECT_NEAR(layer->nextChange(3.7), 4, 1e-12);
    EXPECT_EQ(layer->nextChange(4), never);

    KeyframeAnimation loop = opacities({0.5, 0.6}, {0, 0.25, 1}, 10, 1);
    loop.repeatCount = repeatForever;
    layer->addAnimation(loop, "loop");
    EXPECT_NEAR(layer->nextChange(10.1), 10.25, 1e-12);
    EXPECT_NEAR(layer->nextChange(10.5), 11, 1e-12);
    EXPECT_NEAR(layer->nextChange(1000.5), 1001, 1e-9);
}

TEST_F(AnimationTest, NextChangeSkipsStepsHiddenUnderALaterAnimation) {
    constexpr double never = std::numeric_limits<double>::infinity();
    // An idle loop stepping every quarter second, from 10.
    KeyframeAnimation idle = opacities({0.5, 0.6}, {}, 10, 0.5);
    idle.repeatCount = repeatForever;
    layer->addAnimation(idle, "loop");
    // An attack over it from 11.1 to 12.1: first the 0.5 that shows already, 0.9 from 11.6.
    layer->addAnimation(opacities({0.5, 0.9}, {0, 0.5, 1}, 11.1, 1), "attack");
    const struct {
        double t;
        double next;
    } steps[] = {
        {10.1, 10.25},
        {11, 11.6},  // the attack's begin, and the loop's steps under it, show nothing new
        {11.7, 12.1},
        {12.1, 12.25},
    };
    for (const auto& step : steps) {
        EXPECT_NEAR(layer->nextChange(step.t), step.next, 1e-9) << step.t;
    }

    // An end that gives back the value it showed is no change either.
    layer->removeAllAnimations();
    KeyframeAnimation still = opacities({0.3}, {}, 20, 1);
    still.repeatCount = repeatForever;
    layer->addAnimation(still, "loop");
    KeyframeAnimation hold = opacities({0.7, 0.3}, {0, 0.5, 1}, 21, 1);
    layer->addAnimation(hold, "once");
    EXPECT_NEAR(layer->nextChange(20.5), 21, 1e-9);
    EXPECT_NEAR(layer->nextChange(21.1), 21.5, 1e-9);
    EXPECT_EQ(layer->nextChange(21.6), never);
    EXPECT_EQ(layer->nextOpacityChange(21.6), never);
}

}  // namespace
}  // namespace kestrovan::layers
