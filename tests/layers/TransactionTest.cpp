/*
 * Checks when the completion block of a transaction runs, using a hand-set clock and a main queue
 * that runs only on request. An animation added between begin and commit holds back the block set
 * there; a timeline tick finds the transactions that are due and posts their blocks, and draining
 * the queue runs them. The blocks append their names to a shared list, so a test can check both
 * whether and in which order they ran.
 */
#include "LayersTestSupport.h"

#include "layers/Layer.h"
#include "layers/Timeline.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestrovan::layers {
namespace {

using testing::ManualClock;

class TransactionTest : public ::testing::Test {
protected:
    ManualClock clock;
    ManualMainQueue mainQueue;
    // Built from the clock and the queue, so it is declared after both and destroyed before them.
    // The scope below follows it for the same reason.
    Timeline timeline{clock.clock(), &mainQueue};
    Timeline::Scope scope{timeline};
    std::vector<std::string> ran;

    // Ends at begin + duration, the time the tests reckon with: step(1, 2.5) ends at 3.5.
    static KeyframeAnimation step(double begin, double duration) {
        KeyframeAnimation a;
        a.keyPath = "opacity";
        a.values = std::vector<double>{0.5};
        a.beginTime = begin;
        a.duration = duration;
        return a;
    }

    // The name is copied into the block, but the list is reached through the fixture, so a block
    // must not run after its fixture is gone.
    std::function<void()> note(std::string name) {
        return [this, name] { ran.push_back(name); };
    }

    // Ticks at `t` and runs what was posted to the main queue.
    void tickAt(double t) {
        clock.now = t;
        timeline.tick(t);
        mainQueue.runAll();
    }
};

TEST_F(TransactionTest, CompletionRunsOnTheMainQueueOnceItsLastAnimationEnds) {
    const LayerRef a = Layer::make();
    const LayerRef b = Layer::make();
    Transaction::begin();
    Transaction::setCompletionBlock(note("done"));
    a->addAnimation(step(1, 1), "x");
    b->addAnimation(step(1, 2.5), "x");
    Transaction::commit();
    // The later of the two ends counts: 1 + 1 = 2 for a, 1 + 2.5 = 3.5 for b.
    EXPECT_DOUBLE_EQ(timeline.nextCompletion(), 3.5);

    tickAt(2);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(a->animation("x"));  // finished animations leave their layers
    EXPECT_TRUE(b->animation("x"));
    // Ticks without draining the queue, which tickAt would do, to tell posting the block from
    // running it.
    clock.now = 3.5;
    timeline.tick(3.5);
    EXPECT_TRUE(ran.empty()) << "the block waits for the main queue";
    mainQueue.runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"done"}));
    tickAt(10);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(timeline.waitingCompletions(), 0u);
}

TEST_F(TransactionTest, RemovingTheAnimationOrHavingNoneCompletesAtTheNextTick) {
    const LayerRef layer = Layer::make();
    KeyframeAnimation loop = step(0, 1);
    loop.repeatCount = repeatForever;
    Transaction::begin();
    Transaction::setCompletionBlock(note("loop"));
    layer->addAnimation(loop, "loop");
    Transaction::commit();
    Transaction::begin();
    Transaction::setCompletionBlock(note("empty"));
    Transaction::commit();

    // The empty transaction is due at once, and that earliest time wins over the endless loop,
    // which on its own reports plus infinity.
    EXPECT_EQ(timeline.nextCompletion(), -std::numeric_limits<double>::infinity());
    tickAt(100);
    EXPECT_EQ(ran, (std::vector<std::string>{"empty"}));
    EXPECT_EQ(timeline.nextCompletion(), std::numeric_limits<double>::infinity());
    layer->removeAnimation("loop");
    // Removal alone runs nothing; the next tick notices it.
    tickAt(100.01);
    EXPECT_EQ(ran, (std::vector<std::string>{"empty", "loop"}));

    // Replacing under the same key counts as removal too; so does the layer going away.
    LayerRef gone = Layer::make();
    Transaction::begin();
    Transaction::setCompletionBlock(note("replaced"));
    layer->addAnimation(step(200, 5), "once");
    gone->addAnimation(step(200, 5), "once");
    Transaction::commit();
    // Both step(200, 5) animations would have ended at 205. One is replaced and the other goes
    // with its layer, so the tick at 101 already completes the transaction.
    layer->addAnimation(step(200, 50), "once");
    gone.reset();
    tickAt(101);
    EXPECT_EQ(ran.back(), "replaced");
}

TEST_F(TransactionTest, HeldAnimationsStayButStillCompleteAtTheirEnd) {
    const LayerRef layer = Layer::make();
    KeyframeAnimation hold = step(1, 1);
    hold.fillMode = FillMode::forwards;
    hold.removedOnCompletion = false;
    Transaction::begin();
    Transaction::setCompletionBlock(note("held"));
    layer->addAnimation(hold, "once");
    Transaction::commit();
    tickAt(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"held"}));
    EXPECT_TRUE(layer->animation("once"));
    // Long after its end at 2 the held animation still supplies its value.
    EXPECT_DOUBLE_EQ(layer->presented(50).opacity, 0.5);
}

TEST_F(TransactionTest, DueCompletionsRunByEndTimeThenInTheOrderTheTransactionsBegan) {
    const LayerRef layer = Layer::make();
    auto open = [&](const std::string& name, double end) {
        Transaction::begin();
        Transaction::setCompletionBlock(note(name));
        layer->addAnimation(step(end - 1, 1), "");
        Transaction::commit();
    };
    // Opened with ends 3, 2, 2 and made due together by one tick at 5, so the order comes from
    // sorting and not from separate ticks. The two that end at 2 keep their opening order.
    open("late", 3);
    open("early", 2);
    open("early too", 2);
    tickAt(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "early too", "late"}));
}

TEST_F(TransactionTest, NestedTransactionsEachWaitForWhatWasAddedInsideThem) {
    const LayerRef layer = Layer::make();
    Transaction::begin();
    Transaction::setCompletionBlock(note("outer"));
    layer->addAnimation(step(0, 1), "a");
    Transaction::begin();
    Transaction::setCompletionBlock(note("inner"));
    layer->addAnimation(step(0, 3), "b");
    Transaction::commit();
    Transaction::commit();
    Transaction::commit();  // one commit too many does nothing

    // The outer transaction's own animation ended at 1, yet it still waits for the one added in
    // the nested transaction, which ends at 3.
    tickAt(1.5);
    EXPECT_TRUE(ran.empty());
    tickAt(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));  // both end at 3; the outer one began first
}

}  // namespace
}  // namespace kestrovan::layers
