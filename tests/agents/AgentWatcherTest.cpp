#include "agents/AgentWatcher.h"
#include "agents/AgentsFile.h"
#include "platform/ManualExecutor.h"
#include "platform/ManualFolderEventSource.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"

#include "AgentsTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeScope;
using testing::TallyReader;
using testing::TempFolder;

// A watcher whose strand, read queue, main queue, clock, sleep, event source
// and scope are all driven by the test.
struct WatcherFixture : ::testing::Test {
    WatcherFixture() {
        for (const Agent agent : {Agent::claudeCode, Agent::codex}) {
            fs::create_directories(home(agent) / "projects");
            fs::create_directories(home(agent) / "sessions");
        }
    }
    ~WatcherFixture() override {
        if (watcher) {
            watcher->stop();
            settle();
        }
    }

    fs::path home(Agent agent) const { return temp.path() / rawValue(agent); }
    fs::path saveFolder() const { return temp.path() / "save"; }

    void grant(Agent agent) { defaults->setData(AgentGrants::key(agent), scope->bookmarkData(home(agent))); }

    // Appends a line to a transcript, stamped with the pass's now.
    void write(Agent agent, const std::string& line, const std::string& file = "a.log") {
        const auto path = home(agent) / "projects" / file;
        testing::appendText(path, line + "\n");
        fs::last_write_time(path, std::chrono::file_clock::from_sys(now));
    }

    void build() {
        AgentWatcher::Readers readers;
        for (const Agent agent : {Agent::claudeCode, Agent::codex}) {
            readers.emplace(agent, std::make_shared<TallyReader>(agent, now - 1min, agent == searchElsewhere));
        }
        AgentWatcher::Dependencies d;
        d.grants = grants;
        d.readers = readers;
        d.directory = saveFolder();
        d.events = events;
        d.mainQueue = main;
        d.onUpdate = [this](const AgentUpdate& update) { updates.push_back(update); };
        d.clock = [this] { return now; };
        d.calendar = [] { return Calendar::utc(); };
        d.uptime = [this] { return uptime; };
        d.sleep = [this](double seconds, std::function<void()> wake) {
            sleeps.push_back(seconds);
            wakes.push_back(std::move(wake));
        };
        d.strand = strand;
        d.readQueue = readQueue;
        watcher = std::make_unique<AgentWatcher>(std::move(d));
    }

    // Runs every queue until all are idle; returns how many reads ran.
    int settle() {
        int reads = 0;
        for (;;) {
            const auto ran = strand->runAll() + main->runAll();
            const bool read = readQueue->runNext();
            reads += read ? 1 : 0;
            if (ran == 0 && !read) {
                return reads;
            }
        }
    }

    void wakeSleepers() {
        auto pending = std::move(wakes);
        wakes.clear();
        for (auto& wake : pending) {
            wake();
        }
    }

    AgentStatus status(Agent agent) {
        std::optional<std::map<Agent, AgentStatus>> statuses;
        watcher->statuses([&](auto value) { statuses = value; });
        settle();
        return statuses.value().at(agent);
    }

    TempFolder temp;
    std::chrono::system_clock::time_point now =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    double uptime = 100;
    std::optional<Agent> searchElsewhere;  // its reader searches "logs", not "projects"
    std::vector<double> sleeps;
    std::vector<std::function<void()>> wakes;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeScope> scope = std::make_shared<FakeScope>();
    std::shared_ptr<AgentGrants> grants = std::make_shared<AgentGrants>(defaults, scope);
    std::shared_ptr<ManualFolderEventSource> events = std::make_shared<ManualFolderEventSource>();
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::shared_ptr<ManualExecutor> strand = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> readQueue = std::make_shared<ManualExecutor>();
    std::vector<AgentUpdate> updates;
    std::unique_ptr<AgentWatcher> watcher;
};

TEST_F(WatcherFixture, FirstPassReadsGrantedAgentsAndDelivers) {
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens m1 40");
    write(Agent::claudeCode, "tokens m1 42");
    write(Agent::claudeCode, "no marker here");
    write(Agent::claudeCode, "tokens m2 8", "b.log");
    build();
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::connected());
    EXPECT_EQ(status(Agent::codex), AgentStatus::notConnected());
    EXPECT_EQ(readQueue->waiting(), 0u);  // nothing is read before the first pass

    bool done = false;
    watcher->refresh([&] { done = true; });
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(done);
    ASSERT_EQ(updates.size(), 1u);
    const auto day = ReadState::dayOf(now, Calendar::utc());
    EXPECT_EQ(updates[0], (AgentUpdate{{{Agent::claudeCode, 50}},
                                       {{Agent::claudeCode, now - 1min}},
                                       day,
                                       {{Agent::claudeCode, AgentStatus::connected(now - 1min)},
                                        {Agent::codex, AgentStatus::notConnected()}}}));
    ASSERT_EQ(events->streams().size(), 1u);
    EXPECT_EQ(events->streams()[0].folders, (std::vector<fs::path>{home(Agent::claudeCode) / "projects"}));
    EXPECT_EQ(AgentsFile::read(saveFolder() / "agents.json").at(Agent::claudeCode).totalToday, 50);
}

