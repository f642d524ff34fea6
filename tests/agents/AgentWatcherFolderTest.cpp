// The watcher over real folders: inotify events, plain bookmarks, the
// defaults file, real queues and the Claude Code reader.

#include "agents/AgentWatcher.h"
#include "agents/SystemSecurityScope.h"
#include "platform/DelayedCalls.h"
#include "platform/EventLoop.h"
#include "platform/FileUserDefaults.h"
#include "platform/InotifyEventSource.h"

#include "AgentsTestSupport.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <fstream>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One transcript record with the given message id and output tokens. The doubled braces are fmt's
// escapes for literal ones. The stamp is the current time in UTC, as is the watcher's calendar
// below, so the record falls on the day being counted.
std::string assistantLine(const std::string& messageID, std::int64_t output) {
    const auto stamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format(R"({{"type":"assistant","timestamp":"{:%Y-%m-%dT%H:%M:%S}.000Z","requestId":"req_1",)"
                       R"("message":{{"id":"{}","usage":{{"input_tokens":3,"output_tokens":{}}}}}}})",
                       stamp, messageID, output);
}

// The counterpart for Codex: `total` is the session's running total and `output` belongs to this
// record alone. The totals expected below add up the outputs, while the running total only has to
// grow from line to line.
std::string codexLine(std::int64_t total, std::int64_t output) {
    const auto stamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format(
        R"({{"timestamp":"{:%Y-%m-%dT%H:%M:%S}.000Z","type":"event_msg","payload":{{"type":"token_count",)"
        R"("info":{{"total_token_usage":{{"total_tokens":{}}},"last_token_usage":{{"output_tokens":{}}}}}}}}})",
        stamp, total, output);
}

// One run of the application around a watcher. Two of these in turn over the same defaults file
// and save folder act as a restart. The callbacks capture `this`, so the watcher is declared last
// and its pointer is released before the timer, the updates and the loop.
struct Running {
    std::shared_ptr<EventLoop> loop = std::make_shared<EventLoop>();
    std::vector<AgentUpdate> updates;
    DelayedCalls timer;
    std::shared_ptr<AgentWatcher> watcher;

    Running(const fs::path& defaultsFile, const fs::path& saveFolder) {
        auto defaults = std::make_shared<FileUserDefaults>(defaultsFile);
        AgentWatcher::Dependencies d;
        d.grants = std::make_shared<AgentGrants>(defaults, std::make_shared<SystemSecurityScope>());
        d.directory = saveFolder;
        d.events = std::make_shared<InotifyEventSource>(0.05);
        d.mainQueue = loop;
        d.onUpdate = [this](const AgentUpdate& update) { updates.push_back(update); };
        d.calendar = [] { return Calendar::utc(); };
        // The event gap runs a thousand times faster than in the application.
        d.uptime = [] { return AgentWatcher::continuousSeconds() * 1000; };
        // Shortened by the same factor as the uptime above: a wait of 7 s ends after 7 ms, when
        // the watcher's clock has also moved on by about 7 s.
        d.sleep = [this](double seconds, std::function<void()> wake) { timer.after(seconds / 1000, std::move(wake)); };
        watcher = std::make_shared<AgentWatcher>(std::move(d));
    }

    ~Running() {
        watcher->stop();
        // A stopped watcher still answers a refresh, without starting a pass. Running the loop
        // until that answer arrives lets queued work finish while `updates` and this local,
        // captured by reference, still exist.
        bool stopped = false;
        watcher->refresh([&] { stopped = true; });
        loop->runUntil([&] { return stopped; }, testing::hangGuard);
    }

    // Compares only the latest update, and for equality: a total that has overshot through double
    // counting does not match, and the wait ends false at the guard. An agent without a fresh
    // reading is missing from the totals, hence the contains() check.
    bool waitForTotal(std::int64_t total, Agent agent = Agent::claudeCode) {
        return loop->runUntil(
            [&] {
                return !updates.empty() && updates.back().totals.contains(agent) &&
                       updates.back().totals.at(agent) == total;
            },
            testing::hangGuard);
    }

    // Unlike the totals, the statuses are read with at() alone, so every update must hold one for
    // this agent, connected or not.
    bool waitForStatus(Agent agent, const AgentStatus& status) {
        return loop->runUntil([&] { return !updates.empty() && updates.back().statuses.at(agent) == status; },
                              testing::hangGuard);
    }

    // Answers the folder dialog with `folder` and blocks until the connection is reported. A
    // timeout comes back as cancelled, which fails a caller's comparison with connected.
    ConnectResult connect(Agent agent, const fs::path& folder) {
        std::optional<ConnectResult> result;
        watcher->connect(
            agent, [&](const auto&) { return std::optional(folder); }, [&](ConnectResult value) { result = value; });
        loop->runUntil([&] { return result.has_value(); }, testing::hangGuard);
        return result.value_or(ConnectResult::cancelled());
    }
};

