#include "platform/InotifyEventSource.h"

#include "support/HangGuard.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/inotify.h>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;

// Long enough that a burst of writes lands in one batch even on a busy machine.
constexpr double latency = 0.3;
// For tests that only ask whether a batch follows.
constexpr double quick = 0.1;

// Waits up to `within` (by default only as long as the hang guard) for
// `calls` to reach `count`.
bool waitFor(const std::atomic<int>& calls, int count, std::chrono::duration<double> within = testing::hangGuard) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(within);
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
    // A missing folder is waited for in its parent; one whose parent is
    // missing too cannot be.
    auto stream = source.startStream({temp.path(), temp.path() / "missing" / "deeper"}, [&] { ++calls; });
    testing::writeText(temp.path() / "a.jsonl", "x\n");
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(calls.load(), 0);
    stream->stop();
    stream->stop();
}

// Waits until no call has arrived for two quick latencies (up to two
// seconds), so that what follows starts a batch of its own.
int quiet(const std::atomic<int>& calls) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    int seen = calls.load();
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - lastChange < std::chrono::duration<double>(quick * 2)) {
        std::this_thread::sleep_for(10ms);
        if (calls.load() != seen) {
            seen = calls.load();
            lastChange = std::chrono::steady_clock::now();
        }
    }
    return seen;
}

// Appends to `file` (making its folder) and reports whether a batch followed
// within `within` (by default only as long as the hang guard).
bool appendIsReported(const std::atomic<int>& calls, const fs::path& file,
                      std::chrono::duration<double> within = testing::hangGuard) {
    const int before = quiet(calls);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::app) << "more\n";
    return waitFor(calls, before + 1, within);
}

int maxQueuedEvents() {
    int value = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> value;
    return value;
}

TEST(InotifyEventSourceTest, AFolderCreatedWhileTheQueueOverflowsIsWatched) {
    TempFolder temp;
    const auto root = temp.path() / "projects";
    fs::create_directories(root);

    // The first batch holds the stream's thread until the test lets it go, so
    // the kernel's queue fills up behind it.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<int> calls{0};
    InotifyEventSource source(quick);
    auto stream = source.startStream({root}, [&] {
        if (++calls == 1) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return go; });
        }
    });
    testing::writeText(root / "first.jsonl", "1\n");
    ASSERT_TRUE(waitFor(calls, 1));

    {
        // Alternate between two files so that the kernel cannot merge events.
        std::ofstream a(root / "a.jsonl");
        std::ofstream b(root / "b.jsonl");
        for (int i = 0; i < maxQueuedEvents() + 100; ++i) {
            (i % 2 == 0 ? a : b) << 'x' << std::flush;
        }
    }
    fs::create_directories(root / "-home-u-late");
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();

    EXPECT_TRUE(waitFor(calls, 2));  // the overflow is one batch
    EXPECT_TRUE(appendIsReported(calls, root / "-home-u-late" / "session.jsonl"));
    stream->stop();
}

TEST(InotifyEventSourceTest, AFolderThatGoesAwayAndComesBackIsWatchedAgain) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root, const fs::path& aside)> goAway;
        std::function<void(const fs::path& root, const fs::path& aside)> comeBack;
    };
    const Case cases[] = {
        {"removed and made again", [](const auto& root, const auto&) { fs::remove_all(root); },
         [](const auto& root, const auto&) { fs::create_directories(root / "2026" / "12"); }},
        {"moved away and back", [](const auto& root, const auto& aside) { fs::rename(root, aside); },
         [](const auto& root, const auto& aside) { fs::rename(aside, root); }},
        {"replaced by a prepared tree",
         [](const auto& root, const auto& aside) {
             fs::remove_all(root);
             fs::create_directories(aside / "2026" / "12");
         },
         [](const auto& root, const auto& aside) { fs::rename(aside, root); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const auto root = temp.path() / "sessions";
        const auto aside = temp.path() / "aside";
        fs::create_directories(root / "2026" / "12");
        std::atomic<int> calls{0};
        InotifyEventSource source(quick);
        auto stream = source.startStream({root, temp.path() / "archived_sessions"}, [&] { ++calls; });

        const int before = quiet(calls);
        c.goAway(root, aside);
        EXPECT_TRUE(waitFor(calls, before + 1));  // the folder's going is a change
        EXPECT_FALSE(appendIsReported(calls, aside / "elsewhere.jsonl", std::chrono::duration<double>(quick * 5)));
        const int gone = quiet(calls);
        c.comeBack(root, aside);
        EXPECT_TRUE(waitFor(calls, gone + 1));  // and so is its return
        EXPECT_TRUE(appendIsReported(calls, root / "2026" / "12" / "rollout.jsonl"));
        // The folder that was missing from the start is waited for as well.
        EXPECT_TRUE(appendIsReported(calls, temp.path() / "archived_sessions" / "old.jsonl"));
        stream->stop();
    }
}

// A folder that comes back in the moment between the stream's failed look at
// it and the watch on its parent, where no event can tell of it.
TEST(InotifyEventSourceTest, AFolderBackJustBeforeItsParentIsWatchedIsWatched) {
    struct Case {
        const char* name;
        bool missingAtStart;
    };
    for (const Case c : {Case{"missing at the start", true}, Case{"removed while watched", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const auto root = temp.path() / "sessions";
        const auto transcript = root / "2026" / "12" / "rollout.jsonl";
        if (!c.missingAtStart) {
            fs::create_directories(root);
        }
        std::atomic<bool> madeAgain{false};
        const auto addWatch = [&](int instance, const fs::path& folder, std::uint32_t mask) {
            if (folder == temp.path() && !madeAgain.exchange(true)) {
                fs::create_directories(transcript.parent_path());
                testing::writeText(transcript, "1\n");
            }
            return ::inotify_add_watch(instance, folder.c_str(), mask);
        };
        std::atomic<int> calls{0};
        InotifyEventSource source(quick, addWatch);
        auto stream = source.startStream({root}, [&] { ++calls; });
        if (!c.missingAtStart) {
            quiet(calls);
            fs::remove_all(root);
            ASSERT_TRUE(waitFor(calls, 1));
        }
        ASSERT_TRUE(madeAgain.load());
        EXPECT_TRUE(appendIsReported(calls, transcript));
        stream->stop();
    }
}

TEST(InotifyEventSourceTest, ADeepTreeMadeInOneStepIsWatchedThroughout) {
    TempFolder temp;
    const auto root = temp.path() / "projects";
    fs::create_directories(root);
    std::atomic<int> calls{0};
    InotifyEventSource source(quick);
    auto stream = source.startStream({root}, [&] { ++calls; });

    fs::create_directories(root / "a" / "b" / "c" / "d");
    EXPECT_TRUE(appendIsReported(calls, root / "a" / "b" / "c" / "d" / "one.jsonl"));

    // A tree made elsewhere and moved in, with a file already inside.
    fs::create_directories(temp.path() / "made" / "x" / "y" / "z");
    testing::writeText(temp.path() / "made" / "x" / "y" / "z" / "early.jsonl", "1\n");
    quiet(calls);
    fs::rename(temp.path() / "made", root / "made");
    EXPECT_TRUE(appendIsReported(calls, root / "made" / "x" / "y" / "z" / "early.jsonl"));

    // A folder renamed inside the tree keeps its new name for what follows.
    fs::rename(root / "a", root / "renamed");
    fs::create_directories(root / "renamed" / "b" / "fresh");
    EXPECT_TRUE(appendIsReported(calls, root / "renamed" / "b" / "fresh" / "two.jsonl"));
    stream->stop();
}

}  // namespace
}  // namespace kestrovan
