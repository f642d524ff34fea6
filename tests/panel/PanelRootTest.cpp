#include "base/Resources.h"
#include "panel/BattleTabModel.h"
#include "panel/ClassSelectModel.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelScenes.h"
#include "panel/PanelTestSupport.h"
#include "placement/DisplaySettings.h"
#include "platform/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Records the game decisions the panel hands on.
class RecordingActions final : public PanelGameActions {
public:
    explicit RecordingActions(std::vector<std::string>& calls) : calls_(calls) {}
    void fightBoss() override { calls_.push_back("fightBoss"); }
    void choose(std::int64_t optionIndex) override { calls_.push_back("choose " + std::to_string(optionIndex)); }
    void equip(std::int64_t itemID) override { calls_.push_back("equip " + std::to_string(itemID)); }
    void forge() override { calls_.push_back("forge"); }
    void buyRune(RuneID rune) override { calls_.push_back("buyRune " + std::to_string(static_cast<int>(rune))); }
    void setPreferences(const Preferences&) override { calls_.push_back("setPreferences"); }
    void startNewGame(HeroClass heroClass) override {
        calls_.push_back("startNewGame " + std::to_string(static_cast<int>(heroClass)));
    }

private:
    std::vector<std::string>& calls_;
};

struct Art {
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art{library};
    PanelArtProvider* provider = new PanelArtProvider(art);
    ~Art() { delete provider; }
};

Art& art() {
    static Art made;
    return made;
}

// A panel root over a game (or none), its decisions recorded, the panel
// state's hooks too.
struct Harness {
    std::shared_ptr<GameController> controller;
    DisplaySettings settings{std::make_shared<MemoryUserDefaults>()};
    PanelState panel{PanelTab::battle};
    std::vector<std::string> calls;
    std::unique_ptr<PanelRoot> root;

    explicit Harness(std::optional<GameState> game = fixtures::panelGame(), bool stillScene = false) {
        testing::guiApplication();
        controller = fixtures::controllerOf(std::move(game));
        panel.setPaused = [this](bool paused) { calls.push_back(paused ? "setPaused true" : "setPaused false"); };
        panel.updateSkyLocation = [this] { calls.push_back("updateSkyLocation"); };
        panel.onNewGame = [this] { calls.push_back("onNewGame"); };
        panel.connectAgent = [this](Agent agent, const std::function<void(ConnectResult)>&) {
            calls.push_back("connect " + std::to_string(static_cast<int>(agent)));
        };
        panel.disconnectAgent = [this](Agent agent, const std::function<void()>& done) {
            calls.push_back("disconnect " + std::to_string(static_cast<int>(agent)));
            done();
        };
        root = std::make_unique<PanelRoot>(controller, std::make_unique<RecordingActions>(calls), panel, settings,
                                           art().art, *art().provider, stillScene);
    }
};

TEST(PanelRootTest, ReportedHeightIsTheMeasuredOneUpTo380OrTheWholeHeight) {
    struct Case {
        const char* name;
        PanelTab tab;
        bool game;
        bool overlay;
        double measured;
        double reported;
    };
    const std::vector<Case> cases{
        {"battle, short", PanelTab::battle, true, false, 300, 300},
        {"battle, too tall", PanelTab::battle, true, false, 420, 380},
        {"runes, short", PanelTab::runes, true, false, 250.5, 250.5},
        {"settings", PanelTab::settings, true, false, 200, 380},
        {"grimoire", PanelTab::grimoire, true, false, 120, 380},
        {"history", PanelTab::history, true, false, 120, 380},
        {"no game", PanelTab::battle, false, false, 120, 380},
        {"overlay", PanelTab::upgrades, true, true, 120, 380},
    };
    for (const auto& c : cases) {
        Harness h(c.game ? std::optional(fixtures::panelGame()) : std::nullopt);
        double resized = -1;
        h.panel.onHeightChange = [&](double height) { resized = height; };
        h.panel.setTab(c.tab);
        if (c.overlay) {
            h.root->rebirth();
        }
        h.root->reportHeight(c.measured);
        EXPECT_EQ(h.panel.height(), c.reported) << c.name;
        EXPECT_EQ(h.root->fullHeight(), c.reported == 380 && c.measured < 380) << c.name;
        if (c.reported != 380) {
            EXPECT_EQ(resized, c.reported) << c.name;
        }
    }
    // Leaving a full-height tab lets the next measurement shrink the panel.
    Harness h;
    h.panel.setTab(PanelTab::settings);
    h.root->reportHeight(300);
    EXPECT_EQ(h.panel.height(), 380);
    h.panel.setTab(PanelTab::runes);
    h.root->reportHeight(300);
    EXPECT_EQ(h.panel.height(), 300);
}

