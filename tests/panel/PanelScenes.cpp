/*
 * Draws named scenes of the game panel into images and reports what stands in them: rectangles,
 * texts, sprites, pixel-face labels and printed warnings. A scene name picks fixture data, then
 * takes one of two roads: a single QML view goes through render, the whole panel through
 * panelGrabs and a real PanelRoot. Both meet in grabItem, which puts the view in an offscreen
 * window, lets it settle and walks its item tree. Share cards skip QML and are painted directly.
 * The message handler, its warning list and the PanelStyle device scale are shared by the whole
 * process, so scenes must be drawn one after another.
 */
#include "panel/PanelScenes.h"

#include "agents/ReadState.h"
#include "base/Resources.h"
#include "layers/Timeline.h"
#include "panel/ClassSelectModel.h"
#include "panel/FakeDesktopActions.h"
#include "panel/GearTabModel.h"
#include "panel/GrimoireTabModel.h"
#include "panel/HistoryFixtures.h"
#include "panel/HistoryTabView.h"
#include "panel/LookOverlayModel.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "panel/PixelText.h"
#include "panel/RunesTabModel.h"
#include "panel/SettingsTabModel.h"
#include "panel/ShareCardPainter.h"
#include "panel/ShareOverlayModel.h"
#include "panel/Sharer.h"
#include "panel/SpiritsTabModel.h"
#include "panel/UpgradesTabModel.h"
#include "placement/DisplaySettings.h"
#include "platform/Clocks.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"

#include <QtCore/QtPlugin>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>

// Links in the statically built QML module, without which `import Kestrovan.Panel` would find no
// types. The macro declares a global function, so it has to stay outside the namespace.
Q_IMPORT_QML_PLUGIN(Kestrovan_PanelPlugin)

