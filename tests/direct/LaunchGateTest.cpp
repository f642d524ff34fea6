/*
 * Checks the order in which the launch gate makes the updater, hands its additions to the game,
 * starts updating and asks for the release notes, and what is left working once the game has gone.
 * The fakes write into one shared list of calls, so the order between different objects can be
 * compared directly. A launch goes through prepare(), the making of the game and start(); stop()
 * ends it for good. The last tests take the updater, its policy and the settings model on their
 * own, with a fake engine or updater beneath them.
 */
#include "direct/DirectText.h"
#include "direct/LaunchGate.h"
#include "platform/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using Calls = std::vector<std::string>;

// Logs starts and checks in the caller's list, held by reference, so the list must outlive the
// updater. With `refuses` set, a change of the flag is ignored and the old value stays.
class FakeUpdater final : public AppUpdater {
public:
    explicit FakeUpdater(Calls& calls) : calls_(calls) {}
    void start() override { calls_.push_back("updater.start"); }
    bool automaticallyChecksForUpdates() const override { return flag; }
    void setAutomaticallyChecksForUpdates(bool on) override {
        if (!refuses) {
            flag = on;
        }
    }
    void checkForUpdates() override { calls_.push_back("updater.check"); }
    std::optional<std::string> startError() const override { return error; }

    bool flag = false;
    bool refuses = false;
    std::optional<std::string> error;

private:
    Calls& calls_;
};

// Holds no state of its own: what the tests watch is how long its shared pointers keep it alive.
struct FakeGame {
    Calls& calls;
};

// Counts the calls that reach it. start() returns `error`, and an empty value there means a good
// start.
class FakeEngine final : public UpdateEngine {
public:
    std::optional<std::string> start() override {
        ++starts;
        return error;
    }
    bool automaticallyChecksForUpdates() const override { return flag; }
    void setAutomaticallyChecksForUpdates(bool on) override { flag = on; }
    void checkForUpdates() override { ++checks; }

    std::optional<std::string> error;
    bool flag = false;
    int starts = 0;
    int checks = 0;
};

struct GateFixture : ::testing::Test {
    // Declared first and so destroyed last, after the updater and the game that refer to it.
    Calls calls;
    std::shared_ptr<FakeUpdater> updater;
    std::shared_ptr<FakeGame> game;
    std::optional<SettingsExtraSection> section;
    std::optional<AppSettingsView> page;
    std::vector<StatusMenu::ExtraItem> items;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();