TEST(PanelRootTest, TheControllersMessageWinsOverTheNotice) {
    testing::guiApplication();
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    const auto now = [] { return Date(std::chrono::seconds(1'800'000'000)); };
    const AppMessage backup = AppMessage::recoveredFromBackup();
    auto controller = std::make_shared<GameController>(
        nullptr, std::make_shared<ManualMonotonicClock>(), now,
        start_state::Run{SaveFile(now(), fixtures::panelGame(), RestLedger(0), {}, {}, ManaLedger{}), backup});
    ASSERT_TRUE(controller->message());
    PanelRoot root(controller, panel, settings, art().art, *art().provider, false);
    EXPECT_EQ(root.message().toStdString(), backup.text());

    panel.setNotice(AppMessage::notchAppNote());
    EXPECT_EQ(root.message().toStdString(), backup.text());

    Harness quiet;
    EXPECT_TRUE(quiet.root->message().isEmpty());
    quiet.panel.setNotice(AppMessage::notchAppNote());
    EXPECT_EQ(quiet.root->message().toStdString(), AppMessage::notchAppNote().text());
}

TEST(PanelRootTest, EveryActionReachesItsTarget) {
    struct Row {
        const char* name;
        std::function<void(Harness&)> act;
        std::vector<std::string> calls;
        std::function<bool(Harness&)> after;
    };
    const auto tabIs = [](PanelTab tab) { return [tab](Harness& h) { return h.panel.tab() == tab; }; };
    const auto overlayIs = [](int kind) { return [kind](Harness& h) { return h.panel.overlayKind() == kind; }; };
    const auto nothing = [](Harness&) { return true; };
    RunRecord record;
    record.heroClass = HeroClass::rogue;
    const std::vector<Row> rows{
        {"tab bar", [](Harness& h) { h.root->selectTab(static_cast<int>(PanelTab::gear)); }, {}, tabIs(PanelTab::gear)},
        {"battle fight", [](Harness& h) { h.root->battle()->requestFight(); }, {"fightBoss"}, nothing},
        {"battle spirits", [](Harness& h) { h.root->battle()->requestSpirits(); }, {}, tabIs(PanelTab::spirits)},
        {"battle runes", [](Harness& h) { h.root->battle()->requestRunes(); }, {}, tabIs(PanelTab::runes)},
        {"upgrades choose", [](Harness& h) { h.root->upgrades()->choose(2); }, {"choose 2"}, nothing},
        {"gear equip", [](Harness& h) { h.root->equip(7); }, {"equip 7"}, nothing},
        {"gear forge", [](Harness& h) { h.root->forge(); }, {"forge"}, nothing},
        {"gear look",
         [](Harness& h) { h.root->openLook(); },
         {},
         [](Harness& h) {
             const auto* look = std::get_if<LookOverlay>(&*h.panel.overlay());
             return look != nullptr && look->heroClass == HeroClass::cleric;
         }},
        {"grimoire spirits", [](Harness& h) { h.root->openSpirits(); }, {}, tabIs(PanelTab::spirits)},
        {"runes rebirth",
         [](Harness& h) { h.root->runes()->requestRebirth(); },
         {},
         [](Harness& h) { return h.root->overlayClassChoice() != nullptr && h.root->overlayClassChoice()->rebirth(); }},
        {"runes buy",
         [](Harness& h) { h.root->runes()->requestBuy(static_cast<int>(RuneID::fortune)); },
         {"buyRune " + std::to_string(static_cast<int>(RuneID::fortune))},
         nothing},
        {"history select",
         [](Harness& h) { h.root->selectHistoryRun(QVariant(qint64(3))); },
         {},
         [](Harness& h) { return h.panel.historyRun() == std::optional<std::int64_t>(3); }},
        {"history share", [record](Harness& h) { h.root->share(record); }, {}, overlayIs(2)},
        {"spirits connect",
         [](Harness& h) { h.root->connectAgent(1); },
         {"connect 1"},
         [](Harness& h) { return h.panel.connectingAgent() == std::optional(Agent(1)); }},
        {"spirits disconnect", [](Harness& h) { h.root->disconnectAgent(0); }, {"disconnect 0"}, nothing},
        {"settings preferences",
         [](Harness& h) { h.root->setPreferences(Preferences{}); },
         {"setPreferences"},
         nothing},
        {"settings pause", [](Harness& h) { h.root->setPaused(true); }, {"setPaused true"}, nothing},
        {"settings sky location", [](Harness& h) { h.root->updateSkyLocation(); }, {"updateSkyLocation"}, nothing},
        {"settings section",
         [](Harness& h) { h.root->selectSettingsSection(1); },
         {},
         [](Harness& h) { return h.panel.settingsSection() == SettingsSection::display; }},
        {"settings extra",
         [](Harness& h) { h.root->selectSettingsExtra(true); },
         {},
         [](Harness& h) { return h.panel.settingsExtraSelected(); }},
        {"first launch choose",
         [](Harness& h) {
             h.panel.setTab(PanelTab::runes);
             h.root->classChoice()->requestChoose(static_cast<int>(HeroClass::mage));
         },
         {"startNewGame " + std::to_string(static_cast<int>(HeroClass::mage)), "onNewGame"},
         tabIs(PanelTab::battle)},
        {"first launch look",
         [](Harness& h) { h.root->classChoice()->requestLook(static_cast<int>(HeroClass::bard)); },
         {},
         [](Harness& h) {
             const auto* look = std::get_if<LookOverlay>(&*h.panel.overlay());
             return look != nullptr && look->heroClass == HeroClass::bard;
         }},
    };
    for (const auto& row : rows) {
        Harness h;
        row.act(h);
        EXPECT_EQ(h.calls, row.calls) << row.name;
        EXPECT_TRUE(row.after(h)) << row.name;
    }
}

TEST(PanelRootTest, TheSceneSlotIsLiveOnlyWhileOpenAndVisible) {
    Harness live;
    EXPECT_EQ(live.root->sceneSlot(), PanelRoot::BlackSlot);
    live.panel.setIsOpen(true);
    EXPECT_EQ(live.root->sceneSlot(), PanelRoot::BlackSlot);
    live.root->reportVisibility(true);
    EXPECT_TRUE(live.panel.windowVisible());
    EXPECT_EQ(live.root->sceneSlot(), PanelRoot::LiveSlot);
    live.root->reportVisibility(false);
    EXPECT_EQ(live.root->sceneSlot(), PanelRoot::BlackSlot);

    Harness still(fixtures::panelGame(), true);
    still.panel.setIsOpen(true);
    still.root->reportVisibility(true);
    EXPECT_EQ(still.root->sceneSlot(), PanelRoot::StillSlot);
    EXPECT_FALSE(still.panel.windowVisible());
    EXPECT_NE(still.root->sceneStill(), nullptr);
}

TEST(PanelRootTest, BlockedWithoutAGameShowsNoClassChoice) {
    testing::guiApplication();
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    const auto now = [] { return Date(std::chrono::seconds(1'800'000'000)); };
    auto blocked = std::make_shared<GameController>(nullptr, std::make_shared<ManualMonotonicClock>(), now,
                                                    start_state::Blocked{AppMessage::tooNew(99)});
    PanelRoot root(blocked, panel, settings, art().art, *art().provider, false);
    EXPECT_FALSE(root.showsClassChoice());
    EXPECT_TRUE(root.fullHeight());
    EXPECT_FALSE(root.message().isEmpty());
    EXPECT_TRUE(root.dots().isEmpty());
    EXPECT_EQ(root.pending(), 0);

    Harness first(std::nullopt);
    EXPECT_TRUE(first.root->showsClassChoice());
    first.root->rebirth();
    EXPECT_FALSE(first.root->showsClassChoice());
}

TEST(PanelRootTest, SpiritsInputsAreRebuiltOnTheTabAndCountOnlyTodaysMana) {
    Harness h;
    auto clock = std::chrono::system_clock::now();
    PanelRoot::Environment environment;
    environment.now = [&] { return clock; };
    PanelRoot root(h.controller, std::make_unique<RecordingActions>(h.calls), h.panel, h.settings, art().art,
                   *art().provider, false, environment);
    EXPECT_FALSE(root.spiritsBuiltAt());
    h.panel.setTab(PanelTab::spirits);
    ASSERT_TRUE(root.spiritsBuiltAt());
    EXPECT_EQ(*root.spiritsBuiltAt(), clock);
    EXPECT_EQ(root.spiritsRows().size(), 2);
    // The fixture's ledger has no day: nothing was earned today.
    EXPECT_EQ(root.spiritsEarned().toStdString(), PanelModel::earnedText(0, Rules::standard()));
}

}  // namespace
}  // namespace kestrovan
