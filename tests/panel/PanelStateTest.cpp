/*
 * Drives a PanelState directly, without any view, and checks what it tells the outside: Qt
 * signals, counted with spies, and plain callback hooks. The fixture's three hooks append to one
 * list, so a test compares that list to check how often and in what order overlays closed and
 * connections began and ended. Hooks that only one test needs, such as the share card writer or
 * the connector, are installed in that test before the call that uses them.
 */
#include "panel/PanelState.h"

#include "base/Resources.h"
#include "panel/PanelArt.h"
#include "panel/PanelFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <fstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// gtest builds a new fixture for each test, so every test starts on Battle with an empty call
// list.
struct StateFixture : ::testing::Test {
    PanelState state{PanelTab::battle};
    std::vector<std::string> calls;

    StateFixture() {
        state.onOverlayClosed = [this] { calls.push_back("closed"); };
        state.onConnectBegan = [this] { calls.push_back("began"); };
        state.onConnectEnded = [this] { calls.push_back("ended"); };
    }
};

TEST_F(StateFixture, FieldsTellOnlyOnChangeButOverlayAndSkyAlways) {
    QSignalSpy tab(&state, &PanelState::tabChanged);
    QSignalSpy land(&state, &PanelState::landChangeChanged);
    QSignalSpy overlay(&state, &PanelState::overlayChanged);
    QSignalSpy sky(&state, &PanelState::skyRenderChanged);
    // Only the first call moves the tab, from Battle to Runes; the second finds it there already
    // and stays silent.
    state.showRunes();
    state.showRunes();
    EXPECT_EQ(tab.count(), 1);
    state.setTabIndex(99);  // not a tab: ignored
    EXPECT_EQ(state.tab(), PanelTab::runes);

    // A land change already held wins: the beach is dropped without a signal and the forest stays.
    state.setLandChange(PanelLandChange{LandChange{Land::forest, true, 4}, nullptr});
    state.setLandChange(PanelLandChange{LandChange{Land::beach, false, 4}, nullptr});
    EXPECT_EQ(land.count(), 1);
    EXPECT_EQ(state.landChange()->change.land, Land::forest);

    // These signal on every assignment, even when an empty value replaces an empty one.
    state.setOverlay(std::nullopt);
    state.setOverlay(std::nullopt);
    state.setSkyRender(std::nullopt);
    state.setSkyRender(std::nullopt);
    EXPECT_EQ(overlay.count(), 2);
    EXPECT_EQ(sky.count(), 2);
}

TEST_F(StateFixture, HeightCallsBackOnceAfterStoringAndNotForTheStartValue) {
    std::vector<double> heights;
    // Reading the height inside the hook proves that the new value is stored before the call.
    state.onHeightChange = [&](double height) {
        EXPECT_EQ(state.height(), height);
        heights.push_back(height);
    };
    // Setting 380 makes no call, 250 makes one and the repeated 250 none, so the list ends as just
    // {250}.
    state.setHeight(380);
    state.setHeight(250);
    state.setHeight(250);
    EXPECT_EQ(heights, std::vector<double>{250});
}

TEST_F(StateFixture, EscapeWithoutOverlayChangesNothingAndCloseRunsOnce) {
    QSignalSpy any(&state, &PanelState::overlayChanged);
    EXPECT_FALSE(state.escapeOverlay());
    EXPECT_FALSE(state.closeOverlay());
    EXPECT_EQ(any.count(), 0);
    EXPECT_TRUE(calls.empty());

    state.setOverlay(PanelOverlay(LookOverlay{}));
    EXPECT_TRUE(state.holdsOpen());
    // With no back action set, escape closes the overlay itself. The closeOverlay() that follows
    // finds nothing open, so "closed" is recorded once.
    EXPECT_TRUE(state.escapeOverlay());
    EXPECT_FALSE(state.hasOverlay());
    EXPECT_FALSE(state.closeOverlay());
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
}

