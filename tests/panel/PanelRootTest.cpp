/*
 * Drives the panel's root from the outside, through its tab, class choice and overlay models, and
 * checks where each press ends up. Most tests use a Harness, which puts a root over a fixture game
 * and records game decisions and panel hooks as strings in one list, so that both their content
 * and their order can be compared. Other tests give the root a real controller, a blocked one or a
 * whole headless app. Those that load the QML views need an engine with its own image provider and
 * must turn the event loop by hand before they look at the result.
 */
#include "app/HeadlessServices.h"
#include "base/Resources.h"
#include "layers/Timeline.h"
#include "panel/BattleTabModel.h"
#include "panel/ClassSelectModel.h"
#include "panel/FakeDesktopActions.h"
#include "panel/HistoryFixtures.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelScenes.h"
#include "panel/PanelTestSupport.h"
#include "panel/Sharer.h"
#include "placement/DisplaySettings.h"
#include "platform/Clocks.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "support/TempFolder.h"
#include "viewdata/SettingsPages.h"

#include <gtest/gtest.h>

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Records the game decisions the panel hands on.
class RecordingActions final : public PanelGameActions {
public:
    // Keeps a reference to the caller's list, so the list must outlive this object, which a panel
    // root owns once it has been handed over.
    explicit RecordingActions(std::vector<std::string>& calls) : calls_(calls) {}
    void fightBoss() override { calls_.push_back("fightBoss"); }
    void choose(std::int64_t optionIndex) override { calls_.push_back("choose " + std::to_string(optionIndex)); }
    void equip(std::int64_t itemID) override { calls_.push_back("equip " + std::to_string(itemID)); }
    void forge() override { calls_.push_back("forge"); }
    void buyRune(RuneID rune) override { calls_.push_back("buyRune " + std::to_string(static_cast<int>(rune))); }
    // Records just that the call came; the preferences passed are not compared.
    void setPreferences(const Preferences&) override { calls_.push_back("setPreferences"); }
    void startNewGame(HeroClass heroClass) override {
        calls_.push_back("startNewGame " + std::to_string(static_cast<int>(heroClass)));
    }

private:
    std::vector<std::string>& calls_;
};

// The picture library with the art built over it, shared by the tests. Members are made in the
// order declared, and the art needs the library first. The destructor's body runs before the
// members go, so the provider is deleted while the art it was made from still exists.
struct Art {
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art{library};
    PanelArtProvider* provider = new PanelArtProvider(art);
    ~Art() { delete provider; }
};

// Builds the art on the first call and keeps it until the program ends, so the tests do not each
// load it again.
Art& art() {
    static Art made;
    return made;
}

// A fixed time handed to the roots in place of the system clock, so that what they derive from the
// date does not change from run to run.
const auto testNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

