#include "program/DesktopGame.h"

#include "agents/AgentGrants.h"
#include "agents/AgentWatcher.h"
#include "agents/SystemSecurityScope.h"
#include "app/AppCoordinator.h"
#include "app/FrameTimeline.h"
#include "backdrop/LandPalettes.h"
#include "backdrop/LandStill.h"
#include "base/Resources.h"
#include "core/SaveStore.h"
#include "desktop/DBusLoginManager.h"
#include "desktop/DesktopActivityNotifications.h"
#include "desktop/DpmsScreenWatch.h"
#include "desktop/LoginManagerWakeSource.h"
#include "desktop/Notice.h"
#include "desktop/PortalReduceMotion.h"
#include "desktop/QtLocationService.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtScreenSource.h"
#include "desktop/ScreenSpace.h"
#include "desktop/TimeZoneWatch.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11IdleSource.h"
#include "desktop/X11WindowSource.h"
#include "direct/EditionInfo.h"
#include "game/AppMessage.h"
#include "game/DebugStage.h"
#include "game/MonotonicClock.h"
#include "panel/DesktopActions.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "panel/ShareCardPainter.h"
#include "panel/Sharer.h"
#include "platform/Clocks.h"
#include "platform/FileUserDefaults.h"
#include "platform/InotifyEventSource.h"
#include "platform/PrivateFolder.h"
#include "platform/SerialQueue.h"
#include "platform/WakeEvents.h"
#include "shell/QtFolderDialog.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtPanelWindow.h"
#include "shell/QtStatusTray.h"
#include "shell/QtStripWindow.h"
#include "shell/ScreenGeometry.h"
#include "sky/SkyCoordinateStore.h"
#include "sky/SystemTimeZone.h"
#include "sky/TimeZoneTable.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

namespace kestrovan {

namespace {

// Agent folders change in bursts (an agent appends to its transcript many
// times a minute while it works); ten seconds gather a burst into one pass.
constexpr double folderEventLatency = 10.0;

std::vector<std::string> commandLine() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    return arguments;
}

// The developer options: the stage of a valid --debug-stage (the entry has
// already stopped on any other), and the land options. Says on standard
// error what this run does differently.
std::pair<std::optional<DebugStage>, std::optional<DebugLand>> debugOptions() {
    const std::vector<std::string> arguments = commandLine();
    std::optional<DebugStage> stage;
    const DebugStage::Flag flag = DebugStage::flag(arguments);
    if (const auto* valid = std::get_if<debug_stage_flag::Valid>(&flag)) {
        stage = valid->stage;
        desktopNotice("stage pinned to " + std::to_string(stage->stage) +
                      " for this run: nothing is saved and no agent is read");
    }
    const std::optional<DebugLand> land = DebugLand::fromArguments(arguments);
    if (land) {
        const std::string name(rawValue(land->land));
        desktopNotice(land->cycles ? "the lands take turns from " + name : "the land is held at " + name);
    }
    return {stage, land};
}

}  // namespace

struct DesktopGame::Parts {
    // In order: the windows and the tray, the system's events, the settings
    // and the panel's state, the services over the desktop, and last the
    // coordinator over them all.
    Parts() {
        defaults_ = FileUserDefaults::shared(FileUserDefaults::standardFile());
        library_ = std::make_shared<ArtLibrary>(resourceRoot() / "Art");
        makeWindows();
        loginManager_ = DBusLoginManager::onSystemBus();
        std::vector<std::unique_ptr<WakeSource>> wakeSources = WakeEvents::platformSources();
        wakeSources.push_back(LoginManagerWakeSource::onSystemBus(loginManager_));
        systemEvents_ = std::make_shared<WakeEvents>(mainQueue_, std::move(wakeSources));

        AppServices s;
        std::tie(s.debugStage, s.debugLand) = debugOptions();
        settings_ = std::make_shared<DisplaySettings>(defaults_);
        s.settings = settings_;
        s.saveDirectory = SaveStore::standardDirectory();
        preparePanelState(s);
        addDesktop(s);
        s.skyCycle = skyCycle();
        s.bakeStill = [](Land land) {
            return LandStill::bake(LandPalettes::bundled() ? &*LandPalettes::bundled() : nullptr, land);
        };
        s.makeWatcher = watcherMaker(s.saveDirectory);
        if (!defaults_->setAside().empty()) {
            panelState_->setNotice(AppMessage::settingsSetAside(defaults_->setAside()));
        }
        coordinator_ = std::make_unique<AppCoordinator>(std::move(s));
    }

