/*
 * Checks how the spirits tab connects and disconnects agents, words their status and opens its
 * link. The model calls hooks on PanelState, which log each step in order and hold back the
 * connection result until a test supplies it. Its clock is derived from a hand-driven queue, so
 * status ages change only when a test advances that queue. Expected wording comes from
 * SpiritsSettings, so the tests follow the texts rather than repeat them.
 */
#include "panel/SpiritsTabModel.h"

#include "panel/FakeDesktopActions.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelTestSupport.h"
#include "platform/ManualMainQueue.h"
#include "viewdata/SpiritsSettings.h"

#include <gtest/gtest.h>

#include <QtCore/QVariantMap>

#include <chrono>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::chrono_literals;

// A fixed start, so every age in these tests is an exact difference and does not depend on the
// real time.
const std::chrono::system_clock::time_point spiritsStart{std::chrono::seconds(1'800'000'000)};

// Finds a row by its agent value, not by position. An agent without a row gives an empty map,
// whose lookups read as empty text or false.
QVariantMap rowOf(const SpiritsTabModel& model, Agent agent) {
    for (const auto& row : model.rows()) {
        if (row.toMap().value("agent").toInt() == static_cast<int>(agent)) {
            return row.toMap();
        }
    }
    return {};
}

struct SpiritsFixture : ::testing::Test {
    PanelState state{PanelTab::spirits};
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    // Turns the queue's seconds into whole milliseconds after the start, so the timers and the
    // displayed ages share one notion of time.
    SpiritsTabModel model{state, desktop, queue, [this] {
                              return spiritsStart + std::chrono::milliseconds(std::llround(queue.now() * 1000));
                          }};
    // One log for all hooks, so a test can check their order as well as their number.
    std::vector<std::string> calls;
    // Connections stay open until a test calls one of these. The newest is at the back.
    std::vector<std::function<void(ConnectResult)>> pending;

    SpiritsFixture() {
        testing::guiApplication();
        state.connectAgent = [this](Agent agent, std::function<void(ConnectResult)> done) {
            calls.push_back("connect " + std::string(rawValue(agent)));
            pending.push_back(std::move(done));
        };
        state.disconnectAgent = [this](Agent agent, const std::function<void()>& done) {
            calls.push_back("disconnect " + std::string(rawValue(agent)));
            // Disconnecting finishes at once, unlike connecting, so no test has to complete it.
            done();
        };
        state.onConnectBegan = [this] { calls.push_back("aside"); };
        state.onConnectEnded = [this] { calls.push_back("back"); };
    }

    void showStatuses(std::map<Agent, AgentStatus> statuses) {
        Snapshot snapshot = fixtures::snapshotOf(fixtures::panelGame());
        snapshot.agentStatuses = std::move(statuses);
        model.setGame(snapshot, ManaLedger{});
    }
};

TEST_F(SpiritsFixture, APendingConnectionShutsEveryButtonAndACancelKeepsTheEarlierNotice) {
    // Codex starts out connected, so the disconnect tried later would have something to do if it
    // were let through.
    showStatuses({{Agent::codex, AgentStatus::connected(spiritsStart - 10s)}});

    // A first attempt picks a folder without "projects": nothing is granted.
    model.connectAgent(static_cast<int>(Agent::claudeCode));
    // The folder name passed here must turn up in the notice, next to the agent's own folder.
    pending.back()(ConnectResult::wrongFolder("projects"));
    const QString wrong = rowOf(model, Agent::claudeCode).value("notice").toString();
    EXPECT_TRUE(wrong.contains("projects") && wrong.contains(".claude")) << wrong.toStdString();
    EXPECT_EQ(rowOf(model, Agent::claudeCode).value("connected").toBool(), false);

    // The second is held open: every button is off and nothing else starts.
    calls.clear();
    model.connectAgent(static_cast<int>(Agent::claudeCode));
    EXPECT_TRUE(model.connecting());
    EXPECT_TRUE(state.holdsOpen());
    model.connectAgent(static_cast<int>(Agent::codex));
    model.disconnectAgent(static_cast<int>(Agent::codex));
    // The panel steps aside before the connection starts. Neither Codex call left an entry,
    // because the Claude Code attempt is still open.
    EXPECT_EQ(calls, (std::vector<std::string>{"aside", "connect claudeCode"}));

    pending.back()(ConnectResult::cancelled());
    EXPECT_FALSE(model.connecting());
    // A cancel brings no news, so the notice of the earlier wrong folder stays word for word.
    EXPECT_EQ(rowOf(model, Agent::claudeCode).value("notice").toString(), wrong);
    EXPECT_EQ(calls.back(), "back");

    // A disconnect drops the row's notice at once; a connection clears it.
    model.disconnectAgent(static_cast<int>(Agent::claudeCode));
    EXPECT_EQ(rowOf(model, Agent::claudeCode).value("notice").toString(), "");
    model.connectAgent(static_cast<int>(Agent::claudeCode));
    pending.back()(ConnectResult::failed());
    EXPECT_EQ(rowOf(model, Agent::claudeCode).value("notice").toString(),
              QString::fromStdString(SpiritsSettings::noticeText(SpiritNotice::failed(), Agent::claudeCode)));
    model.connectAgent(static_cast<int>(Agent::claudeCode));
    pending.back()(ConnectResult::connected());
    EXPECT_EQ(rowOf(model, Agent::claudeCode).value("notice").toString(), "");

    // Only the agents the tab offers connect.
    calls.clear();
    // Cursor is a known agent that the tab does not offer, and -1 is no agent at all. Both are
    // dropped before the panel steps aside, as the empty log shows.
    model.connectAgent(static_cast<int>(Agent::cursor));
    model.connectAgent(-1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SpiritsFixture, RowsMoveOnEveryThirtySecondsOnlyWhileShown) {
    showStatuses({{Agent::claudeCode, AgentStatus::connected(spiritsStart - 90s)}});
    const auto status = [&] { return rowOf(model, Agent::claudeCode).value("status").toString().toStdString(); };
    const std::string oneMinute = SpiritsSettings::connectedText(spiritsStart - 90s, spiritsStart);
    // Stands for the age after 30 seconds: connected 90 seconds before the start and seen 30
    // seconds after it makes 120.
    const std::string twoMinutes = SpiritsSettings::connectedText(spiritsStart - 120s, spiritsStart);
    // If both ages read the same, the checks below could not tell whether the row had moved on.
    ASSERT_NE(oneMinute, twoMinutes);
    EXPECT_EQ(status(), oneMinute);

    model.setShown(true);
    queue.advance(29);
    EXPECT_EQ(status(), oneMinute);
    // The 30th second, when the refresh is due; at 29 the old text still stood.
    queue.advance(1);
    EXPECT_EQ(status(), twoMinutes);

    model.setShown(false);
    // Hiding the tab must take its timer with it, not merely ignore the ticks.
    EXPECT_EQ(queue.activeTimers(), 0U);
    queue.advance(3600);
    // An hour later the text is unchanged: hidden rows keep their last wording and are not
    // recomputed when read.
    EXPECT_EQ(status(), twoMinutes);
}

TEST_F(SpiritsFixture, TheLinkOpensOnlyTheMakersPage) {
    EXPECT_TRUE(model.privacyText().contains(QString::fromStdString(SpiritsSettings::readsURL())));
    // U+00A0 is the no-break space, which keeps the words on either side of it on one line.
    EXPECT_TRUE(model.privacyText().contains(QChar(0x00A0)));
    model.openReadsLink();
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"open " + SpiritsSettings::readsURL()});
}

}  // namespace
}  // namespace kestrovan
