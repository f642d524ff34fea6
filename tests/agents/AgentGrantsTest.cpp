/*
 * Takes an agent's folder from the moment it is picked, through the bytes stored for it, to
 * opening it again later. Connecting saves a bookmark under the agent's key in in-memory defaults;
 * startAccess turns those bytes back into a folder through the scope and hands out an access
 * object that has to be stopped again. Most tests steer a fake scope by flipping its flags between
 * calls, so the steps within a test build on each other. The rest pin down the folder panel's
 * request and the system's own scope on real folders.
 */
#include "agents/AgentGrantError.h"
#include "agents/AgentGrants.h"
#include "agents/SystemSecurityScope.h"
#include "platform/MemoryUserDefaults.h"

#include "AgentsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using testing::FakeScope;
using testing::TempFolder;

struct GrantsFixture : ::testing::Test {
    // Each folder holds the subfolder its agent needs, so it passes until a case picks something
    // else.
    GrantsFixture() {
        fs::create_directories(temp.path() / ".claude" / "projects");
        fs::create_directories(temp.path() / ".codex" / "sessions");
    }
    // Turns the expected exception into a value that EXPECT_EQ can compare. ADD_FAILURE does not
    // leave the function, so a value must still be returned; the test has already failed by then,
    // even if notConnected happens to be what the caller expects.
    AgentGrantError openError(Agent agent) {
        try {
            grants.startAccess(agent);
        } catch (const AgentGrantFailure& failure) {
            return failure.error();
        }
        ADD_FAILURE() << "startAccess did not fail";
        return AgentGrantError::notConnected;
    }
    TempFolder temp;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeScope> scope = std::make_shared<FakeScope>();
    // Must stay declared after defaults and scope, because members are initialised in that order.
    // The fixture shares both pointers with grants, which lets a test change flags and read stored
    // bytes behind its back.
    AgentGrants grants{defaults, scope};
};

TEST_F(GrantsFixture, ConnectResultsAndWhatTheyLeaveBehind) {
    const auto claude = temp.path() / ".claude";
    const auto codex = temp.path() / ".codex";
    std::optional<fs::path> suggested;
    const auto choose = [&suggested](std::optional<fs::path> choice) {
        return [&suggested, choice](const std::optional<fs::path>& start) {
            suggested = start;
            return choice;
        };
    };

    EXPECT_EQ(grants.connect(Agent::claudeCode, choose(claude)), ConnectResult::connected());
    EXPECT_EQ(suggested, AgentGrants::realHome() / ".claude");
    // Written out instead of built with key(), so a changed key format shows up here: grants
    // stored under the old name would no longer be found.
    const auto stored = defaults->data("spirits.grant.claudeCode");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(grants.hasGrant(Agent::claudeCode));

    struct Case {
        Agent agent;
        std::optional<fs::path> choice;
        bool bookmarkFails;
        ConnectResult expected;
    };
    // In order: nothing picked, the other agent's folder, the parent of the right folder, a folder
    // one level too deep, and the right folder when no bookmark can be made for it.
    const std::vector<Case> cases = {
        {Agent::claudeCode, std::nullopt, false, ConnectResult::cancelled()},
        {Agent::claudeCode, codex, false, ConnectResult::wrongFolder("projects")},
        {Agent::codex, temp.path(), false, ConnectResult::wrongFolder("sessions")},
        {Agent::claudeCode, claude / "projects", false, ConnectResult::wrongFolder("projects")},
        {Agent::claudeCode, claude, true, ConnectResult::failed()},
    };
    for (const auto& c : cases) {
        scope->failBookmark = c.bookmarkFails;
        EXPECT_EQ(grants.connect(c.agent, choose(c.choice)), c.expected) << rawValue(c.agent);
        // The grant made before is untouched.
        EXPECT_EQ(defaults->data("spirits.grant.claudeCode"), stored);
        EXPECT_FALSE(defaults->value("spirits.grant.codex"));
    }
    scope->failBookmark = false;

    bool asked = false;
    EXPECT_EQ(grants.connect(Agent::cursor,
                             [&](const auto&) {
                                 asked = true;
                                 return std::optional(claude);
                             }),
              ConnectResult::unsupported());
    EXPECT_FALSE(asked);
    // Even bytes stored under its key give an agent without a reader no grant.
    defaults->setData(AgentGrants::key(Agent::cursor), Bytes{1});
    EXPECT_FALSE(grants.hasGrant(Agent::cursor));
    EXPECT_EQ(openError(Agent::cursor), AgentGrantError::notConnected);
    // Every attempt for Codex was turned down, so nothing is stored: notConnected, not reconnect.
    EXPECT_EQ(openError(Agent::codex), AgentGrantError::notConnected);
}

