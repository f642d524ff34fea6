// A writer killed at random moments must always leave a loadable save behind.

#include "core/SaveStore.h"

#include "SaveFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

// Reported by a writer about to write its first save.
constexpr std::int64_t writing = -1;

// Writes saves n, n + 1, ... until killed, reporting that it begins and then
// each finished write on `report`.
[[noreturn]] void writeForever(const fs::path& dir, std::int64_t n, int report) {
    try {
        const SaveStore store(dir);
        if (::write(report, &writing, sizeof writing) != sizeof writing) {
            ::_exit(2);
        }
        for (;; ++n) {
            store.write(fixtures::makeSave(n));
            if (::write(report, &n, sizeof n) != sizeof n) {
                ::_exit(2);
            }
        }
    } catch (...) {
        ::_exit(3);
    }
}

// The number of the last write the child reported, or `fallback` when it reported none.
std::int64_t lastReported(int report, std::int64_t fallback) {
    std::int64_t n = 0;
    std::int64_t last = fallback;
    while (::read(report, &n, sizeof n) == sizeof n) {
        last = n;
    }
    return last;
}

TEST(SaveStoreCrashTest, KilledWritersAlwaysLeaveTheLastOrTheNextSave) {
    const bool longRun = std::getenv("KESTROVAN_LONG") != nullptr;
    const int rounds = longRun ? 3000 : 200;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 15000);

    const testing::TempFolder folder;
    const fs::path dir = folder.path() / "Kestrovan";
    const SaveStore store(dir);

    std::int64_t onDisk = 0;  // the save known to be current; 0 before the first
    int betweenRenames = 0;   // killed after save.json left and before save.json.new took its place
    for (int round = 0; round < rounds; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            writeForever(dir, onDisk + 1, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // The moment of the kill counts from the first write, not from the
        // fork, which a loaded machine may take longer to get to than the
        // longest delay.
        std::int64_t begun = 0;
        ASSERT_EQ(::read(pipeEnds[0], &begun, sizeof begun), static_cast<ssize_t>(sizeof begun));
        ASSERT_EQ(begun, writing);
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed on its own: " << status;
        const std::int64_t reported = lastReported(pipeEnds[0], onDisk);
        ::close(pipeEnds[0]);

        betweenRenames += fs::exists(dir / "save.json") ? 0 : 1;
        const LoadResult result = store.load(fixtures::at(fixtures::baseTime));
        if (reported == 0 && std::holds_alternative<load::NoSave>(result)) {
            continue;  // killed before the very first save was complete
        }
        ASSERT_TRUE(std::holds_alternative<load::Loaded>(result)) << "round " << round << ": " << result.index();
        const SaveFile& file = std::get<load::Loaded>(result).file;
        const std::int64_t n = file.game.totalTicks;
        ASSERT_TRUE(n == reported || n == reported + 1)
            << "round " << round << ": loaded " << n << " after " << reported;
        ASSERT_EQ(file, fixtures::makeSave(n)) << "round " << round;
        onDisk = n;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    }
    RecordProperty("killedBetweenRenames", betweenRenames);
}

}  // namespace
}  // namespace kestrovan
