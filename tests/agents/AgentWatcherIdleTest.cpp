// The watcher with its refresh triggers, as the application runs them (event
// loop, inotify with 10 s latency, real queues, the system's wake sources),
// left idle: no thread may wake up on its own. Set KESTROVAN_LONG=1 to watch
// for a minute instead of a few seconds.

#include "agents/AgentRefreshTriggers.h"
#include "agents/AgentWatcher.h"
#include "agents/SystemSecurityScope.h"
#include "platform/EventLoop.h"
#include "platform/FileUserDefaults.h"
#include "platform/InotifyEventSource.h"
#include "platform/SleepJumpDetector.h"
#include "platform/WakeEvents.h"

#include "AgentsTestSupport.h"
#include "support/ContextSwitches.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string assistantLine(std::int64_t output) {
    const auto stamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format(R"({{"type":"assistant","timestamp":"{:%Y-%m-%dT%H:%M:%S}.000Z","requestId":"req_1",)"
                       R"("message":{{"id":"msg_idle","usage":{{"input_tokens":3,"output_tokens":{}}}}}}})",
                       stamp, output);
}

class IdleApplication {
public:
    explicit IdleApplication(std::vector<std::unique_ptr<WakeSource>> sources) {
        const auto claude = temp_.path() / ".claude";
        testing::appendText(claude / "projects" / "-home-u-game" / "session.jsonl", assistantLine(42) + "\n");

        AgentWatcher::Dependencies d;
        d.grants = std::make_shared<AgentGrants>(std::make_shared<FileUserDefaults>(temp_.path() / "defaults.json"),
                                                 std::make_shared<SystemSecurityScope>());
        d.directory = temp_.path() / "save";
        d.events = std::make_shared<InotifyEventSource>(10);
        d.mainQueue = loop_;
        d.onUpdate = [this](const AgentUpdate& update) { updates_.push_back(update); };
        d.calendar = [] { return Calendar::utc(); };
        watcher_ = std::make_shared<AgentWatcher>(std::move(d));
        wakeEvents_ = std::make_shared<WakeEvents>(loop_, std::move(sources),
                                                   [this](const std::string& line) { log_.push_back(line); });
        triggers_ = std::make_unique<AgentRefreshTriggers>(loop_, wakeEvents_, watcher_);

        // The dialog runs on the loop before the triggers' first request, so
        // the connection's request reaches the watcher first and begins the
        // refresh loop; the triggers' request comes while its first pass reads
        // and gives it one more. The connection is answered when that loop
        // has ended: the start-up passes are done.
        std::optional<ConnectResult> connected;
        watcher_->connect(
            Agent::claudeCode, [&](const auto&) { return std::optional(claude); },
            [&](ConnectResult result) { connected = result; });
        triggers_->start();
        EXPECT_TRUE(loop_->runUntil([&] { return connected.has_value(); }, testing::hangGuard))
            << "the start-up passes end";
        EXPECT_EQ(connected, ConnectResult::connected());
        const bool delivered = !updates_.empty() && updates_.back().totals.contains(Agent::claudeCode);
        EXPECT_TRUE(delivered) << "the connection's pass delivers the folder's total";
        if (delivered) {
            EXPECT_EQ(updates_.back().totals.at(Agent::claudeCode), 42);
        }
    }

    ~IdleApplication() {
        triggers_->stop();
        watcher_->stop();
        bool stopped = false;
        watcher_->refresh([&] { stopped = true; });
        loop_->runUntil([&] { return stopped; }, testing::hangGuard);
    }

    // Runs the idle application's loop on a thread of its own for `seconds`
    // and returns the voluntary context switches of all threads but this one
    // (which only waits and measures).
    long idle(std::chrono::seconds seconds) {
        std::atomic<long> loopThread{0};
        loop_->post([&] { loopThread = testing::currentThreadID(); });
        std::thread mainThread([this] { loop_->run(); });
        // Until the loop has run what was queued and every other thread has
        // gone to sleep too (the watcher's, having answered the connection).
        const auto othersAsleep = [&] {
            if (loopThread == 0) {
                return false;
            }
            for (const auto& [thread, count] : testing::voluntarySwitches()) {
                if (thread != testing::currentThreadID() && !testing::asleep(thread)) {
                    return false;
                }
            }
            return true;
        };
        const auto start = std::chrono::steady_clock::now();
        while (!othersAsleep() && std::chrono::steady_clock::now() - start < testing::hangGuard) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(othersAsleep()) << "every thread sleeps";
        const auto before = testing::voluntarySwitches();
        std::this_thread::sleep_for(seconds);
        const auto switches = testing::switchesBetween(before, testing::voluntarySwitches());
        loop_->quit();
        mainThread.join();
        long others = 0;
        for (const auto& [thread, count] : switches) {
            others += thread == testing::currentThreadID() ? 0 : count;
        }
        return others;
    }

    const WakeEvents& wakeEvents() const { return *wakeEvents_; }
    const std::vector<std::string>& log() const { return log_; }
    std::size_t updateCount() const { return updates_.size(); }

private:
    testing::TempFolder temp_;
    std::shared_ptr<EventLoop> loop_ = std::make_shared<EventLoop>();
    std::vector<AgentUpdate> updates_;
    std::vector<std::string> log_;
    std::shared_ptr<AgentWatcher> watcher_;
    std::shared_ptr<WakeEvents> wakeEvents_;
    std::unique_ptr<AgentRefreshTriggers> triggers_;
};

TEST(AgentWatcherIdleTest, AnIdleWatcherWithItsTriggersWakesNoThread) {
    // Longer than the polling fallback's 2 s period, so that it would show.
    const auto seconds = std::getenv("KESTROVAN_LONG") != nullptr ? 60s : 3s;
    struct Case {
        const char* name;
        std::function<std::vector<std::unique_ptr<WakeSource>>()> sources;
        bool polls;
    };
    const Case cases[] = {
        {"the system's wake sources", &WakeEvents::platformSources, false},
        {"the polling fallback alone",
         [] {
             std::vector<std::unique_ptr<WakeSource>> sources;
             sources.push_back(std::make_unique<SleepJumpDetector>());
             return sources;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdleApplication application(c.sources());
        ASSERT_NE(application.wakeEvents().source(), nullptr);
        EXPECT_EQ(application.wakeEvents().source()->polls(), c.polls);
        EXPECT_EQ(application.log().size(), c.polls ? 1u : 0u);
        const std::size_t updatesBefore = application.updateCount();

        const long switches = application.idle(seconds);
        std::cout << fmt::format("{}: {} s idle, {} voluntary context switches\n", c.name, seconds.count(), switches);
        EXPECT_EQ(application.updateCount(), updatesBefore);
        if (c.polls) {
            EXPECT_GE(switches, seconds.count() / 2 - 1);  // the count does see a poller
        } else {
            EXPECT_EQ(switches, 0);
        }
    }
}

}  // namespace
}  // namespace kestrovan