TEST_F(WatcherFixture, AgentWithoutItsSearchFoldersIsWatchedWithoutAStream) {
    searchElsewhere = Agent::codex;
    grant(Agent::codex);
    build();
    watcher->refresh();
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(events->streams().empty());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].totals.at(Agent::codex), 0);

    // The folder appears later: the open watch stays without a stream, but
    // refreshes still read it.
    testing::appendText(home(Agent::codex) / "logs" / "a.log", "tokens c1 6\n");
    fs::last_write_time(home(Agent::codex) / "logs" / "a.log", std::chrono::file_clock::from_sys(now));
    watcher->refresh();
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(events->streams().empty());
    EXPECT_EQ(updates.back().totals.at(Agent::codex), 6);
}

TEST_F(WatcherFixture, RequestsDuringAPassGiveExactlyOneMorePass) {
    grant(Agent::claudeCode);
    build();
    watcher->refresh();
    strand->runAll();
    ASSERT_EQ(readQueue->waiting(), 1u);  // the pass is reading
    int finished = 0;
    watcher->refresh([&] { ++finished; });
    watcher->refresh([&] { ++finished; });
    strand->runAll();
    main->runAll();
    EXPECT_EQ(finished, 2) << "answered at once: the running loop's next pass reads for them";
    EXPECT_EQ(settle(), 2);
    EXPECT_EQ(finished, 2);

    watcher->stop();
    watcher->refresh([&] { ++finished; });
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(finished, 3);
}

// A loop ends only after a pass with nothing asked meanwhile: while every
// pass outlasts the event gap and an agent keeps writing, it goes on for good.
// A request made during it (the Spirits tab's connection, with the panel set
// aside for the folder dialog until it is answered) is answered without
// waiting for its end, and the loop's next pass reads for it.
TEST_F(WatcherFixture, ARequestDuringALoopKeptGoingByEventsIsAnsweredBeforeTheLoopEnds) {
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens m1 5");
    write(Agent::codex, "tokens c1 6");
    build();
    // The reading pass delivers and the loop goes on: the next pass reads.
    const auto finishPass = [&] {
        EXPECT_TRUE(readQueue->runNext());
        strand->runAll();
        main->runAll();
        strand->runAll();
        return readQueue->waiting() == 1;
    };
    watcher->refresh();
    strand->runAll();
    ASSERT_EQ(readQueue->waiting(), 1u);  // pass 1 reads, begun at 100

    bool refreshed = false;
    std::optional<ConnectResult> connected;
    watcher->refresh([&] { refreshed = true; });
    watcher->connect(
        Agent::codex, [this](const auto&) { return std::optional(home(Agent::codex)); },
        [&](ConnectResult result) { connected = result; });
    main->runAll();  // the folder dialog
    strand->runAll();
    write(Agent::claudeCode, "tokens m2 3");
    uptime = 111;
    events->fire(0);
    ASSERT_TRUE(finishPass());  // pass 2 begins at 111
    uptime = 122;
    events->fire(0);
    ASSERT_TRUE(finishPass()) << "pass 3 reads: the loop goes on";

    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].totals, (std::map<Agent, std::int64_t>{{Agent::claudeCode, 8}, {Agent::codex, 6}}))
        << "pass 2 read for both requests";
    main->runAll();
    EXPECT_TRUE(refreshed) << "the refresh is answered";
    EXPECT_EQ(connected, ConnectResult::connected()) << "the connection is answered";
    watcher->stop();
    settle();  // while the answers' variables live
}