// Red goes in the highest of the three bytes used: 1, 2, 3 gives 0x010203. Alpha has no place in
// it, so callers filter by alpha beforehand.
std::uint32_t packed(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// The colours of a picture's opaque pixels.
std::set<std::uint32_t> opaqueColours(const raster::Image& image) {
    std::set<std::uint32_t> colours;
    const auto& bytes = image.bytes();
    // Four bytes a pixel with alpha last. The bound is written as at + 3 < size because size - 3
    // would wrap round for an empty picture. Partly transparent pixels are skipped, since blending
    // may have changed their colour.
    for (std::size_t at = 0; at + 3 < bytes.size(); at += 4) {
        if (bytes[at + 3] == 255) {
            colours.insert(packed(bytes[at], bytes[at + 1], bytes[at + 2]));
        }
    }
    return colours;
}

// The desktop and main queue of a root made outside a harness.
PanelRoot::Environment quietEnvironment() {
    // Static, because the environment refers to them and they must outlive the root built from it.
    // They are shared by all callers, so a test that checks desktop calls needs its own, as the
    // Harness has.
    static testing::FakeDesktopActions desktop;
    static ManualMainQueue queue;
    return {.desktop = desktop,
            .mainQueue = queue,
            .now = [] { return testNow; },
            .scene = {.now = monotonicSeconds},
            .timeline = &layers::Timeline::current()};
}

// A panel root over a game (or none), its decisions recorded, the panel
// state's hooks too.
struct Harness {
    std::shared_ptr<GameController> controller;
    DisplaySettings settings{std::make_shared<MemoryUserDefaults>()};
    PanelState panel{PanelTab::battle};
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    std::vector<std::string> calls;
    std::unique_ptr<PanelRoot> root;

    explicit Harness(std::optional<GameState> game = fixtures::panelGame(), bool stillScene = false) {
        // Comes before the controller and the root are made, so that they find a GUI application
        // running.
        testing::guiApplication();
        controller = fixtures::controllerOf(std::move(game));
        panel.setPaused = [this](bool paused) { calls.push_back(paused ? "setPaused true" : "setPaused false"); };
        panel.updateSkyLocation = [this] { calls.push_back("updateSkyLocation"); };
        panel.onNewGame = [this] { calls.push_back("onNewGame"); };
        // Records the request and drops the callback, so no result ever arrives and the agent
        // stays marked as connecting. The connect rows below look for exactly that state.
        panel.connectAgent = [this](Agent agent, const std::function<void(ConnectResult)>&) {
            calls.push_back("connect " + std::to_string(static_cast<int>(agent)));
        };
        panel.disconnectAgent = [this](Agent agent, const std::function<void()>& done) {
            calls.push_back("disconnect " + std::to_string(static_cast<int>(agent)));
            // Answered at once, within the call, so a disconnect is complete when the press
            // returns.
            done();
        };
        root = std::make_unique<PanelRoot>(controller, std::make_unique<RecordingActions>(calls), panel, settings,
                                           art().art, *art().provider, stillScene,
                                           PanelRoot::Environment{.desktop = desktop,
                                                                  .mainQueue = queue,
                                                                  .now = [] { return testNow; },
                                                                  .scene = {.now = monotonicSeconds},
                                                                  .timeline = &layers::Timeline::current()});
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
    // The rows from settings on measure less than 380 and still report 380, because those tabs,
    // the missing game and an overlay take the whole height. The battle row of 420 also ends at
    // 380, but through the cap.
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
        // No height can be -1, so the value shows when the callback has not been called.
        double resized = -1;
        h.panel.onHeightChange = [&](double height) { resized = height; };
        h.panel.setTab(c.tab);
        if (c.overlay) {
            h.root->rebirth();
        }
        h.root->reportHeight(c.measured);
        EXPECT_EQ(h.panel.height(), c.reported) << c.name;
        // Whole height is expected just where a smaller measurement was raised to 380. The battle
        // tab at 420 is capped without being a full-height tab, so it must answer false.
        EXPECT_EQ(h.root->fullHeight(), c.reported == 380 && c.measured < 380) << c.name;
        // The callback is checked for heights below the cap only; the panel's own height is
        // checked in every row.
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
    // An overlay over a short tab takes the whole height at once, though the
    // tab under it measures the same, and gives it back when it closes.
    h.root->rebirth();
    EXPECT_EQ(h.panel.height(), 380);
    h.panel.closeOverlay();
    // Nothing has been measured again since the overlay opened, so the root must have kept the 300
    // from before.
    EXPECT_EQ(h.panel.height(), 300);
}

TEST(PanelRootTest, TheControllersMessageWinsOverTheNotice) {
    testing::guiApplication();
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    const auto now = [] { return Date(std::chrono::seconds(1'800'000'000)); };
    const AppMessage backup = AppMessage::recoveredFromBackup();
    // A controller started from a recovered save carries its message from the beginning, which
    // gives the test something that competes with the notice.
    auto controller = std::make_shared<GameController>(
        nullptr, std::make_shared<ManualMonotonicClock>(), now,
        start_state::Run{SaveFile(now(), fixtures::panelGame(), RestLedger(0), {}, {}, ManaLedger{}), backup});
    ASSERT_TRUE(controller->message());
    PanelRoot root(controller, panel, settings, art().art, *art().provider, false, quietEnvironment());
    EXPECT_EQ(root.message().toStdString(), backup.text());

    // The notice is set while the controller's message still stands, so it has to stay hidden.
    panel.setNotice(AppMessage::notchAppNote());
    EXPECT_EQ(root.message().toStdString(), backup.text());

    // With no message from the controller the text starts empty and the notice comes through,
    // which shows that it was outranked above and not ignored.
    Harness quiet;
    EXPECT_TRUE(quiet.root->message().isEmpty());
    quiet.panel.setNotice(AppMessage::notchAppNote());
    EXPECT_EQ(quiet.root->message().toStdString(), AppMessage::notchAppNote().text());
}

// Each row makes one press on a fresh harness, then compares the whole list of calls and looks at
// the panel state. Because the list is compared whole, a press that also sets off something else
// fails as well. An empty list means the press is settled inside the panel state without reaching
// the game.
TEST(PanelRootTest, EveryActionReachesItsTarget) {
    struct Row {
        const char* name;
        std::function<void(Harness&)> act;
        std::vector<std::string> calls;
        std::function<bool(Harness&)> after;
    };
    const auto tabIs = [](PanelTab tab) { return [tab](Harness& h) { return h.panel.tab() == tab; }; };
    // Kind 2 is the share overlay; with no overlay up the kind is -1.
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
             // The variant gives null for any other kind of overlay, so a wrong one fails the row.
             // The cleric is the hero of the fixture game.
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
             // Moves off the battle tab first; the harness starts there, and the row could not
             // otherwise show that choosing a class switches to it. The recorded order matters
             // too: the game is started before onNewGame is announced.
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

// Walks the slot through its states: being open is not enough for a live scene, the window must be
// reported visible too, and hiding it turns the slot black again.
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

    // A root made for a still scene shows its picture instead of the live one. It also keeps the
    // visibility report to itself, so the panel state still says the window is not visible.
    Harness still(fixtures::panelGame(), true);
    still.panel.setIsOpen(true);
    still.root->reportVisibility(true);
    EXPECT_EQ(still.root->sceneSlot(), PanelRoot::StillSlot);
    EXPECT_FALSE(still.panel.windowVisible());
    EXPECT_NE(still.root->sceneStill(), nullptr);
}

// The texts of the shown text items under `item`.
void collectShownTexts(QQuickItem* item, QStringList& texts) {
    if (!item->isVisible()) {
        return;
    }
    if (const QVariant text = item->property("text"); text.isValid() && !text.toString().isEmpty()) {
        texts.push_back(text.toString());
    }
    for (QQuickItem* child : item->childItems()) {
        collectShownTexts(child, texts);
    }
}

TEST(PanelRootTest, BlockedWithoutAGameShowsNoClassChoice) {
    testing::guiApplication();
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    const auto now = [] { return Date(std::chrono::seconds(1'800'000'000)); };
    // A blocked start has no game, just like a first launch, but it must not be taken for one: the
    // message is shown, while the class choice, dots and pending count stay away.
    auto blocked = std::make_shared<GameController>(nullptr, std::make_shared<ManualMonotonicClock>(), now,
                                                    start_state::Blocked{AppMessage::tooNew(99)});
    PanelRoot root(blocked, panel, settings, art().art, *art().provider, false, quietEnvironment());
    EXPECT_FALSE(root.showsClassChoice());
    EXPECT_TRUE(root.fullHeight());
    EXPECT_FALSE(root.message().isEmpty());
    EXPECT_TRUE(root.dots().isEmpty());
    EXPECT_EQ(root.pending(), 0);

    // Shown, the panel says why nothing runs and invites no class choice.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of a provider added to it, so it gets a new one; the shared one
    // is deleted by Art.
    engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), new PanelArtProvider(art().art));
    std::unique_ptr<QQuickItem> view(root.makeView(engine));
    ASSERT_NE(view, nullptr);
    QQuickWindow window;
    // Sets the visual parent only. The unique_ptr still owns the view.
    view->setParentItem(window.contentItem());
    window.resize(460, 380);
    window.show();
    panel.setIsOpen(true);
    // Lets the engine finish the changes that showing and opening the panel set off, before the
    // texts are read.
    QCoreApplication::processEvents();
    QStringList texts;
    collectShownTexts(view.get(), texts);
    EXPECT_TRUE(texts.contains(root.message())) << texts.join(QLatin1Char('|')).toStdString();
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("class"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // Deletes the view while its window and engine exist. Left to the end of the scope, the window
    // would go first, being declared later.
    view.reset();

    // For contrast, a harness without a game does offer the class choice, until an overlay such as
    // rebirth covers it.
    Harness first(std::nullopt);
    EXPECT_TRUE(first.root->showsClassChoice());
    first.root->rebirth();
    EXPECT_FALSE(first.root->showsClassChoice());
}

// Each joined tab's own controls, pressed through its model, reach the game,
// the panel state or the desktop.
TEST(PanelRootTest, EveryJoinedTabsControlsReachTheirTargets) {
    struct Row {
        const char* name;
        PanelTab tab;
        std::function<void(Harness&)> act;
        std::vector<std::string> calls;
        std::function<bool(Harness&)> after;
    };
    const auto nothing = [](Harness&) { return true; };
    // Compares the desktop's whole list, so the row demands exactly this one call.
    const auto desktopDid = [](std::string call) {
        return [call](Harness& h) { return h.desktop.calls == std::vector<std::string>{call}; };
    };
    GameState game = fixtures::gearGame();
    game.history = {fixtures::shortRun(), fixtures::longRun()};
    // The gear tab is pressed by position and the game is told an item ID; this is the ID expected
    // for position 0.
    const std::int64_t firstItem = game.run.backpack.at(0).id;
    // Finds the first tile in the book, over all sections in order, whose given flag is true and
    // returns its identifier, or an empty string when no tile has it. Going by flag spares the
    // rows from naming a tile of the fixture.
    const auto tileWhere = [](Harness& h, const char* field) {
        for (const QVariant& section : h.root->grimoire()->sections()) {
            for (const QVariant& tile : section.toMap()[QStringLiteral("tiles")].toList()) {
                if (tile.toMap()[QString::fromLatin1(field)].toBool()) {
                    return tile.toMap()[QStringLiteral("tile")].toString();
                }
            }
        }
        return QString();
    };
    const std::vector<Row> rows{
        {"gear equip",
         PanelTab::gear,
         [](Harness& h) { h.root->gear()->requestEquip(0); },
         {"equip " + std::to_string(firstItem)},
         nothing},
        {"gear forge", PanelTab::gear, [](Harness& h) { h.root->gear()->requestForge(); }, {"forge"}, nothing},
        {"gear look",
         PanelTab::gear,
         [](Harness& h) { h.root->gear()->requestOpenLook(); },
         {},
         [](Harness& h) {
             return h.root->lookOverlay() != nullptr &&
                    h.root->lookOverlay()->heroClass() == h.controller->snapshot()->state.run.heroClass;
         }},
        {"grimoire hint",
         PanelTab::grimoire,
         [&](Harness& h) { h.root->grimoire()->activate(tileWhere(h, "hint")); },
         {},
         [](Harness& h) { return h.panel.tab() == PanelTab::spirits; }},
        {"grimoire other tile",
         PanelTab::grimoire,
         [&](Harness& h) { h.root->grimoire()->activate(tileWhere(h, "discovered")); },
         {},
         [](Harness& h) { return h.panel.tab() == PanelTab::grimoire; }},
        {"history row",
         PanelTab::history,
         [](Harness& h) { h.root->history()->selectRun(static_cast<double>(fixtures::shortRun().number)); },
         {},
         [](Harness& h) {
             return h.panel.historyRun() == fixtures::shortRun().number &&
                    h.root->history()->shownNumber() == fixtures::shortRun().number;
         }},
        {"history share",
         PanelTab::history,
         [](Harness& h) { h.root->history()->shareShown(); },
         {},
         [](Harness& h) { return h.panel.overlayKind() == 2 && h.root->shareOverlay() != nullptr; }},
        {"spirits connect",
         PanelTab::spirits,
         [](Harness& h) { h.root->spirits()->connectAgent(1); },
         {"connect 1"},
         [](Harness& h) { return h.panel.connectingAgent() == std::optional(Agent(1)); }},
        {"spirits disconnect",
         PanelTab::spirits,
         [](Harness& h) { h.root->spirits()->disconnectAgent(0); },
         {"disconnect 0"},
         nothing},
        {"spirits link",
         PanelTab::spirits,
         [](Harness& h) { h.root->spirits()->openReadsLink(); },
         {},
         desktopDid("open " + SpiritsSettings::readsURL())},
        {"settings switch",
         PanelTab::settings,
         [](Harness& h) {
             // Sends the opposite of the current value, so the press is a real change whatever the
             // preference starts as.
             h.root->settingsTab()->setSwitch(QStringLiteral("autoForge"), !h.root->settingsTab()->autoForge());
         },
         {"setPreferences"},
         nothing},
        {"settings pause",
         PanelTab::settings,
         [](Harness& h) { h.root->settingsTab()->togglePause(); },
         {"setPaused true"},
         nothing},
        {"settings quit",
         PanelTab::settings,
         [](Harness& h) { h.root->settingsTab()->quit(); },
         {},
         desktopDid("quit")},
        {"settings page",
         PanelTab::settings,
         [](Harness& h) { h.root->settingsTab()->selectPage(1); },
         {},
         [](Harness& h) { return h.panel.settingsSection() == SettingsSection::display; }},
        {"settings scale",
         PanelTab::settings,
         [](Harness& h) { h.root->settingsTab()->chooseScale(2); },
         {},
         [](Harness& h) { return h.settings.panelScale() != 1; }},
    };
    for (const auto& row : rows) {
        // Every harness gets its own copy of the game, so a row cannot affect the ones after it.
        Harness h(game);
        h.panel.setTab(row.tab);
        row.act(h);
        EXPECT_EQ(h.calls, row.calls) << row.name;
        EXPECT_TRUE(row.after(h)) << row.name;
    }
}

// The shown tab reads the panel state's hover, selection and book start as
// they change; the version comes from the environment.
TEST(PanelRootTest, TheShownTabFollowsThePanelState) {
    GameState game = fixtures::gearGame();
    game.history = {fixtures::shortRun(), fixtures::longRun()};
    Harness h(game);
    h.panel.setTab(PanelTab::gear);
    EXPECT_EQ(h.root->gear()->shownHovered(), "");
    h.panel.setGearHovered(GearHover::backpack(2));
    EXPECT_EQ(h.root->gear()->shownHovered(), "backpack:2");

    h.panel.setTab(PanelTab::grimoire);
    // Counted before the start is moved, to compare with afterwards: a book that starts at the
    // classes lists fewer sections.
    const int allSections = static_cast<int>(h.root->grimoire()->sections().size());
    h.panel.setGrimoireStartsAtClasses(true);
    EXPECT_LT(h.root->grimoire()->sections().size(), allSections);

    h.panel.setTab(PanelTab::history);
    // With no run picked the history shows the current one; picking a run replaces it without the
    // tab being made again by the test.
    EXPECT_EQ(h.root->history()->shownNumber(), h.controller->snapshot()->currentRun.number);
    h.panel.setHistoryRun(fixtures::longRun().number);
    EXPECT_EQ(h.root->history()->shownNumber(), fixtures::longRun().number);

    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    // A second root over the same controller and panel state, made only to supply a version of its
    // own. The fields left out keep their defaults.
    PanelRoot versioned(h.controller, h.panel, h.settings, art().art, *art().provider, true,
                        {.desktop = desktop, .mainQueue = queue, .appVersion = [] {
                             return AppVersion{"9.8.7", {}};
                         }});
    EXPECT_TRUE(versioned.settingsTab()->versionLabel().contains(QStringLiteral("9.8.7")));
}

// The overlays' models live while their overlay is up and outlast a Back
// pressed on them by one turn of the event loop.
TEST(PanelRootTest, OverlayModelsFollowTheOverlay) {
    Harness h;
    EXPECT_EQ(h.root->lookOverlay(), nullptr);
    EXPECT_EQ(h.root->shareOverlay(), nullptr);
    h.root->openLook();
    ASSERT_NE(h.root->lookOverlay(), nullptr);
    EXPECT_FALSE(h.root->lookStill());
    // A QPointer turns null when its object is destroyed, so it can tell a model that was let go
    // from one that was deleted.
    QPointer<LookOverlayModel> look = h.root->lookOverlay();
    // Back is called on the very model it dismisses. The root lets go of the model at once, but
    // deleting it at once would destroy an object whose method is still running, so the deletion
    // has to wait.
    look->requestBack();
    EXPECT_EQ(h.panel.overlayKind(), -1);
    EXPECT_EQ(h.root->lookOverlay(), nullptr);
    EXPECT_FALSE(look.isNull());

    h.root->share(fixtures::shortRun());
    ASSERT_NE(h.root->shareOverlay(), nullptr);
    QPointer<ShareOverlayModel> share = h.root->shareOverlay();
    share->back();
    EXPECT_EQ(h.root->shareOverlay(), nullptr);
    EXPECT_FALSE(share.isNull());
    // Outside a running event loop processEvents does not carry out deferred deletions, so they
    // are sent explicitly. Both models are waiting by now and go together.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(look.isNull());
    EXPECT_TRUE(share.isNull());
}

// A colour picked in the look editor of a running game goes to the game's
// looks, and the strip's hero is drawn in it.
TEST(PanelRootTest, ALookPickedInTheEditorRecoloursTheStripsHero) {
    testing::guiApplication();
    testing::TempFolder folder;
    HeadlessServices shell;
    auto settings = std::make_shared<DisplaySettings>(std::make_shared<MemoryUserDefaults>());
    auto panel = std::make_shared<PanelState>(PanelTab::gear);
    AppServices services = shell.services(settings, folder.path());
    services.panelState = panel;
    auto app = std::make_unique<AppCoordinator>(std::move(services));
    // Lets the app's start-up work finish before a game is begun on it.
    shell.settle();
    app->controller()->startNewGame(HeroClass::warrior);
    // The controller is called directly here, without the class choice that would announce the new
    // game, so the hook is run by hand, after the start as in a real choice.
    panel->onNewGame();
    shell.advance(2);
    ASSERT_TRUE(app->scene());
    // The strip's picture before the change, kept so that the same colours can be looked for in
    // both.
    const raster::ImageRef before = shell.strip->frame;
    ASSERT_NE(before, nullptr);

    testing::FakeDesktopActions desktop;
    PanelRoot root(app->controller(), *panel, *settings, art().art, *art().provider, false,
                   {.desktop = desktop,
                    .mainQueue = *shell.mainQueue,
                    .scene = {.now = monotonicSeconds},
                    .timeline = &layers::Timeline::current()});
    root.gear()->requestOpenLook();
    LookOverlayModel* look = root.lookOverlay();
    ASSERT_NE(look, nullptr);
    // The first colour of the first region that is neither locked nor chosen.
    const QVariantMap region = look->rows().at(0).toMap();
    QString picked;
    for (const QVariant& swatch : region[QStringLiteral("swatches")].toList()) {
        const QVariantMap entry = swatch.toMap();
        if (!entry[QStringLiteral("locked")].toBool() && !entry[QStringLiteral("selected")].toBool()) {
            picked = entry[QStringLiteral("id")].toString();
            break;
        }
    }
    // Stops the test when the region offers nothing to pick; without a real change the comparisons
    // below would have no meaning.
    ASSERT_FALSE(picked.isEmpty());
    const ArtRemap previewBefore = look->remap();
    look->pick(0, picked);

    // Looks are stored by hero class, then by region, each under a text key.
    const auto& saved = app->controller()->appearance();
    const std::string regionID = region[QStringLiteral("id")].toString().toStdString();
    ASSERT_TRUE(saved.contains("warrior"));
    EXPECT_EQ(saved.at("warrior").at(regionID), picked.toStdString());
    EXPECT_NE(look->remap(), previewBefore);
    shell.advance(1);
    ASSERT_NE(shell.strip->frame, nullptr);
    // The new ramp's colours, new to the hero, are in the strip's picture now
    // and were not before.
    std::set<std::uint32_t> added;
    for (const auto& [letter, ramp] : look->remap()) {
        for (const RGBA& colour : ramp.colors) {
            added.insert(packed(colour.r, colour.g, colour.b));
        }
    }
    // Colours that the old look had as well are taken out, since they could be on the strip
    // already. If the old ramps hold A and B and the new ones B and C, only C is left to look for.
    for (const auto& [letter, ramp] : previewBefore) {
        for (const RGBA& colour : ramp.colors) {
            added.erase(packed(colour.r, colour.g, colour.b));
        }
    }
    ASSERT_FALSE(added.empty());
    const auto shows = [&](const raster::Image& image) {
        const std::set<std::uint32_t> colours = opaqueColours(image);
        // One new colour is enough, because a single frame need not show every shade of the ramp.
        return std::any_of(added.begin(), added.end(), [&](std::uint32_t c) { return colours.contains(c); });
    };
    EXPECT_FALSE(shows(*before));
    EXPECT_TRUE(shows(*shell.strip->frame));
    app.reset();
}

// From the first launch's class choice into the game, then from tab to tab
// in a shown panel: each tab's view replaces the last one's while the
// panel's height follows, and nothing is left dangling.
// Overlays opening and closing, settings pages turning and the text size
// changing make and tear down their views without a word from the view engine.
TEST(PanelRootTest, ViewsComeAndGoWithoutWarnings) {
    Harness h;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), new PanelArtProvider(art().art));
    std::unique_ptr<QQuickItem> view(h.root->makeView(engine));
    ASSERT_NE(view, nullptr);
    QQuickWindow window;
    view->setParentItem(window.contentItem());
    window.resize(460, 380);
    window.show();
    h.panel.setIsOpen(true);
    // One full turn by hand: pending events run, objects marked for deletion go, and whatever
    // their going set off runs too. It follows each step below so that warnings from teardown are
    // raised before the list is checked.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    settle();
    // Begins after the first views have settled, so only warnings from the changes below are
    // counted.
    const WarningCollectorScope collector;
    h.root->openLook();
    settle();
    h.root->lookOverlay()->requestBack();
    settle();
    // The share menu's save entry runs its dialog (cancelled here) beside the overlay.
    const auto picker = std::make_shared<MenuSharePicker>();
    picker->chooseSaveLocation = [](const SavePanelRequest&) { return std::optional<std::filesystem::path>(); };
    h.panel.sharePicker = picker;
    h.root->share(fixtures::shortRun());
    settle();
    picker->show("Kestrovan-run-1.png", [](SharePickerEvent) {});
    picker->choose(static_cast<int>(ShareService::saveCopy));
    settle();
    h.root->shareOverlay()->back();
    settle();
    h.root->selectTab(static_cast<int>(PanelTab::settings));
    settle();
    // Display comes twice, so a page is also made again after it has been torn down once.
    for (const SettingsSection section : {SettingsSection::display, SettingsSection::game, SettingsSection::display}) {
        h.panel.setSettingsSection(section);
        settle();
    }
    // Changed while the display page is showing, so the views on screen have to follow the new
    // size.
    h.settings.setPanelScale(1.5);
    settle();
    h.panel.setSettingsSection(SettingsSection::game);
    settle();
    h.root->selectTab(static_cast<int>(PanelTab::battle));
    settle();
    EXPECT_TRUE(collector.warnings.isEmpty()) << collector.warnings.join(QLatin1Char('\n')).toStdString();
    view.reset();
}

// Runs a real controller from no game at all through the class choice, then tries every ordered
// pair of tabs in a shown window. Starting from each tab in turn catches a view that leaves
// something behind which only a certain next tab would trip over.
TEST(PanelRootTest, EveryTabCanFollowEveryOtherInAShownPanel) {
    testing::guiApplication();
    std::shared_ptr<GameController> controller = fixtures::controllerOf(std::nullopt);
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    // The view asks the provider the root registers its busts and portraits with.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto* provider = new PanelArtProvider(art().art);  // owned by the engine
    engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider);
    // The root and the engine must share one provider here. The root only refers to it, and being
    // declared after the engine it is destroyed before the engine deletes the provider.
    PanelRoot root(controller, panel, settings, art().art, *provider, false, quietEnvironment());
    std::unique_ptr<QQuickItem> view(root.makeView(engine));
    ASSERT_NE(view, nullptr);
    QQuickWindow window;
    view->setParentItem(window.contentItem());
    // The window follows the panel's height, as the program's does.
    panel.onHeightChange = [&](double height) { window.resize(460, static_cast<int>(std::lround(height))); };
    // The height callback was attached after the view was made, so the opening size is set by
    // hand.
    window.resize(460, 380);
    window.show();
    panel.setIsOpen(true);
    QCoreApplication::processEvents();
    // No recording actions stand between this root and its controller, so the choice really starts
    // a game, which the snapshot check confirms.
    root.classChoice()->requestChoose(static_cast<int>(HeroClass::rogue));
    ASSERT_TRUE(root.hasSnapshot());
    root.selectTab(static_cast<int>(PanelTab::gear));
    QCoreApplication::processEvents();
    const int tabs = static_cast<int>(caseCount<PanelTab>());
    for (int from = 0; from < tabs; ++from) {
        // Includes the tab itself: selecting the tab already shown must keep the height right too.
        for (int to = 0; to < tabs; ++to) {
            root.selectTab(from);
            QCoreApplication::processEvents();
            root.selectTab(to);
            QCoreApplication::processEvents();
            // The view is compared with the panel's own height, not the window's, which is rounded
            // to whole pixels: 250.5 makes a window of 251.
            EXPECT_EQ(view->height(), root.fullHeight() ? 380 : panel.height()) << from << " to " << to;
        }
    }
    view.reset();
}

}  // namespace
}  // namespace kestrovan