TEST_F(StateFixture, LookFromClassSelectReturnsToItOnEscapeAndRebirthComesFirst) {
    GameState game = fixtures::panelGame();
    auto controller = fixtures::controllerOf(game);
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);

    state.showRunes();
    state.openClassSelect(*controller, art);
    ASSERT_EQ(state.overlayKind(), 0);
    EXPECT_FALSE(state.hasEscapeAction());
    // A copy, so the selection's callbacks stay in hand while look() replaces the overlay held by
    // the state.
    const auto select = std::get<ClassSelectOverlay>(*state.overlay());
    select.look(HeroClass::bard);
    ASSERT_EQ(state.overlayKind(), 1);
    EXPECT_EQ(std::get<LookOverlay>(*state.overlay()).heroClass, HeroClass::bard);
    EXPECT_TRUE(state.hasEscapeAction());

    // Escape runs the back action: a new class selection, its escape action cleared.
    EXPECT_TRUE(state.escapeOverlay());
    ASSERT_EQ(state.overlayKind(), 0);
    EXPECT_FALSE(state.hasEscapeAction());
    // Going back swaps one overlay for another, which does not count as closing.
    EXPECT_TRUE(calls.empty());

    // Assigning an overlay directly clears an escape action.
    std::get<ClassSelectOverlay>(*state.overlay()).look(HeroClass::mage);
    state.setOverlay(PanelOverlay(LookOverlay{}));
    EXPECT_FALSE(state.hasEscapeAction());

    // Choosing: the rebirth happens while the Runes tab and the overlay are still up.
    state.openClassSelect(*controller, art);
    std::vector<std::string> seen;
    // The order can't be read afterwards, since choosing ends on Battle with no overlay. The
    // observer therefore notes the panel's state at the moment the engine changes, and only its
    // first note is checked.
    controller->observe(GameController::Field::engine, [&] {
        seen.push_back(state.tab() == PanelTab::runes && state.hasOverlay() ? "rebirth first" : "late");
    });
    const auto choose = std::get<ClassSelectOverlay>(*state.overlay()).choose;
    choose(HeroClass::rogue);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "rebirth first");
    EXPECT_EQ(controller->engine()->state.run.heroClass, HeroClass::rogue);
    EXPECT_EQ(state.tab(), PanelTab::battle);
    EXPECT_FALSE(state.hasOverlay());
    // Several overlays were opened and replaced above, yet only the final choice reports a close.
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
}

TEST_F(StateFixture, ClosingTheShareOverlayDeletesItsFileAndEndsSharing) {
    testing::TempFolder folder;
    const auto file = folder.path() / "Kestrovan-run-3.png";
    std::ofstream(file) << "png";
    // Returns the path of a file that is already on disk, so its deletion can be checked.
    state.writeShareCard = [&](const RunRecord&, PanelArt&, const ArtRemap&) {
        return ShareCardImage{std::string("png"), file};
    };
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    state.openShare(RunRecord{}, art, {}, true);
    EXPECT_EQ(state.shareFile(), file);
    state.beginSharing();
    state.endSharing();
    state.endSharing();  // the picker finished once
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
    // Escaping in the middle of sharing adds one "closed", not one for the overlay and another for
    // the sharing.
    state.beginSharing();
    EXPECT_TRUE(state.escapeOverlay());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(state.isSharing());
    EXPECT_FALSE(state.shareFile());
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "closed"}));
}

TEST_F(StateFixture, ASecondConnectWhileOneRunsCallsNoHookAndNoticesFollowTheResult) {
    std::function<void(ConnectResult)> pending;
    std::vector<Agent> asked;
    // Keeps the completion callback instead of calling it, so the connection stays running until
    // the test calls pending.
    state.connectAgent = [&](Agent agent, std::function<void(ConnectResult)> done) {
        asked.push_back(agent);
        pending = std::move(done);
    };
    state.connect(Agent::claudeCode);
    EXPECT_TRUE(state.holdsOpen());
    // Refused outright: the connector isn't asked about Codex and no second "began" is recorded.
    state.connect(Agent::codex);
    EXPECT_EQ(asked, std::vector<Agent>{Agent::claudeCode});
    EXPECT_EQ(calls, std::vector<std::string>{"began"});
    EXPECT_EQ(state.connectingAgent(), Agent::claudeCode);

    pending(ConnectResult::failed());
    EXPECT_FALSE(state.connectingAgent());
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(std::holds_alternative<spirit_notice::Failed>(state.agentNotices().at(Agent::claudeCode)));

    // The order matters: the cancelled run must find the notice left by the failure above, and the
    // connected run then removes it, giving counts of 1 and 0.
    const std::vector<std::pair<ConnectResult, bool>> outcomes{
        {ConnectResult::cancelled(), true},  // keeps the failed notice
        {ConnectResult::connected(), false},
    };
    for (const auto& [result, kept] : outcomes) {
        state.connect(Agent::claudeCode);
        pending(result);
        EXPECT_EQ(state.agentNotices().count(Agent::claudeCode), kept ? 1u : 0u);
    }
    state.connect(Agent::codex);
    pending(connect_result::WrongFolder{".codex"});
    EXPECT_EQ(std::get<spirit_notice::WrongFolder>(state.agentNotices().at(Agent::codex)).expected, ".codex");
    // Claude Code's notice went with its successful connection, so dropping Codex's leaves the map
    // empty.
    state.disconnect(Agent::codex);
    EXPECT_TRUE(state.agentNotices().empty());
}

// With no connectAgent hook set, connect() begins and ends within the same call, leaves the
// earlier notice alone and no longer holds the panel open.
TEST_F(StateFixture, UnwiredConnectCallsBothHooksAndKeepsNotices) {
    state.setAgentNotices({{Agent::codex, SpiritNotice(spirit_notice::Failed{})}});
    state.connect(Agent::codex);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(state.agentNotices().size(), 1u);
    EXPECT_FALSE(state.holdsOpen());
}

}  // namespace
}  // namespace kestrovan