TEST_F(GrantsFixture, OpeningAGrant) {
    const auto claude = temp.path() / ".claude";
    const Bytes claudeBytes = scope->bookmarkData(claude);
    defaults->setData(AgentGrants::key(Agent::claudeCode), claudeBytes);

    // A plain scope: nothing must be started, so a refused start is fine.
    auto access = grants.startAccess(Agent::claudeCode);
    EXPECT_EQ(access->url(), claude);
    access->stop();
    // Stopping is passed on to the scope only for an access that was really started.
    EXPECT_EQ(scope->stops, 0);

    // A stale bookmark that still opens is made and stored again; when that
    // fails, the old bytes stay and the folder still opens.
    const int made = scope->bookmarksMade;
    scope->stale = true;
    grants.startAccess(Agent::claudeCode);
    EXPECT_EQ(scope->bookmarksMade, made + 1);
    scope->failBookmark = true;
    EXPECT_EQ(grants.startAccess(Agent::claudeCode)->url(), claude);
    EXPECT_EQ(defaults->data(AgentGrants::key(Agent::claudeCode)), claudeBytes);
    scope->stale = false;
    scope->failBookmark = false;

    // A scoped grant whose access cannot be started must be chosen again.
    scope->mustStart = true;
    EXPECT_EQ(openError(Agent::claudeCode), AgentGrantError::reconnect);
    scope->startWorks = true;
    // Dropped without a call to stop(), so the destructor has to do it.
    grants.startAccess(Agent::claudeCode).reset();
    EXPECT_EQ(scope->stops, 1);

    // The folder is deleted: reconnect, and the access just started is stopped.
    fs::remove_all(claude);
    const int stopsBefore = scope->stops;
    EXPECT_EQ(openError(Agent::claudeCode), AgentGrantError::reconnect);
    EXPECT_EQ(scope->stops, stopsBefore + 1);

    scope->failResolve = true;
    EXPECT_EQ(openError(Agent::claudeCode), AgentGrantError::reconnect);
    // A bookmark that cannot be resolved stays stored; the agent counts as needing a new choice,
    // not as never connected.
    EXPECT_TRUE(defaults->data(AgentGrants::key(Agent::claudeCode)));
}

TEST(GrantAccessTest, StopsExactlyOnceWhateverTheOrder) {
    auto scope = std::make_shared<FakeScope>();
    {
        GrantAccess access("/x", scope, true);
        access.stop();
        access.stop();
    }
    // Two calls and the destructor together come to one stop.
    EXPECT_EQ(scope->stops, 1);
    { GrantAccess notStarted("/x", scope, false); }
    EXPECT_EQ(scope->stops, 1);
    for (int round = 0; round < 20; ++round) {
        auto access = std::make_shared<GrantAccess>("/x", scope, true);
        // The thread holds its own shared pointer while both sides race to stop; one of them must
        // win, and the destructor must add nothing.
        std::thread other([access] { access->stop(); });
        access->stop();
        other.join();
    }
    // 1 from the first block, 0 from the access never started, 20 from the rounds.
    EXPECT_EQ(scope->stops, 21);
}

TEST(AgentGrantsTest, FoldersKeysAndPanel) {
    EXPECT_EQ(AgentGrants::supportedAgents(), (std::vector<Agent>{Agent::claudeCode, Agent::codex}));
    EXPECT_EQ(AgentGrants::key(Agent::codex), "spirits.grant.codex");
    EXPECT_EQ(AgentGrants::defaultFolder(Agent::codex, "/home/u"), fs::path("/home/u/.codex"));
    EXPECT_FALSE(AgentGrants::defaultFolder(Agent::cursor, "/home/u"));
    EXPECT_EQ(AgentGrants::reader(Agent::claudeCode)->agent(), Agent::claudeCode);
    EXPECT_EQ(AgentGrants::reader(Agent::codex)->agent(), Agent::codex);
    EXPECT_FALSE(AgentGrants::reader(Agent::windsurf));

    std::optional<FolderPanelRequest> shown;
    // The panel is replaced by a function that keeps the request and answers like a cancelled
    // panel.
    AgentGrants grants(std::make_shared<MemoryUserDefaults>(), std::make_shared<SystemSecurityScope>(),
                       [&](const FolderPanelRequest& request) {
                           shown = request;
                           return std::optional<fs::path>();
                       });
    EXPECT_FALSE(grants.runPanel(Agent::codex, fs::path("/home/u/.codex")));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->startDirectory, fs::path("/home/u/.codex"));
    EXPECT_TRUE(shown->showsHiddenFiles);
    EXPECT_TRUE(shown->canChooseDirectories);
    EXPECT_FALSE(shown->canChooseFiles || shown->allowsMultipleSelection || shown->canCreateDirectories);
    EXPECT_NE(shown->message.find(".codex"), std::string::npos) << shown->message;
    EXPECT_EQ(shown->message, AgentGrants::panelMessage(Agent::codex));
    EXPECT_FALSE(shown->prompt.empty());
    // Getting the key back would mean that its text was not looked up.
    EXPECT_NE(shown->prompt, "ui.grant.panelPrompt");
}

TEST(SystemSecurityScopeTest, PlainBookmarksOfRealFolders) {
    TempFolder temp;
    SystemSecurityScope scope;
    const auto bookmark = scope.bookmarkData(temp.path());
    EXPECT_EQ(scope.resolve(bookmark), (ResolvedBookmark{temp.path(), false}));
    // Together with the refused start below, this is the plain scope for which OpeningAGrant
    // expects no stop.
    EXPECT_FALSE(scope.requiresStart());
    EXPECT_FALSE(scope.startAccessing(temp.path()));
    EXPECT_THROW(scope.bookmarkData(temp.path() / "missing"), std::exception);
}

}  // namespace
}  // namespace kestrovan
