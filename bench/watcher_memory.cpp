// The watcher's memory over a heavy agent user's history: 30,000 Claude Code
// transcripts in 300 project folders, every one of them written today, so
// that the first pass reads all of them and keeps a cursor for each. A fresh
// process builds the watcher, runs its first pass to the end and reports its
// resident memory at the pass's peak and once the pass has settled, then the
// same after a second pass that finds nothing new; then the same in a next
// launch that starts from the agents.json the first one wrote.
//
// Both launches are measured twice: with the allocator's defaults, and with
// at most two malloc arenas (mallopt(M_ARENA_MAX, 2)), as the program sets them.
//
// --transcripts=N and --folders=N change the history's size; --keep leaves it
// in the temporary folder.

#include "TranscriptCorpus.h"
#include "Verdict.h"

#include "agents/AgentGrants.h"
#include "agents/AgentWatcher.h"
#include "agents/SystemSecurityScope.h"
#include "platform/ManualExecutor.h"
#include "platform/ManualFolderEventSource.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace kestrovan;
using namespace kestrovan::bench;
namespace fs = std::filesystem;

// Runs in a process of its own: the watcher over `home`, agents.json in `save`.
// `arenas` limits the allocator's arenas when it is above 0.
int measure(const fs::path& home, const fs::path& save, std::int64_t expectedTotal, int arenas) {
    if (arenas > 0) {
        ::mallopt(M_ARENA_MAX, arenas);
    }
    const double startMB = residentMB();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    auto scope = std::make_shared<SystemSecurityScope>();
    defaults->setData(AgentGrants::key(Agent::claudeCode), scope->bookmarkData(home));
    auto main = std::make_shared<ManualMainQueue>();
    auto strand = std::make_shared<ManualExecutor>();
    auto readQueue = std::make_shared<ManualExecutor>();
    std::int64_t total = -1;
    AgentWatcher::Dependencies d;
    d.grants = std::make_shared<AgentGrants>(defaults, scope);
    d.directory = save;
    d.events = std::make_shared<ManualFolderEventSource>();
    d.mainQueue = main;
    d.onUpdate = [&](const AgentUpdate& update) {
        const auto found = update.totals.find(Agent::claudeCode);
        total = found == update.totals.end() ? -1 : found->second;
    };
    d.calendar = [] { return Calendar::utc(); };
    d.sleep = [](double, std::function<void()>) {};
    d.strand = strand;
    d.readQueue = readQueue;
    AgentWatcher watcher(std::move(d));
    const auto settle = [&] {
        while (strand->runAll() + main->runAll() > 0 || readQueue->runNext()) {
        }
    };

    watcher.refresh();
    settle();
    const double peakMB = peakResidentMB();
    const double settledMB = residentMB();
    const double settledHeapMB = heapInUseMB();
    const double settledHeldMB = heapHeldMB();
    std::error_code error;
    const auto fileBytes = fs::file_size(save / "agents.json", error);
    watcher.refresh();
    settle();
    const double secondMB = residentMB();
    std::printf(
        "at start %.1f MB; first pass: peak %.1f MB (target at most 64: %s), settled %.1f MB (target at most "
        "20: %s)\n",
        startMB, peakMB, verdict(peakMB <= 64), settledMB, verdict(settledMB <= 20));
    std::printf("  settled heap: %.1f MB in use, %.1f MB held by the allocator\n", settledHeapMB, settledHeldMB);
    std::printf("after a second pass that finds nothing new: %.1f MB, peak so far %.1f MB\n", secondMB,
                peakResidentMB());
    std::printf("agents.json %llu bytes; counted %lld tokens (%s)\n",
                static_cast<unsigned long long>(error ? 0 : fileBytes), static_cast<long long>(total),
                total == expectedTotal ? "as written" : "NOT as written");
    watcher.stop();
    settle();
    return total == expectedTotal && missesPrinted() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t transcripts = 30000;
    std::uint64_t folders = 300;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--measure" && i + 4 < argc) {
            return measure(argv[i + 1], argv[i + 2], std::strtoll(argv[i + 3], nullptr, 10),
                           static_cast<int>(std::strtol(argv[i + 4], nullptr, 10)));
        }
        if (argument.starts_with("--transcripts=")) {
            transcripts = std::max<std::uint64_t>(1, std::strtoull(argv[i] + 14, nullptr, 10));
        } else if (argument.starts_with("--folders=")) {
            folders = std::max<std::uint64_t>(1, std::strtoull(argv[i] + 10, nullptr, 10));
        } else if (argument == "--keep") {
            keep = true;
        }
    }
    std::printf("== watcher memory: generating %llu transcripts in %llu folders...\n",
                static_cast<unsigned long long>(transcripts), static_cast<unsigned long long>(folders));
    const History history = generateHistory(makeScratchFolder(), transcripts, folders);
    std::printf("%llu files, %.1f MB, %llu replies, in %s\n", static_cast<unsigned long long>(history.files),
                static_cast<double>(history.bytes) / 1e6, static_cast<unsigned long long>(history.replies),
                history.home.c_str());
    // A process of its own, so that nothing of the generator's counts.
    const std::string home = history.home.string();
    const std::string expected = std::to_string(history.expectedTotal);
    bool passed = true;
    for (const int arenas : {0, 2}) {
        std::printf("== %s\n", arenas > 0 ? "at most two malloc arenas" : "the allocator's default arenas");
        const fs::path save = makeScratchFolder();
        const std::string saveFolder = save.string();
        const std::string arenaLimit = std::to_string(arenas);
        // The first launch reads every transcript; the next one starts from
        // the agents.json the first one wrote and finds nothing new.
        for (const char* launch : {"first launch", "next launch, with agents.json"}) {
            std::printf("-- %s\n", launch);
            std::fflush(stdout);
            const pid_t child = ::fork();
            if (child == 0) {
                const char* arguments[] = {argv[0],          "--measure",        home.c_str(), saveFolder.c_str(),
                                           expected.c_str(), arenaLimit.c_str(), nullptr};
                ::execv("/proc/self/exe", const_cast<char* const*>(arguments));
                std::perror("execv");
                std::_Exit(127);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            passed = passed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::error_code ignored;
        fs::remove_all(save, ignored);
    }
    std::error_code ignored;
    if (!keep) {
        fs::remove_all(history.home, ignored);
    }
    return passed ? 0 : 1;
}
