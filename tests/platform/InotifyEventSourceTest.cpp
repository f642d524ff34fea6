#include "platform/InotifyEventSource.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;

// Long enough that a burst of writes lands in one batch even on a busy machine.
constexpr double latency = 0.3;

// Waits up to two seconds for `calls` to reach `count`.
bool waitFor(const std::atomic<int>& calls, int count) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (calls.load() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    return calls.load() >= count;
}

TEST(InotifyEventSourceTest, OneCallPerBatchOverSeveralFoldersAndNothingFromBefore) {
    TempFolder temp;
    const auto a = temp.path() / "projects";
    const auto b = temp.path() / "archived_sessions" / "deep";
    fs::create_directories(a);
    fs::create_directories(b);
    testing::writeText(a / "before.jsonl", "old\n");

    std::atomic<int> calls{0};
    InotifyEventSource source(latency);
    auto stream = source.startStream({a, temp.path() / "archived_sessions"}, [&] { ++calls; });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.load(), 0);

    testing::writeText(a / "one.jsonl", "1\n");
    testing::writeText(b / "two.jsonl", "2\n");
    fs::create_directories(a / "new" / "nested");
    testing::writeText(a / "one.jsonl", "1\n1\n");
    ASSERT_TRUE(waitFor(calls, 1));
    std::this_thread::sleep_for(std::chrono::duration<double>(latency * 2));
    EXPECT_EQ(calls.load(), 1);

    // A folder created while watching is watched too.
    testing::writeText(a / "new" / "nested" / "three.jsonl", "3\n");
    EXPECT_TRUE(waitFor(calls, 2));
    stream->stop();
}

TEST(InotifyEventSourceTest, NothingArrivesAfterStopAndStopTwiceIsHarmless) {
    TempFolder temp;
    std::atomic<int> calls{0};
    InotifyEventSource source(latency);
    auto stream = source.startStream({temp.path()}, [&] { ++calls; });
    testing::writeText(temp.path() / "pending.jsonl", "x\n");
    stream->stop();  // the batch still gathering is dropped
    const int afterStop = calls.load();
    testing::writeText(temp.path() / "later.jsonl", "x\n");
    std::this_thread::sleep_for(std::chrono::duration<double>(latency * 3));
    EXPECT_EQ(calls.load(), afterStop);
    EXPECT_LE(afterStop, 1);
    stream->stop();
}

TEST(InotifyEventSourceTest, RefusedStreamIsInert) {
    TempFolder temp;
    std::atomic<int> calls{0};
    InotifyEventSource source(0);
    auto stream = source.startStream({temp.path(), temp.path() / "missing"}, [&] { ++calls; });
    testing::writeText(temp.path() / "a.jsonl", "x\n");
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(calls.load(), 0);
    stream->stop();
    stream->stop();
}

}  // namespace
}  // namespace kestrovan