TEST_F(WatcherFixture, EventsWaitOutTheGapSinceThePreviousPassBegan) {
    grant(Agent::claudeCode);
    build();
    watcher->refresh();
    EXPECT_EQ(settle(), 1);  // began at uptime 100

    uptime = 103;
    events->fire(0);
    events->fire(0);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(sleeps, (std::vector<double>{7}));
    events->fire(0);  // absorbed by the waiter
    settle();
    EXPECT_EQ(sleeps.size(), 1u);

    uptime = 110;
    wakeSleepers();
    EXPECT_EQ(settle(), 1);  // began at 110

    // A pass that begins while the waiter sleeps moves the deadline.
    uptime = 112;
    events->fire(0);
    settle();
    uptime = 115;
    watcher->refresh();
    EXPECT_EQ(settle(), 1);  // began at 115
    uptime = 120;
    wakeSleepers();
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(sleeps, (std::vector<double>{7, 8, 5}));
    uptime = 125;
    wakeSleepers();
    EXPECT_EQ(settle(), 1);

    // Stop while a waiter sleeps: it wakes at its deadline and asks for nothing.
    uptime = 126;
    events->fire(0);
    settle();
    watcher->stop();
    settle();
    uptime = 135;
    wakeSleepers();
    EXPECT_EQ(settle(), 0);
}

TEST_F(WatcherFixture, DisconnectDuringAReadDropsItsResult) {
    grant(Agent::claudeCode);
    grant(Agent::codex);
    write(Agent::claudeCode, "tokens m1 5");
    write(Agent::codex, "tokens c1 9");
    build();
    watcher->refresh();
    settle();
    ASSERT_EQ(updates.back().totals.size(), 2u);

    write(Agent::claudeCode, "tokens m2 5");
    watcher->refresh();
    strand->runAll();
    ASSERT_EQ(readQueue->waiting(), 1u);
    watcher->disconnect(Agent::claudeCode);
    strand->runAll();
    settle();

    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::notConnected());
    EXPECT_FALSE(defaults->value(AgentGrants::key(Agent::claudeCode)));
    const auto stored = AgentsFile::read(saveFolder() / "agents.json");
    EXPECT_FALSE(stored.contains(Agent::claudeCode));
    EXPECT_TRUE(stored.contains(Agent::codex));
    EXPECT_EQ(updates.back().totals, (std::map<Agent, std::int64_t>{{Agent::codex, 9}}));
    EXPECT_EQ(events->streams()[0].stopped, true);
}

TEST_F(WatcherFixture, DisconnectBeforeAnyPassLoadsTheFileFirst) {
    grant(Agent::claudeCode);
    ReadState stored;
    stored.day = ReadState::dayOf(now, Calendar::utc());
    stored.totalToday = 12;
    ASSERT_FALSE(
        AgentsFile::write({{Agent::claudeCode, stored}, {Agent::codex, stored}}, saveFolder() / "agents.json"));
    build();
    watcher->disconnect(Agent::claudeCode);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(AgentsFile::read(saveFolder() / "agents.json"), (std::map<Agent, ReadState>{{Agent::codex, stored}}));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].day, *stored.day);
    EXPECT_TRUE(updates[0].totals.empty());  // nothing was read yet, so nothing is fresh

    // Disconnecting again changes nothing: no write, no second update.
    fs::remove(saveFolder() / "agents.json");
    watcher->disconnect(Agent::claudeCode);
    settle();
    EXPECT_FALSE(fs::exists(saveFolder() / "agents.json"));
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(WatcherFixture, StopDuringAPassStillDeliversOnce) {
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens m1 7");
    build();
    watcher->refresh();
    strand->runAll();
    watcher->refresh();  // would ask for one more pass
    watcher->stop();
    strand->runAll();
    EXPECT_EQ(events->runningCount(), 0u);
    EXPECT_EQ(settle(), 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].totals.at(Agent::claudeCode), 7);
    watcher->refresh();
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(WatcherFixture, DeliversOnlyWhatChangedWhenNoAgentIsFresh) {
    build();
    for (int i = 0; i < 3; ++i) {
        watcher->refresh();
        settle();
    }
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].totals.empty());

    // A fresh agent is delivered at every pass, changed or not.
    watcher->connect(Agent::codex, [this](const auto&) { return std::optional(home(Agent::codex)); }, {});
    settle();
    watcher->refresh();
    settle();
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[1], updates[2]);
    EXPECT_EQ(updates[2].totals, (std::map<Agent, std::int64_t>{{Agent::codex, 0}}));
}

TEST_F(WatcherFixture, ConnectThatDoesNotConnectChangesNothing) {
    build();
    std::vector<ConnectResult> results;
    watcher->connect(
        Agent::claudeCode, [](const auto&) { return std::optional<fs::path>(); },
        [&](ConnectResult result) { results.push_back(result); });
    watcher->connect(
        Agent::codex, [](const auto&) { return std::optional<fs::path>("/"); },
        [&](ConnectResult result) { results.push_back(result); });
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(results,
              (std::vector<ConnectResult>{ConnectResult::cancelled(), ConnectResult::wrongFolder("sessions")}));
    EXPECT_TRUE(updates.empty());

    // A connection reads the new folder before it reports.
    fs::create_directories(home(Agent::claudeCode) / "projects");
    write(Agent::claudeCode, "tokens m1 3");
    watcher->connect(
        Agent::claudeCode, [this](const auto&) { return std::optional(home(Agent::claudeCode)); },
        [&](ConnectResult result) {
            results.push_back(result);
            EXPECT_EQ(updates.size(), 1u);
        });
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(results.back(), ConnectResult::connected());
    EXPECT_EQ(updates.back().totals.at(Agent::claudeCode), 3);
}