    // The strip, its hotspot, the panel window (whose views are made on its
    // first opening) and the tray.
    void makeWindows() {
        strip_ = std::make_shared<QtStripWindow>();
        hotspot_ = std::make_shared<QtHotspotWindow>(*strip_);
        panelArt_ = std::make_unique<PanelArt>(*library_);
        panel_ = std::make_shared<QtPanelWindow>([this](QQmlEngine& engine) { return makePanelView(engine); });
        tray_ = std::make_shared<QtStatusTray>(*library_, StatusIcon::mage);
        tray_->quit = [] { QCoreApplication::quit(); };
    }

    // The panel's views, made when it opens, in the window's engine, which
    // owns them with their root and the art provider the views draw their
    // sprites from, and gives them back after a while closed.
    QQuickItem* makePanelView(QQmlEngine& engine) {
        PanelStyle::registerFonts();
        auto* provider = new PanelArtProvider(*panelArt_);
        engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider);
        PanelRoot::Environment environment{.desktop = desktopActions_, .mainQueue = *mainQueue_};
        environment.appVersion = [] {
            const Json& info = EditionInfo::live();
            return AppVersion{EditionInfo::text(info, EditionInfo::shortVersionKey),
                              EditionInfo::text(info, EditionInfo::identifierKey)};
        };
        environment.trayShown = [this] { return tray_ && tray_->isShown(); };
        // The strip's media clock and the desktop's reduce-motion setting.
        environment.scene = coordinator_->stageEnvironment();
        environment.timeline = &frames_.timeline();
        auto* root = new PanelRoot(coordinator_->controller(), *panelState_, *settings_, *panelArt_, *provider, false,
                                   std::move(environment), &engine);
        return root->makeView(engine);
    }

    // The share cards and the share picker.
    void preparePanelState(AppServices& s) {
        // The share cards are written to the private temporary folder (and
        // the coordinator sweeps leftovers from it at start); without one a
        // card is shown but not written, so Share is off.
        std::filesystem::path temporary;
        if (!makePrivateFolder("kestrovan", PrivateFolderPlaces::fromEnvironment(), temporary)) {
            s.temporaryFolder = temporary;
            panelState_->writeShareCard = shareCardWriter(temporary);
        }
        auto picker = std::make_shared<MenuSharePicker>();
        // Save a copy…'s dialog in its own window: the panel steps aside while it is up.
        picker->chooseSaveLocation = [state =
                                          QPointer<PanelState>(panelState_.get())](const SavePanelRequest& request) {
            if (state) {
                state->onDialogBegan();
            }
            auto chosen = runSaveDialog(request);
            if (state) {
                state->onDialogEnded();
            }
            return chosen;
        };
        panelState_->sharePicker = std::move(picker);
    }

    // The queues and clocks, the windows, the screens and windows of the
    // desktop, idle time, lock, reduce motion, waking and the pointer.
    void addDesktop(AppServices& s) {
        s.mainQueue = mainQueue_;
        s.worker = worker_;
        s.uptime = monotonicSeconds;
        s.mediaTime = [this] { return frames_.now(); };
        s.gameClock = std::make_shared<SystemMonotonicClock>();
        s.now = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
        s.strip = strip_;
        s.hotspot = hotspot_;
        s.panel = panel_;
        s.tray = tray_;
        s.panelState = panelState_;
        s.screens = std::make_shared<QtScreenSource>();
        s.windows = std::make_shared<X11WindowSource>();
        s.notices = std::make_shared<X11DesktopNotices>();
        s.ownPID = static_cast<std::int32_t>(::getpid());
        s.idle = std::make_unique<X11IdleSource>();
        s.activityNotifications = std::make_shared<DesktopActivityNotifications>(
            loginManager_, std::make_shared<DpmsScreenWatch>(mainQueue_));
        if (PortalReduceMotion::fromEnvironment()) {
            s.reduceMotion = std::make_shared<PortalReduceMotion>(QDBusConnection::sessionBus());
        }
        s.systemEvents = systemEvents_;
        s.mouseLocation = [] {
            const Rect at = fromQt(QRectF(QCursor::pos(), QSizeF(0, 0)), primaryGeometry());
            return std::optional<Point>(Point{at.x, at.y});
        };
        s.statusItemFrame = [] { return std::optional<Rect>{}; };
        s.library = library_;
    }

    std::unique_ptr<SkyCycle> skyCycle() {
        return std::make_unique<SkyCycle>(
            SkyPalettes::bundled(), LandPalettes::bundled(),
            SkyCycle::Services{*mainQueue_, *worker_, *systemEvents_, timeNotices_, zone_},
            SkyCycle::scheduledTimer(*mainQueue_), [this] {
                return std::make_unique<SkyLocation>(SkyCoordinateStore(*defaults_), TimeZoneTable::bundled(), zone_,
                                                     *mainQueue_, [] { return std::make_shared<QtLocationService>(); });
            });
    }

    // Makes the agent watcher over the save folder's agents.json.
    std::function<std::shared_ptr<AgentWatcher>(std::function<void(const AgentUpdate&)>)> watcherMaker(
        const std::filesystem::path& directory) {
        return [this, directory](std::function<void(const AgentUpdate&)> onUpdate) {
            AgentWatcher::Dependencies d;
            // The coordinator sets the panel aside while the folder dialog is up.
            d.grants =
                std::make_shared<AgentGrants>(defaults_, std::make_shared<SystemSecurityScope>(), qtFolderPanel());
            d.directory = directory;
            d.events = std::make_shared<InotifyEventSource>(folderEventLatency);
            d.mainQueue = mainQueue_;
            d.onUpdate = std::move(onUpdate);
            return std::make_shared<AgentWatcher>(std::move(d));
        };
    }

    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    // The coordinator first, then the panel's window with its views and their
    // root, then the state those views used.
    ~Parts() {
        coordinator_.reset();
        panel_.reset();
    }

    // The scenes' media time, in frames; it outlives every scene.
    FrameTimeline frames_;
    std::shared_ptr<FileUserDefaults> defaults_;
    std::shared_ptr<QtMainQueue> mainQueue_ = std::make_shared<QtMainQueue>();
    std::shared_ptr<SerialQueue> worker_ = std::make_shared<SerialQueue>("kestrovan.bakes");
    std::shared_ptr<ArtLibrary> library_;
    std::shared_ptr<DisplaySettings> settings_;
    // The panel's art outlives its window, whose views use it.
    std::unique_ptr<PanelArt> panelArt_;
    std::shared_ptr<QtStripWindow> strip_;
    std::shared_ptr<QtHotspotWindow> hotspot_;
    std::shared_ptr<QtPanelWindow> panel_;
    std::shared_ptr<QtStatusTray> tray_;
    QtDesktopActions desktopActions_;
    std::shared_ptr<PanelState> panelState_ = std::make_shared<PanelState>(PanelTab::battle);
    std::shared_ptr<DBusLoginManager> loginManager_;
    std::shared_ptr<WakeEvents> systemEvents_;
    TimeZoneWatch timeNotices_;
    HostTimeZone zone_;
    std::unique_ptr<AppCoordinator> coordinator_;
};

DesktopGame::DesktopGame() : parts_(std::make_unique<Parts>()) {}

void DesktopGame::addEdition(std::vector<StatusMenu::ExtraItem> items, SettingsExtraSection page) {
    parts_->tray_->extraItems = std::move(items);
    parts_->panelState_->settingsExtra = std::move(page);
}

DesktopGame::~DesktopGame() {
    parts_->coordinator_->stop();
}

AppCoordinator& DesktopGame::coordinator() {
    return *parts_->coordinator_;
}

}  // namespace kestrovan