    // The functions given to the gate capture the fixture, so the gate must not outlive it; the
    // tests keep it as a local variable. Each call also puts the stored build back to 1.
    LaunchGate makeGate() {
        LaunchGate::Environment environment;
        environment.makeUpdater = [this] {
            calls.push_back("makeUpdater");
            // The fixture keeps its own pointer, so a test can change the updater's error after
            // the gate has taken it.
            updater = std::make_shared<FakeUpdater>(calls);
            return updater;
        };
        environment.settingsPage = [this](AppSettingsView published) {
            // Keeps the published view for the tests to press its buttons, and answers with a
            // fixed address, so no page has to be loaded.
            page = std::move(published);
            return QUrl(QStringLiteral("file:///edition/page.qml"));
        };
        // A stored older build makes What's New read the notes: that call shows when it was asked.
        defaults->setInteger(WhatsNew::lastBuildKey, 1);
        environment.whatsNew.defaults = defaults;
        // Newer than the stored build 1, so the notes are asked for. They come back empty, so
        // there is nothing to show.
        environment.whatsNew.build = 2;
        environment.whatsNew.notes = [this] {
            calls.push_back("whatsNew");
            return std::optional<std::string>();
        };
        environment.info = [] { return Json{{"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "9"}}; };
        environment.systemVersion = [] { return SystemVersion{6, 1, 0}; };
        return LaunchGate(std::move(environment));
    }

    // What the program does: the edition's additions, the game built with
    // them, and the gate told how to reach it (the game held only there).
    void launch(LaunchGate& gate) {
        std::optional<EditionAdditions> additions = gate.prepare();
        // A gate that was already prepared or stopped gives no additions, and then no game is
        // made.
        if (!additions) {
            return;
        }
        calls.push_back("makeGame");
        section = std::move(additions->settingsPage);
        items = std::move(additions->menuItems);
        game = std::make_shared<FakeGame>(FakeGame{calls});
        // Each function holds its own shared pointer to the game. The gate therefore keeps the
        // game alive until it lets go of these functions.
        gate.start({.stop = [game = game] { game->calls.push_back("game.stop"); },
                    .closePanel = [game = game] { game->calls.push_back("game.closePanel"); },
                    .openSettingsPage = [game = game] { game->calls.push_back("game.openSettingsPage"); }});
    }
};

TEST_F(GateFixture, StartsInOrderAndHandsThePageAndOneEntryToTheGame) {
    LaunchGate gate = makeGate();
    launch(gate);
    // The updater is made before the game, because the additions need it, but started only after
    // the game is there.
    EXPECT_EQ(calls, (Calls{"makeUpdater", "makeGame", "updater.start", "whatsNew"}));
    ASSERT_TRUE(std::holds_alternative<LaunchGate::Running>(gate.state()));
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].title, DirectText::text(DirectText::Key::menuCheckForUpdates));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->title, DirectText::text(DirectText::Key::settingsSection));
    EXPECT_EQ(section->content, QUrl(QStringLiteral("file:///edition/page.qml")));
    ASSERT_TRUE(page);
    // Built from the environment above: version 1.2, and system 6.1.0 with its zero patch left
    // out.
    EXPECT_EQ(page->feedback, "https://kestrovan.net/feedback?v=1.2&os=6.1");
    EXPECT_NE(page->updates->version().find("1.2"), std::string::npos);
    EXPECT_NE(page->updates->version().find("9"), std::string::npos);

    // The entry and the check-now button close the panel first, then check.
    calls.clear();
    items[0].action();
    page->updates->checkNow();
    EXPECT_EQ(calls, (Calls{"game.closePanel", "updater.check", "game.closePanel", "updater.check"}));
}

// A build without an update feed: the updater could not start and a check
// would do nothing, so the entry shows the update settings, which say why.
// Once the game is gone there is nothing to show and the check runs as ever.
TEST_F(GateFixture, WhereTheUpdaterCouldNotStartTheEntryOpensTheUpdateSettings) {
    LaunchGate gate = makeGate();
    launch(gate);
    // Set after the launch, so the entry has to ask for the error when it is chosen and can't
    // remember an earlier answer.
    updater->error = "This build was made without an update feed address, so it cannot check for updates.";
    calls.clear();
    items[0].action();
    EXPECT_EQ(calls, (Calls{"game.openSettingsPage"}));

    gate.stop();
    game.reset();
    calls.clear();
    // The error is still set, but the way to the settings page went with stop(), so the entry
    // falls back to the plain check.
    items[0].action();
    EXPECT_EQ(calls, (Calls{"updater.check"}));
}

TEST_F(GateFixture, StartsOnceAndStopsTheGameOnce) {
    LaunchGate gate = makeGate();
    launch(gate);
    launch(gate);
    // Empty functions given to a running gate must not replace the first ones, or the stop below
    // would never reach the game.
    gate.start({});
    gate.stop();
    gate.stop();
    launch(gate);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "makeGame"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "game.stop"), 1);
    EXPECT_TRUE(std::holds_alternative<LaunchGate::Stopped>(gate.state()));

    LaunchGate never = makeGate();
    calls.clear();
    // Stopping a gate that was never launched is final too: the launch after it makes neither an
    // updater nor a game.
    never.stop();
    launch(never);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(std::holds_alternative<LaunchGate::Stopped>(never.state()));
}

TEST_F(GateFixture, AfterTheGameIsGoneTheChecksStillRunWithoutClosingAnything) {
    LaunchGate gate = makeGate();
    launch(gate);
    std::weak_ptr<FakeGame> weakGame = game;
    gate.stop();
    game.reset();
    section.reset();
    // The menu entry and the page are still held here, so this proves that neither keeps a pointer
    // to the game.
    EXPECT_TRUE(weakGame.expired()) << "nothing the edition made may keep the game alive";
    calls.clear();
    items[0].action();
    page->updates->checkNow();
    EXPECT_EQ(calls, (Calls{"updater.check", "updater.check"}));
}

