/*
 * Checks the three ways of running work later: on the loop's own thread, on a serial queue and
 * after a delay. Work is posted, the test waits until it has run, and then the recorded order is
 * compared.
 */
#include "platform/DelayedCalls.h"
#include "platform/EventLoop.h"
#include "platform/SerialQueue.h"

#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::chrono_literals;

TEST(EventLoopTest, RunsPostedWorkAndTimersOnTheLoopThread) {
    EventLoop loop;
    const auto loopThread = std::this_thread::get_id();
    std::vector<int> order;
    int ticks = 0;
    bool sameThread = true;
    // The thread is joined before the next post, which fixes the expected order 1, 2.
    std::thread([&] { loop.post([&] { order.push_back(1); }); }).join();
    loop.post([&] { order.push_back(2); });
    auto timer = loop.startRepeatingTimer(0.01, 0, [&] {
        ++ticks;
        sameThread = sameThread && std::this_thread::get_id() == loopThread;
    });
    // The time limit turns a timer that never fires into a failed test instead of a hang.
    EXPECT_TRUE(loop.runUntil([&] { return ticks >= 3; }, testing::hangGuard));
    timer->invalidate();
    const int stopped = ticks;
    // Timers fire in the order they are due: by the time one of three of its
    // periods fires, the stopped timer would have fired again.
    bool marked = false;
    auto mark = loop.startRepeatingTimer(0.03, 0, [&] { marked = true; });
    EXPECT_TRUE(loop.runUntil([&] { return marked; }, testing::hangGuard));
    mark->invalidate();
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(sameThread);
}

TEST(SerialQueueTest, RunsInOrderAndMayEndFromItsOwnItem) {
    auto queue = std::make_shared<SerialQueue>("test");
    std::vector<int> order;
    // Set by the last item. Once this thread reads true, the earlier items' writes to order are
    // visible to it as well.
    std::atomic<bool> done{false};
    for (int i = 0; i < 50; ++i) {
        queue->post([&order, i] { order.push_back(i); });
    }
    std::weak_ptr<SerialQueue> weak = queue;
    // The item holds a share of the queue, which keeps it alive after the reset below.
    queue->post([&done, weak, held = queue]() mutable {
        EXPECT_TRUE(held->isCurrent());
        done = true;
    });
    queue.reset();
    // The last owner lets go inside the queue's own item: no deadlock.
    while (!done) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(DelayedCallsTest, CallsInDueOrderAndDropsThePendingAtTheEnd) {
    std::vector<int> order;
    std::atomic<int> count{0};
    {
        DelayedCalls calls;
        calls.after(0.03, [&] {
            order.push_back(2);
            ++count;
        });
        // Added second but due first, so it must run before the call above.
        calls.after(0, [&] {
            order.push_back(1);
            ++count;
        });
        // Far from due when the block ends: destroying calls must drop it without waiting, so 3
        // never reaches order.
        calls.after(60, [&] {
            order.push_back(3);
            ++count;
        });
        while (count < 2) {
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kestrovan