namespace kestrovan {

namespace {

// The moment the Settings and Spirits scenes are drawn at.
const std::chrono::system_clock::time_point sceneNow{std::chrono::seconds(1'800'000'000)};

// The list of the collector scope now alive, null when there is none. There is one list and one
// saved handler, so scopes must follow each other and not nest: an inner scope would save collect
// as its own previous handler.
QStringList* collected = nullptr;
QtMessageHandler previousHandler = nullptr;

// Keeps warnings and worse, leaving out debug and info output, then hands every message on to the
// handler that was there before, so the program's usual output is unchanged.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (collected != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
        collected->push_back(message);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

}  // namespace

WarningCollectorScope::WarningCollectorScope() {
    // The list is in place before the handler goes in, so the first message caught already has
    // somewhere to go.
    collected = &warnings;
    previousHandler = qInstallMessageHandler(collect);
}

WarningCollectorScope::~WarningCollectorScope() {
    // Undone in reverse order: once the old handler is back, no new message comes to collect, and
    // the pointer can be cleared before the list it points at is destroyed.
    qInstallMessageHandler(previousHandler);
    collected = nullptr;
}

namespace {

// Gives the application the test program already made, or makes one. A program with its own
// QGuiApplication keeps its own platform choice, as the settings below apply just to the one made
// here. That one is not deleted and lasts until the process ends.
QGuiApplication& application() {
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static rather than locals.
    static int argc = 1;
    static char name[] = "panel-scenes";
    static char* argv[] = {name, nullptr};
    // The platform is read while the application is constructed, so the environment has to be set
    // first. Offscreen needs no display, and the software scene graph needs no graphics card.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    static QGuiApplication* made = new QGuiApplication(argc, argv);
    return *made;
}

// The shared pieces side by side: bars at -0.5, not a number, 0, 0.5, 1 and
// 1.7; pips at 0, 3 and 7; a caption too long for its space; the buttons
// enabled and disabled; a 10 x 12 sprite fitted into 24 x 24 and 18 x 18
// boxes; a boss portrait with and without its glow.
const char* const kitContent = R"(
    spacing: 8
    Row {
        spacing: 6
        Repeater {
            model: [-0.5, NaN, 0, 0.5, 1, 1.7]
            PanelBar { required property real modelData; width: 68; fraction: modelData; barHeight: 6 }
        }
    }
    Row {
        spacing: 12
        Pips { level: 0 }
        Pips { level: 3; color: PanelStyle.pink }
        Pips { level: 7; color: PanelStyle.yellow }
        PanelLabel { width: 120; label: "A caption far too long for its space"; color: PanelStyle.ink2 }
    }
    Row {
        spacing: 8
        PanelButton { text: "Rebirth" }
        PanelButton { text: "Rebirth"; enabled: false }
        GhostButton { text: "3 gold"; ink: PanelStyle.yellow; minimumLabelWidth: 64 }
        GhostButton { text: "3 gold"; ink: PanelStyle.yellow; minimumLabelWidth: 64; enabled: false }
    }
    Row {
        spacing: 8
        Rectangle { width: 24; height: 24; color: PanelStyle.cell; FittedSprite { source: "image://panelart/item/amulet/5"; box: Qt.size(24, 24) } }
        Rectangle { width: 18; height: 18; color: PanelStyle.cell; FittedSprite { source: "image://panelart/item/amulet/5"; box: Qt.size(18, 18) } }
        PortraitImage { source: "image://panelart/portrait/lich"; glowSource: "image://panelart/glow/lich"; spriteScale: 2; glow: true }
        PortraitImage { source: "image://panelart/portrait/lich"; glowSource: "image://panelart/glow/lich"; spriteScale: 2; glow: false }
        PortraitImage { source: "image://panelart/bosshead/lichQueen"; spriteScale: 2 }
    }
)";

}  // namespace

// The application comes first, because fonts, the QML engine and windows all need one. The art
// library, the art and the engine are built once and shared by every scene this object draws.
PanelScenes::PanelScenes() {
    application();
    PanelStyle::registerFonts();
    library_ = std::make_unique<ArtLibrary>(resourceRoot() / "Art");
    art_ = std::make_unique<PanelArt>(*library_);
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership in addImageProvider and deletes the provider with itself.
    // provider_ is a plain pointer that is good for as long as engine_ lives and must not be
    // deleted here.
    provider_ = new PanelArtProvider(*art_);
    engine_->addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider_);
}

PanelScenes::~PanelScenes() = default;

// The scenes grab can be asked for by listing. It also answers to "kit", which is left out here. A
// new scene needs both an entry in this list and a branch in grab.
const std::vector<std::string>& PanelScenes::names() {
    static const std::vector<std::string> all{
        "runes", "runes-locked", "runes-unpaid", "class-first", "class-rebirth", "upgrades", "upgrades-hover",
        "upgrades-empty", "tabbar",
        // Settings and Spirits
        "settings-game", "settings-display", "spirits-none", "spirits-connected", "spirits-reconnect",
        "spirits-connecting",
        // History and sharing
        "history", "history-long", "history-still", "share", "share-menu",
        // Gear, grimoire and looks
        "gear", "gear-hover", "gear-empty", "grimoire-classes", "grimoire-hover", "look-locked", "look-bard",
        // The whole panel
        "battle-fresh", "battle-boss", "battle-stalled", "battle-resting", "battle-minute", "root-runes", "root-first",
        "battle-live", "root-gear", "root-grimoire", "root-history", "root-spirits", "root-settings",
        "root-settings-display", "root-look", "root-share"};
    return all;
}

const std::vector<std::string>& PanelScenes::cardNames() {
    static const std::vector<std::string> all{"card-short", "card-long"};
    return all;
}

// Paints a share card straight to an image, with no window or QML. Any name other than
// "card-short" gives the long run. The locale is given as English, so the machine's own language
// does not change the picture.
QImage PanelScenes::card(const std::string& name) {
    const RunRecord run = name == "card-short" ? fixtures::shortRun() : fixtures::longRun();
    return ShareCardPainter(*art_, {}, Locale{"en"}).image(ShareCard(run, Locale{"en"}));
}

// Sets up the data for one scene and draws it. Models are locals: render destroys its view before
// returning, so a view does not outlive the model it is bound to. `scale` is the panel scale, 1
// being the unscaled 460-wide panel.
PanelGrab PanelScenes::grab(const std::string& scene, double scale) {
    const GameState game = fixtures::panelGame();
    if (scene == "runes" || scene == "runes-locked" || scene == "runes-unpaid") {
        GameState state = scene == "runes-locked" ? Engine::newGame(HeroClass::mage, 3).state : game;
        Snapshot snapshot = fixtures::snapshotOf(state);
        // A rebirth open but paying nothing, as just after the last one.
        if (scene == "runes-unpaid") {
            // The snapshot is edited and not the game, so the rest of the tab still shows the
            // fixture game's figures.
            snapshot.runesForRebirth = 0;
            snapshot.rebirthWorthNow = false;
        }
        RunesTabModel model;
        model.setSnapshot(snapshot);
        return render("RunesTab", "model: host.model", &model, scale);
    }
    if (scene == "class-first" || scene == "class-rebirth") {
        const bool first = scene == "class-first";
        // The model is handed the controller by reference, so the controller is kept in a member
        // that outlives it. Controllers pile up there until this object goes. No game at all
        // stands for the first launch.
        controllers_.push_back(fixtures::controllerOf(first ? std::nullopt : std::optional(game)));
        ClassSelectModel model(first ? ClassSelectMode::firstLaunch : ClassSelectMode::rebirth, *controllers_.back(),
                               *art_, *provider_);
        return render("ClassSelectOverlay", "model: host.model", &model, scale, 380);
    }
    if (scene == "upgrades" || scene == "upgrades-hover" || scene == "upgrades-empty") {
        UpgradesTabModel model;
        if (scene == "upgrades") {
            model.setSnapshot(fixtures::snapshotOf(game));
        } else if (scene == "upgrades-hover") {
            model.setSnapshot(fixtures::snapshotOf(game), Choice(choice::Upgrade{UpgradeID::smite}));
        } else {
            // Both the offer and the count of choices still owed are cleared, so the tab is empty
            // whatever a new game starts with.
            GameState fresh = Engine::newGame(HeroClass::warrior, 3).state;
            fresh.run.currentOffer.reset();
            fresh.run.pendingChoices = 0;
            model.setSnapshot(fixtures::snapshotOf(fresh));
        }
        return render("UpgradesTab", "model: host.model", &model, scale);
    }
    if (scene == "gear" || scene == "gear-hover" || scene == "gear-empty") {
        GearTabModel model;
        if (scene == "gear-empty") {
            model.setSnapshot(fixtures::snapshotOf(Engine::newGame(HeroClass::rogue, 3).state));
        } else {
            model.setSnapshot(fixtures::snapshotOf(fixtures::gearGame()),
                              scene == "gear-hover" ? std::optional(GearHover::backpack(2)) : std::nullopt);
        }
        return render("GearTab", "model: host.model", &model, scale);
    }
    if (scene == "grimoire-classes" || scene == "grimoire-hover") {
        const bool classes = scene == "grimoire-classes";
        GrimoireTabModel model(*provider_);
        model.setSnapshot(fixtures::snapshotOf(fixtures::gearGame()), {}, classes,
                          classes ? std::nullopt : std::optional<std::string>("boss-40"));
        return render("GrimoireTab", "model: host.model; scrolls: false", &model, scale);
    }
    if (scene == "look-locked" || scene == "look-bard") {
        const bool warrior = scene == "look-locked";
        GameState state = fixtures::gearGame();
        state.bossesDefeatedTotal = 1;
        controllers_.push_back(fixtures::controllerOf(state));
        if (!warrior) {
            // The look is set on the controller before the model is built from it, so the model
            // starts with the bard's chosen colours.
            controllers_.back()->setLook({{"outfit", "cyan"}, {"hair", "black"}}, HeroClass::bard);
        }
        // Kept in a member like the controller, since the model gets this state by reference too.
        panels_.push_back(std::make_unique<PanelState>(PanelTab::gear));
        LookOverlayModel model(warrior ? HeroClass::warrior : HeroClass::bard, *controllers_.back(), *library_,
                               *panels_.back(), monotonicSeconds);
        return render("LookOverlay",
                      warrior ? "model: host.model; still: true; hovered: \"boss-crimson\""
                              : "model: host.model; still: true; resting: true",
                      &model, scale, 380);
    }
    if (scene == "tabbar") {
        // The tab bar needs no model: its values are written as literals into the QML, and the
        // model passed is null.
        return render("TabBar", "selected: 4; pending: 2; betterGear: true; dots: [0, 1, 2, 4]", nullptr, scale);
    }
    // Matched by prefix, so any name beginning this way goes on. A misspelt ending does not reach
    // the "no scene" answer below; it draws the Game page, or for spirits the page with no agent.
    if (scene.starts_with("settings-")) {
        return grabSettings(scene, scale);
    }
    if (scene.starts_with("spirits-")) {
        return grabSpirits(scene, scale);
    }
    if (scene == "history" || scene == "history-long" || scene == "history-still") {
        // The cleric's run in progress over two finished runs.
        GameState state = game;
        state.history = {fixtures::shortRun(), fixtures::longRun()};
        // Only the run numbered 27 is given a date. The same number is passed as the chosen run
        // for "history-long" and "history-still", while "history" passes none.
        const std::map<std::int64_t, Date> ended{{27, Date(std::chrono::seconds(1'800'000'000))}};
        HistoryTabView view;
        view.setSnapshot(fixtures::snapshotOf(state), ended,
                         scene == "history" ? std::nullopt : std::optional<std::int64_t>(27), Locale{"en"});
        const QString scrolls = scene == "history-still" ? QStringLiteral("false") : QStringLiteral("true");
        return render("HistoryTab", "model: host.model; scrolls: " + scrolls, &view, scale, 360);
    }
    if (scene == "share" || scene == "share-menu") {
        const ShareCard card(fixtures::longRun(), Locale{"en"});
        auto picker = std::make_shared<MenuSharePicker>();
        if (scene == "share-menu") {
            // Shown before the model is built, so the menu is already open when the view first
            // reads it. The callback does nothing, as nobody picks an entry in a still picture.
            picker->show("Kestrovan-run-27.png", [](SharePickerEvent) {});
        }
        ShareOverlayModel model(nullptr, card, ShareCardPainter(*art_, {}, Locale{"en"}).png(card),
                                std::filesystem::path("Kestrovan-run-27.png"), picker, false);
        return render("ShareOverlay", "model: host.model", &model, scale, 360);
    }
    if (scene == "battle-fresh") {
        return grabPanel(fixtures::freshGame(), PanelTab::battle, scale);
    }
    if (scene == "battle-boss") {
        return grabPanel(fixtures::bossGateGame(), PanelTab::battle, scale);
    }
    if (scene == "battle-stalled") {
        return grabPanel(fixtures::stalledGame(), PanelTab::battle, scale);
    }
    if (scene == "battle-resting") {
        // The rest is in seconds: 2 * 3600 + 25 * 60 is 8700, or 2 hours 25 minutes. The true
        // after it marks the panel as resting.
        return grabPanel(game, PanelTab::battle, scale, 2 * 3600 + 25 * 60, true);
    }
    if (scene == "battle-minute") {
        // A minute of rest banked, not resting: a short value beside the others.
        return grabPanel(game, PanelTab::battle, scale, 60);
    }
    if (scene == "battle-live") {
        // The last argument asks for a live panel: it is marked open, and PanelRoot gets the
        // opposite of the flag the other battle scenes give it.
        return grabPanel(game, PanelTab::battle, scale, 0, false, true);
    }
    if (scene == "root-runes") {
        return grabPanel(game, PanelTab::runes, scale);
    }
    if (scene == "root-first") {
        return grabPanel(std::nullopt, PanelTab::battle, scale);
    }
    if (scene == "root-gear" || scene == "root-grimoire" || scene == "root-look") {
        const PanelTab tab = scene == "root-grimoire" ? PanelTab::grimoire : PanelTab::gear;
        // The cards of a backpack cell and of a boss, shown without the pointer.
        return grabPanel(fixtures::gearGame(), tab, scale, 0, false, false, [&](PanelRoot& root, PanelState& panel) {
            // Both hovers are set whichever tab is drawn, so one preparation serves the three
            // scenes. It runs before the view is made, so the first frame already has them.
            panel.setGearHovered(GearHover::backpack(13));
            panel.setGrimoireHovered("boss-40");
            if (scene == "root-look") {
                root.openLook();
            }
        });
    }
    if (scene == "root-history" || scene == "root-share") {
        GameState state = game;
        state.history = {fixtures::shortRun(), fixtures::longRun()};
        return grabPanel(state, PanelTab::history, scale, 0, false, false, [&](PanelRoot& root, PanelState& panel) {
            if (scene == "root-share") {
                // Replaced before root.share runs, so the share meets this writer. It paints the
                // PNG in memory with an English locale and gives nothing for the second field.
                panel.writeShareCard = [](const RunRecord& record, PanelArt& art, const ArtRemap& remap) {
                    return ShareCardImage{
                        ShareCardPainter(art, remap, Locale{"en"}).png(ShareCard(record, Locale{"en"})), std::nullopt};
                };
                root.share(fixtures::longRun());
            }
        });
    }
    if (scene == "root-spirits") {
        return grabPanel(game, PanelTab::spirits, scale);
    }
    if (scene == "root-settings" || scene == "root-settings-display") {
        // Opened from the Battle tab, as a player opens it.
        const SettingsSection section =
            scene == "root-settings-display" ? SettingsSection::display : SettingsSection::game;
        // Two steps on one panel: the empty first one draws the Battle tab, the second switches to
        // Settings. The section is set before the tab is selected, so Settings opens on the right
        // page. Only the second picture is returned.
        std::vector<PanelGrab> grabs = panelGrabs(game, PanelTab::battle, scale, 0, false, false, {},
                                                  {{}, [section](PanelRoot& root, PanelState& panel) {
                                                       panel.setSettingsSection(section);
                                                       root.selectTab(static_cast<int>(PanelTab::settings));
                                                   }});
        // What either the Battle tab or Settings printed.
        grabs.back().warnings = grabs.front().warnings + grabs.back().warnings;
        return grabs.back();
    }
    if (scene == "kit") {
        return render("Column", kitContent, nullptr, scale);
    }
    PanelGrab none;
    // An unknown name gives a grab with no image and one warning, so a caller that checks warnings
    // sees the mistake.
    none.warnings.push_back(QString::fromStdString("no scene " + scene));
    return none;
}

// The Game page of the fixture game (choosing off, so its picker is dimmed),
// or the Display page with the strip off (the icon switch shut and shown on)
// and the sky on a zone with fixed times, the game paused.
PanelGrab PanelScenes::grabSettings(const std::string& scene, double scale) {
    // The state, settings, desktop and queue are declared ahead of the model that is given them,
    // so they are destroyed after it. The settings store is new for each call, and nothing set in
    // one scene reaches the next.
    PanelState state(PanelTab::settings);
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    const bool display = scene == "settings-display";
    if (display) {
        state.setSettingsSection(SettingsSection::display);
        settings.setSkyFollowsSun(true);
        settings.setStrip(StripChoice::off);
        settings.setStatusIcon(StatusIcon::cleric);
        settings.setPanelScale(1.25);
        state.setIsPaused(true);
    }
    // The clock stands still at sceneNow, so times on the page do not depend on when the tests
    // run.
    SettingsTabModel model(state, settings, desktop, queue, [] { return sceneNow; });
    // The version and sky sources are given before the snapshot and refresh below, so the values
    // the view first reads come from them.
    model.appVersion = [] { return AppVersion{"0.1.0", "net.kestrovan.Kestrovan"}; };
    model.skyStatus = [](SolarInstant) {
        SolarEvents events;
        // Seconds since midnight. The sky text ignores the instant it is asked for and uses these
        // two times every day.
        events.sunrise = 6 * 3600 + 12 * 60;
        events.sunset = 18 * 3600 + 40 * 60;
        return std::optional(SkySettings::status(SkyLocation::Source::zone({52.5, 13.4, std::nullopt, false}), events,
                                                 [](SolarInstant at) {
                                                     // Turns seconds since midnight into a 24-hour time,
                                                     // whatever the locale. Sunrise is 22320 seconds, so
                                                     // 372 minutes, which splits into 6 and 12 and prints
                                                     // "06:12"; sunset is 67200 seconds and prints
                                                     // "18:40". The width of 2 and the '0' fill give the
                                                     // leading zero.
                                                     const auto minutes = static_cast<int>(at) / 60;
                                                     return QStringLiteral("%1:%2")
                                                         .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                         .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                                                         .toStdString();
                                                 }));
    };
    model.setSnapshot(fixtures::snapshotOf(fixtures::panelGame()));
    model.refresh();
    return render("SettingsTab", "model: host.model", &model, scale, 330);
}

// No agent connected; Claude Code connected with mana earned today; Claude
// Code after a wrong folder with Codex needing reconnection; a connection
// held open (every button off).
PanelGrab PanelScenes::grabSpirits(const std::string& scene, double scale) {
    using namespace std::chrono_literals;
    PanelState state(PanelTab::spirits);
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    // Accepts a connection request and does not call back, so a connection once begun stays open.
    // The "spirits-connecting" scene rests on this, and it must be set before state.connect.
    state.connectAgent = [](Agent, const std::function<void(ConnectResult)>&) {};
    SpiritsTabModel model(state, desktop, queue, [] { return sceneNow; });
    Snapshot snapshot = fixtures::snapshotOf(fixtures::panelGame());
    ManaLedger ledger;
    if (scene == "spirits-connected" || scene == "spirits-connecting") {
        // Connected 25 minutes before the scene's fixed moment, so the age shown stays the same
        // from run to run. The 2460 seconds of mana below are 41 minutes.
        snapshot.agentStatuses = {{Agent::claudeCode, AgentStatus::connected(sceneNow - 25min)}};
        snapshot.manaSeconds = {{Agent::claudeCode, 2460}};
        // The day is worked out from the scene's own moment in the current calendar, so the 62
        // minutes earned belong to that day in whatever time zone the tests run.
        ledger.day = ReadState::dayOf(sceneNow, Calendar::current());
        ledger.earnedToday = 62 * 60;
    } else if (scene == "spirits-reconnect") {
        snapshot.agentStatuses = {{Agent::codex, AgentStatus::reconnect()}};
        state.setAgentNotices({{Agent::claudeCode, SpiritNotice::wrongFolder("projects")}});
    }
    model.setGame(snapshot, ledger);
    if (scene == "spirits-connecting") {
        // Begun after the model has its game, with Claude Code already connected, so the scene
        // shows a connected agent beside a pending one.
        state.connect(Agent::codex);
    }
    return render("SpiritsTab", "model: host.model", &model, scale);
}

// One picture of the whole panel: a list holding a single empty step means "draw it as it is", and
// gives exactly one grab.
PanelGrab PanelScenes::grabPanel(std::optional<GameState> game, PanelTab tab, double scale, double rest, bool resting,
                                 bool live, const std::function<void(PanelRoot&, PanelState&)>& prepare) {
    return panelGrabs(std::move(game), tab, scale, rest, resting, live, prepare, {{}}).front();
}

// Draws a live panel from the Battle tab and takes one grab after each step, all on the same
// panel, so each step builds on the ones before. An empty step just draws. The list must hold at
// least one step.
std::vector<PanelGrab> PanelScenes::tourPanel(std::optional<GameState> game, double scale,
                                              const std::vector<PanelStep>& steps) {
    return panelGrabs(std::move(game), PanelTab::battle, scale, 0, false, true, {}, steps);
}

std::vector<PanelGrab> PanelScenes::panelGrabs(std::optional<GameState> game, PanelTab tab, double scale, double rest,
                                               bool resting, bool live, const PanelStep& prepare,
                                               const std::vector<PanelStep>& steps) {
    // Declared first so that it also hears the controller, the root and the view being made, and
    // is the last to go.
    WarningCollectorScope warnings;
    std::shared_ptr<GameController> controller = fixtures::controllerOf(std::move(game), rest);
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    settings.setPanelScale(scale);
    PanelState panel(tab);
    panel.setResting(resting);
    // `live` does two things that belong together: it marks the panel open here and clears the
    // flag given to PanelRoot below.
    panel.setIsOpen(live);
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    // Built after everything it is given by reference, and so destroyed before it. The view, made
    // further down, goes before the root.
    PanelRoot root(controller, panel, settings, *art_, *provider_, !live,
                   {.desktop = desktop,
                    .mainQueue = queue,
                    .now = [] { return sceneNow; },
                    .appVersion =
                        [] {
                            return AppVersion{"0.1.0", "net.kestrovan.Kestrovan"};
                        },
                    .scene = {.now = monotonicSeconds, .observeReduceMotion = {}},
                    .timeline = &layers::Timeline::current()});
    // Runs before the view exists, so its changes are in the first frame. Steps, in contrast, run
    // while the panel is on show and exercise the change itself.
    if (prepare) {
        prepare(root, panel);
    }
    std::unique_ptr<QQuickItem> item(root.makeView(*engine_));
    // A failed view still answers with one grab per step, each carrying the reason, so callers can
    // take front, back or an index as usual.
    if (!item) {
        PanelGrab none;
        none.warnings = warnings.warnings;
        none.warnings.push_back(QStringLiteral("the panel's view was not made"));
        return std::vector<PanelGrab>(steps.size(), none);
    }
    std::vector<std::function<void()>> actions;
    for (const PanelStep& step : steps) {
        // An empty step stays an empty action, which grabItem passes over. The others hold
        // references to the step, the root and the panel, so they may be run only before this
        // function returns.
        actions.push_back(step ? std::function<void()>([&] { step(root, panel); }) : std::function<void()>());
    }
    return grabItem(item.get(), warnings, actions);
}

// Grabs a scene with its pixel-face labels and a second picture without them. The flag is a member
// so that it reaches grabItem by whichever road the scene takes; it is cleared afterwards because
// the second drawing costs time.
PanelGrab PanelScenes::grabLabels(const std::string& scene, double scale) {
    withLabels_ = true;
    PanelGrab result = grab(scene, scale);
    withLabels_ = false;
    return result;
}

namespace {

// A visible text of the pixel face: a PixelText, or a plain Text set in the
// face; `rect` in the picture's pixels.
std::optional<PixelLabel> pixelLabel(QQuickItem* item, const QRectF& rect) {
    if (item->opacity() <= 0 || item->width() <= 0) {
        return std::nullopt;
    }
    const double scale = PanelStyle::deviceScale();
    PixelLabel label;
    label.rect = rect;
    label.name = item->objectName();
    if (auto* text = qobject_cast<PixelText*>(item)) {
        label.text = text->text();
        label.size = text->size();
        label.pixelSize = text->pixelSize();
        // Counts as fitted only if the text really shrank: fitting is on and the size in use is
        // below the face's normal size at this scale.
        label.fitted = text->fit() && text->pixelSize() < PanelStyle::facePixels(text->size(), scale);
        label.spacing = text->spacingPixels();
        label.lines = text->lines();
        for (const QVariant& offset : text->lineOffsets()) {
            label.offsets.push_back(offset.toInt());
        }
        label.linePixels = text->linePixels();
        label.truncated = text->truncated();
        label.top = text->topPixels();
    } else if (item->inherits("QQuickText")) {
        // A plain Text counts only when the font it is really drawn with is the pixel face.
        // QFontInfo tells the family found after matching, which can differ from the one asked
        // for.
        const QFont font = item->property("font").value<QFont>();
        if (QFontInfo(font).family() != PanelStyle::fonts().family(FontRegistry::pixelFace).value_or(QString())) {
            return std::nullopt;
        }
        label.text = item->property("text").toString();
        // A plain Text measures in unscaled units, so its figures are multiplied up to pixels: a
        // font of 8 with a letter spacing of 0.5 at scale 2 becomes 16 and 1.
        label.pixelSize = QFontInfo(font).pixelSize() * scale;
        label.spacing = static_cast<int>(std::lround(font.letterSpacing() * scale));
        // A plain Text is reported as one line starting at 0; its own line breaks are not looked
        // into.
        label.lines = {label.text};
        label.offsets = {0};
        label.linePixels = static_cast<int>(std::lround(label.pixelSize));
        label.truncated = item->property("truncated").toBool();
    } else {
        return std::nullopt;
    }
    if (label.text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    for (QQuickItem* view = item->parentItem(); view != nullptr; view = view->parentItem()) {
        if (view->clip() && view->inherits("QQuickFlickable")) {
            const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
            label.scrolledAway = label.scrolledAway || !shown.contains(rect);
        }
    }
    return label;
}

}  // namespace

PanelGrab PanelScenes::grabItem(QQuickItem* item, WarningCollectorScope& warnings) {
    return grabItem(item, warnings, {{}}).front();
}

// Shows the item in one window and takes a grab after each step. The item is only lent: it is
// given a visual parent here and let go at the end, and the caller still owns it. At least one
// step is needed, since the last grab also receives the closing warnings.
std::vector<PanelGrab> PanelScenes::grabItem(QQuickItem* item, WarningCollectorScope& warnings,
                                             const std::vector<std::function<void()>>& steps) {
    std::vector<PanelGrab> grabs;
    // How many warnings earlier grabs have already been given. With 2 printed before the first
    // grab and 3 by the second, the first gets two and the second only the third. Warnings from
    // making the view fall to the first.
    qsizetype reported = 0;
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        item->setParentItem(window.contentItem());
        // Rounded up so that a part pixel is not cut off: a height of 437.5 gives a window of 438.
        window.resize(static_cast<int>(std::ceil(item->width())), static_cast<int>(std::ceil(item->height())));
        window.show();
        for (const auto& step : steps) {
            if (step) {
                step();
            }
            PanelGrab result;
            // Let images load, layouts settle and the frame draw, the window
            // following the item's size.
            for (int round = 0; round < 10; ++round) {
                // Short rounds of up to 20 ms each instead of one long wait: a resize posts new
                // layout and draw events, which the next round then handles.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                window.resize(static_cast<int>(std::ceil(item->width())), static_cast<int>(std::ceil(item->height())));
            }
            // Put in a fixed format without alpha, the same as the picture without labels, so the
            // two can be compared pixel by pixel.
            result.image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
            // Repeaters' items have no object parent: walk the visual tree.
            std::vector<QQuickItem*> pending{item};
            std::vector<QQuickItem*> labelItems;
            while (!pending.empty()) {
                QQuickItem* named = pending.back();
                pending.pop_back();
                const QRectF rect = named->mapRectToScene(QRectF(0, 0, named->width(), named->height()));
                // isVisible is also false under a hidden ancestor, so the walk can go through
                // hidden branches without reporting anything from them.
                if (!named->objectName().isEmpty() && named->isVisible()) {
                    // Rectangles are in window units with every scale applied. When several items
                    // share a name, as in a Repeater, this map keeps the one visited last.
                    result.items[named->objectName().toStdString()] = rect;
                    result.places.emplace(named->objectName().toStdString(), rect);
                    if (named->inherits("QQuickText")) {
                        // Text is cut when Qt shortened it or when it paints wider than its item.
                        // Half a unit is allowed for rounding: 100.4 in a width of 100 passes,
                        // 100.6 does not. The last field below is the height to spare, negative
                        // when lines spill out: 12 high with 15 of text gives -3.
                        const bool cut = named->property("truncated").toBool() ||
                                         named->property("contentWidth").toDouble() > named->width() + 0.5;
                        result.texts.emplace(named->objectName().toStdString(),
                                             TextShown{named->property("text").toString(), cut,
                                                       named->height() - named->property("contentHeight").toDouble()});
                    }
                }
                if (named->isVisible() && named->opacity() > 0 && named->inherits("QQuickImage")) {
                    // Sprites are placed in picture pixels, unlike the named items: at a ratio of
                    // 2, a 24 x 24 image at (10, 10) becomes 48 x 48 at (20, 20). They are
                    // recorded with or without a name.
                    const double ratio = window.effectiveDevicePixelRatio();
                    result.sprites.push_back({named->property("source").toString(),
                                              QRectF(rect.topLeft() * ratio, rect.size() * ratio),
                                              named->property("sourceSize").toSize()});
                }
                if (withLabels_ && named->isVisible()) {
                    const double ratio = window.effectiveDevicePixelRatio();
                    const QRectF pixels(rect.topLeft() * ratio, rect.size() * ratio);
                    if (auto label = pixelLabel(named, pixels)) {
                        result.labels.push_back(*label);
                        labelItems.push_back(named);
                    }
                }
                // The last child is taken off the list first, so sprites and labels come out with
                // later siblings ahead of earlier ones.
                const auto children = named->childItems();
                pending.insert(pending.end(), children.begin(), children.end());
            }
            if (withLabels_) {
                // Labels are hidden by opacity and not by visibility, since rows and columns close
                // up around invisible items and the rest of the picture would move. The old values
                // are kept in the order of labelItems, to be put back by index.
                std::vector<double> opacities;
                for (QQuickItem* label : labelItems) {
                    opacities.push_back(label->opacity());
                    label->setOpacity(0);
                }
                // Drawn whole in a window of its own: the software scene graph
                // redraws only what changed, and blends smoothed edges again
                // where a change touches them.
                QQuickWindow bare;
                bare.setColor(Qt::black);
                item->setParentItem(bare.contentItem());
                // The same size as the main window, so both pictures line up pixel for pixel.
                bare.resize(window.size());
                bare.show();
                for (int round = 0; round < 3; ++round) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
                result.withoutLabels = bare.grabWindow().convertToFormat(QImage::Format_RGB32);
                // The item goes back to the main window before this one is destroyed, and the
                // labels get their opacities back, so the next step starts from an unchanged view.
                item->setParentItem(window.contentItem());
                for (std::size_t i = 0; i < labelItems.size(); ++i) {
                    labelItems[i]->setOpacity(opacities[i]);
                }
            }
            result.warnings = warnings.warnings.mid(reported);
            reported = warnings.warnings.size();
            grabs.push_back(std::move(result));
        }
        // Let go before the window is destroyed, so the item is no longer in its tree and the
        // caller can delete it in its own time.
        item->setParentItem(nullptr);
    }
    // What the window's end printed goes with the last grab.
    grabs.back().warnings += warnings.warnings.mid(reported);
    return grabs;
}

// Draws one QML type inside a small host. `view` is the type's name and `content` the lines put in
// its body, where `host.model` reaches the model. A content height of 0 takes the view's own
// implicit height. With 380, the frame is 400 high with its margins, so the picture is 460 x 400
// at scale 1 and 575 x 500 at 1.25.
PanelGrab PanelScenes::render(const QString& view, const QString& content, QObject* model, double scale,
                              double contentHeight) {
    PanelGrab result;
    WarningCollectorScope warnings;
    // Drawn at the panel's scale on the screen's pixel ratio (1 unless the
    // program runs with QT_SCALE_FACTOR), as the panel's root view sets it.
    PanelStyle::setDeviceScale(scale * QGuiApplication::primaryScreen()->devicePixelRatio());
    {
        // The view in the stand-in panel; a fixed content height for views
        // that fill what they are given (the overlay).
        const QString host = QStringLiteral(R"(
import QtQuick
import Kestrovan.Panel

Rectangle {
    id: host
    property var model
    property real panelScale: 1
    property real contentHeight: 0
    width: 460 * panelScale
    height: frame.height * panelScale
    color: PanelStyle.panel

    Item {
        id: frame
        width: 460
        height: (host.contentHeight > 0 ? host.contentHeight : view.implicitHeight) + 20
        transform: Scale { xScale: host.panelScale; yScale: host.panelScale }

        %1 {
            id: view
            x: 10
            y: 10
            width: 440
            height: frame.height - 20
            %2
        }
    }
}
)")
                                 .arg(view, content);
        QQmlComponent component(engine_.get());
        component.setData(host.toUtf8(), QUrl(QStringLiteral("qrc:/panel-scenes/host.qml")));
        // The values are set as the object is created, before its bindings first run, so
        // `host.model` is already there and no warning arises from reading it too early.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"model", QVariant::fromValue(model)}, {"panelScale", scale}, {"contentHeight", contentHeight}}));
        // Compile and creation errors are held by the component and do not pass through the
        // message handler, so they are copied into the same list.
        for (const auto& error : component.errors()) {
            warnings.warnings.push_back(error.toString());
        }
        auto* item = qobject_cast<QQuickItem*>(root.get());
        // Without a root item there is nothing to draw: the grab returns with no image, and the
        // warnings say why.
        if (item == nullptr) {
            result.warnings = warnings.warnings;
            return result;
        }
        result = grabItem(item, warnings);
    }
    // The view and its component were destroyed at the end of the block above, so anything they
    // printed on the way out is in the list by now. The full list replaces the part that grabItem
    // gave.
    result.warnings = warnings.warnings;
    return result;
}

}  // namespace kestrovan