TEST(AgentWatcherFolderTest, AppendedLinesArriveAndARestartKeepsTheTotalWithoutRereading) {
    testing::TempFolder temp;
    const auto claude = temp.path() / ".claude";
    const auto transcript = claude / "projects" / "-home-u-game" / "session.jsonl";
    const auto defaultsFile = temp.path() / "config" / "defaults.json";
    const auto saveFolder = temp.path() / "save";
    // Both lines carry the same message id, so they count once, with the later value: 42, not 82.
    testing::appendText(transcript, assistantLine("msg_aaaa", 40) + "\n" + assistantLine("msg_aaaa", 42) + "\n");
    {
        Running running(defaultsFile, saveFolder);
        std::optional<ConnectResult> result;
        running.watcher->connect(
            Agent::claudeCode, [&](const auto&) { return std::optional(claude); },
            [&](ConnectResult value) { result = value; });
        ASSERT_TRUE(running.loop->runUntil([&] { return result.has_value(); }, testing::hangGuard));
        EXPECT_EQ(*result, ConnectResult::connected());
        ASSERT_TRUE(running.waitForTotal(42));

        testing::appendText(transcript, assistantLine("msg_bbbb", 100) + "\n" + assistantLine("msg_cccc", 8) + "\n");
        // 42 + 100 + 8. No refresh is requested here, so the appended lines must arrive through
        // the folder events.
        EXPECT_TRUE(running.waitForTotal(150));
        EXPECT_EQ(running.updates.back().statuses.at(Agent::claudeCode),
                  AgentStatus::connected(running.updates.back().lastTokensAt.at(Agent::claudeCode)));
    }

    // Rewrite the bytes already read (same length, other ids): a reader that
    // went over them again would count them anew.
    {
        // Opening for both reading and writing does not truncate the file, so it is overwritten in
        // place.
        std::fstream file(transcript, std::ios::in | std::ios::out | std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), {});
        for (auto at = text.find("msg_"); at != std::string::npos; at = text.find("msg_", at + 1)) {
            // The prefix and its four letters make 8 characters, replaced by 8, so every later
            // byte keeps its offset.
            text.replace(at, 8, "msg_zzzz");
        }
        // A file stream needs a seek when it turns from reading to writing.
        file.seekp(0);
        file << text;
    }
    testing::appendText(transcript, assistantLine("msg_dddd", 5) + "\n");

    // The first run ended with its block, so two watchers never share the save folder. The grant
    // comes from the defaults file, and no connect is needed.
    Running restarted(defaultsFile, saveFolder);
    restarted.watcher->refresh();
    // 150 from the saved state plus the 5 appended while no watcher ran.
    EXPECT_TRUE(restarted.waitForTotal(155));
}

TEST(AgentWatcherFolderTest, ASearchFolderRemovedAndMadeAgainKeepsUpdatesComing) {
    struct Case {
        Agent agent;
        const char* home;
        const char* searchFolder;
        const char* transcript;  // below the search folder, in folders made in one step
        // The key must differ for each line of a case: it becomes the message id for Claude Code
        // and the growing running total for Codex.
        std::function<std::string(std::int64_t key, std::int64_t output)> line;
        bool passWhileMissing;  // a pass runs while the folder is gone
    };
    const auto claude = [](std::int64_t key, std::int64_t output) {
        return assistantLine(fmt::format("msg_{:04}", key), output);
    };
    const Case cases[] = {
        {Agent::claudeCode, ".claude", "projects", "-home-u-game/sub/session.jsonl", claude, false},
        {Agent::claudeCode, ".claude", "projects", "-home-u-game/sub/session.jsonl", claude, true},
        {Agent::codex, ".codex", "sessions", "2026/12/14/rollout-b.jsonl", codexLine, false},
        {Agent::codex, ".codex", "sessions", "2026/12/14/rollout-b.jsonl", codexLine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            fmt::format("{} {}", c.searchFolder, c.passWhileMissing ? "with a pass between" : "between passes"));
        testing::TempFolder temp;
        const auto home = temp.path() / c.home;
        const auto folder = home / c.searchFolder;
        testing::appendText(folder / "first" / (c.agent == Agent::codex ? "rollout-a.jsonl" : "a.jsonl"),
                            c.line(1, 10) + "\n");
        Running running(temp.path() / "defaults.json", temp.path() / "save");
        ASSERT_EQ(running.connect(c.agent, home), ConnectResult::connected());
        ASSERT_TRUE(running.waitForTotal(10, c.agent));

        fs::remove_all(folder);
        if (c.passWhileMissing) {
            // Seeing this status proves that a pass met the missing folder before it is made
            // again. The other cases go straight on, without waiting for one.
            ASSERT_TRUE(running.waitForStatus(c.agent, AgentStatus::reconnect()));
        }
        testing::appendText(folder / c.transcript, c.line(2, 20) + "\n");
        // 10 + 20: the tokens counted from the deleted transcript stay in the day's total.
        EXPECT_TRUE(running.waitForTotal(30, c.agent));
        testing::appendText(folder / c.transcript, c.line(3, 40) + "\n");
        // 30 + 40. A second append shows that events still come from the new folder, beyond the
        // one pass that found it again.
        EXPECT_TRUE(running.waitForTotal(70, c.agent));
    }
}

}  // namespace
}  // namespace kestrovan