TEST(Updater, StartsOnceAndChecksOnlyAfterAGoodStart) {
    auto engine = std::make_unique<FakeEngine>();
    // Taken before the move. Moving the unique_ptr hands over the pointer and leaves the engine
    // where it is, so the reference stays good.
    FakeEngine& fake = *engine;
    Updater updater(std::move(engine), std::make_shared<UpdaterPolicy>());
    // A check before the start is dropped, not saved for later: after the start and one more check
    // the count is 1, not 2.
    updater.checkForUpdates();
    EXPECT_EQ(fake.checks, 0);
    updater.start();
    updater.start();
    EXPECT_EQ(fake.starts, 1);
    updater.checkForUpdates();
    EXPECT_EQ(fake.checks, 1);

    auto failing = std::make_unique<FakeEngine>();
    FakeEngine& broken = *failing;
    broken.error = "no feed";
    Updater refused(std::move(failing), std::make_shared<UpdaterPolicy>());
    refused.start();
    refused.start();
    refused.checkForUpdates();
    // started() tells that a start was tried, not that it worked. The second start() therefore
    // doesn't reach the engine again, and the error stays to be read.
    EXPECT_TRUE(refused.started());
    EXPECT_EQ(refused.startError(), "no feed");
    EXPECT_EQ(broken.starts, 1);
    EXPECT_EQ(broken.checks, 0);
    // The flag still works after a failed start.
    refused.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(refused.automaticallyChecksForUpdates());
}

TEST(Updater, PolicyAlwaysAllowsAskingAndForwardsScheduling) {
    UpdaterPolicy policy;
    EXPECT_TRUE(policy.shouldPromptForPermission());
    // Calling an empty std::function throws, so the policy has to look before it forwards.
    policy.willScheduleCheck();  // nothing set: no effect
    std::vector<bool> seen;
    policy.onSchedule = [&](bool scheduled) { seen.push_back(scheduled); };
    policy.willScheduleCheck();
    policy.willNotScheduleCheck();
    EXPECT_TRUE(policy.shouldPromptForPermission());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(UpdatesSettingsModel, TheSwitchShowsWhatTheUpdaterHolds) {
    Calls calls;
    auto updater = std::make_shared<FakeUpdater>(calls);
    updater->refuses = true;
    UpdatesSettingsModel model(updater, Json::object());
    int changes = 0;
    model.onChange = [&] { ++changes; };
    model.setAutomaticChecks(true);
    EXPECT_FALSE(model.automaticChecks());
    // The updater refused, so nothing changed and no change is reported.
    EXPECT_EQ(changes, 0);

    // Changed elsewhere, or a start that failed since: the rows show it when
    // they appear again.
    updater->flag = true;
    updater->error = "no feed";
    model.refresh();
    // The second call finds the same flag and error as the first, yet the two calls together must
    // report two changes.
    model.refresh();
    EXPECT_TRUE(model.automaticChecks());
    EXPECT_EQ(model.problem(), "no feed");
    EXPECT_EQ(changes, 2);

    // The version line falls back to "?" for missing or non-text entries.
    const std::string format = DirectText::text(DirectText::Key::settingsVersion);
    EXPECT_EQ(UpdatesSettingsModel::versionText(Json::object()),
              UpdatesSettingsModel::versionText(Json{{"CFBundleShortVersionString", "?"}, {"CFBundleVersion", "?"}}));
    // 5 is a number, not a text, so it must not appear in the line.
    EXPECT_EQ(UpdatesSettingsModel::versionText(Json{{"CFBundleVersion", 5}}).find('5'), std::string::npos);
    // Shows that the catalog holds a real format. With the bare key in its place, the two checks
    // above would pass without proving anything.
    EXPECT_NE(format, "settings.version");
}

}  // namespace
}  // namespace kestrovan