TEST_F(WatcherFixture, ADeletedFolderAsksToReconnectAndClosesItsGrant) {
    scope->mustStart = true;
    scope->startWorks = true;
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens m1 4");
    build();
    watcher->refresh();
    settle();
    ASSERT_EQ(scope->starts, 1);
    ASSERT_EQ(events->runningCount(), 1u);

    fs::remove_all(home(Agent::claudeCode));
    watcher->refresh();
    settle();
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::reconnect());
    EXPECT_TRUE(updates.back().totals.empty());
    EXPECT_EQ(scope->stops, 1);
    EXPECT_EQ(events->runningCount(), 1u);  // listening for the folder's return

    // Later passes try again; the grant no longer opens the folder.
    watcher->refresh();
    settle();
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::reconnect());
    EXPECT_EQ(scope->starts, scope->stops);
}

TEST_F(WatcherFixture, AFailedAgentsStreamListensUntilItsFolderIsBack) {
    grant(Agent::claudeCode);
    grant(Agent::codex);
    write(Agent::claudeCode, "tokens m1 4");
    build();
    watcher->refresh();
    settle();
    ASSERT_EQ(events->streams().size(), 2u);

    fs::remove_all(home(Agent::claudeCode) / "projects");
    watcher->refresh();
    settle();
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::reconnect());

    // The folder comes back: the old stream's event asks for the pass that
    // opens the grant again, with a stream of its own.
    write(Agent::claudeCode, "tokens m2 6", "b.log");
    uptime = 200;
    events->fire(0);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::connected(now - 1min));
    EXPECT_EQ(updates.back().totals.at(Agent::claudeCode), 10);  // the day's records, each once
    ASSERT_EQ(events->streams().size(), 3u);
    EXPECT_TRUE(events->streams()[0].stopped);
    EXPECT_EQ(events->runningCount(), 2u);

    // Fails again, then the agent is disconnected: nothing goes on listening.
    fs::remove_all(home(Agent::claudeCode) / "projects");
    watcher->refresh();
    settle();
    EXPECT_EQ(events->runningCount(), 2u);
    watcher->disconnect(Agent::claudeCode);
    settle();
    EXPECT_EQ(events->runningCount(), 1u);
    EXPECT_TRUE(events->streams()[2].stopped);
}

TEST_F(WatcherFixture, ResultsOfAnOlderGrantAreDropped) {
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens m1 4");
    build();
    watcher->refresh();
    strand->runAll();  // reading under the first grant
    const auto other = temp.path() / "other";
    fs::create_directories(other / "projects");
    watcher->connect(Agent::claudeCode, [&](const auto&) { return std::optional(other); }, {});
    main->runAll();
    strand->runAll();  // the grant changed while the first pass reads
    EXPECT_EQ(settle(), 2);
    // The first pass's total from the old folder never shows; the new folder has none.
    for (const auto& update : updates) {
        EXPECT_NE(update.totals.count(Agent::claudeCode) ? update.totals.at(Agent::claudeCode) : 0, 4);
    }
    EXPECT_EQ(updates.back().totals.at(Agent::claudeCode), 0);
}

TEST_F(WatcherFixture, UnrecognisedFolderAndReloadOnlyOnce) {
    grant(Agent::claudeCode);
    write(Agent::claudeCode, "tokens ?");
    fs::create_directories(saveFolder());
    testing::appendText(saveFolder() / "agents.json", R"({"states":{},"version":1})");
    build();
    watcher->refresh();
    settle();
    EXPECT_EQ(status(Agent::claudeCode), AgentStatus::unrecognized());
    EXPECT_TRUE(updates.back().totals.empty());
    // The state is still stored, in a file of version 2.
    EXPECT_EQ(AgentsFile::read(saveFolder() / "agents.json").at(Agent::claudeCode).unknownLinesToday, 1);

    // Nothing changed: the file is not written again.
    fs::remove(saveFolder() / "agents.json");
    watcher->refresh();
    settle();
    EXPECT_FALSE(fs::exists(saveFolder() / "agents.json"));
}

}  // namespace
}  // namespace kestrovan
