// The panel open on the Battle tab on a real X server. First the strip alone
// for 20 s: its window shows a battle scene in the 438 x 144 pt box at 2 px a
// point, fed by the game ticking once a second. Then the panel opens over it
// with its live scene for another 20 s. Figures: the CPU share of this
// process and the X server together in each phase, the frames each scene
// drew, the CPU the open panel adds per frame of its scene against the
// strip's cost per frame, and the resident memory the panel adds. Runs itself
// under xvfb-run when no display is set.
//
// Targets: the panel's scene costs no more per frame than the strip's; the
// open panel adds at most 60 MB resident.

#include "XvfbFigures.h"
#include "base/Resources.h"
#include "layers/Render.h"
#include "layers/Timeline.h"
#include "panel/FakeDesktopActions.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelStyle.h"
#include "placement/DisplaySettings.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "scene/BattleScene.h"
#include "shell/QtStripWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtCore/QtPlugin>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kestrovan_PanelPlugin)

namespace {

using namespace kestrovan;
using bench::cpuTicks;
using bench::residentMegabytes;
using bench::xServerPid;

constexpr int phaseSeconds = 20;

struct Phase {
    double share = 0;       // % of a core, application and X server
    double cpuSeconds = 0;  // application and X server
    double seconds = 0;
};

Phase run(QApplication& app, const std::string& xServer) {
    const long hz = ::sysconf(_SC_CLK_TCK);
    const long appBefore = cpuTicks("self");
    const long xBefore = xServer.empty() ? 0 : cpuTicks(xServer);
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(phaseSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    Phase phase;
    phase.seconds = clock.elapsed() / 1000.0;
    const long ticks = cpuTicks("self") - appBefore + (xServer.empty() ? 0 : cpuTicks(xServer) - xBefore);
    phase.cpuSeconds = static_cast<double>(ticks) / hz;
    phase.share = 100.0 * phase.cpuSeconds / phase.seconds;
    return phase;
}

SceneView* liveScene(QQuickItem* item) {
    std::vector<QQuickItem*> pending{item};
    while (!pending.empty()) {
        QQuickItem* next = pending.back();
        pending.pop_back();
        if (auto* view = qobject_cast<SceneView*>(next)) {
            return view;
        }
        const auto children = next->childItems();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = kestrovan::bench::runUnderXvfb(argv, "panel battle")) {
        return *status;
    }
    const std::string xServer = xServerPid();
    // The game and its art outlive the application, which may hold the
    // panel's items to its end.
    std::shared_ptr<GameController> controller = fixtures::controllerOf(fixtures::panelGame());
    ArtLibrary library(resourceRoot() / "Art");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    PanelStyle::registerFonts();
    QTimer gameClock;
    QObject::connect(&gameClock, &QTimer::timeout, [&] { controller->tick(1); });
    gameClock.start(1000);

    // The strip: its own scene and feed, drawn when it can have changed.
    QtStripWindow strip;
    StageFeed::Environment stripEnvironment;
    stripEnvironment.now = [] { return layers::Timeline::current().now(); };
    auto stripScene = std::make_shared<BattleScene>(2, layers::Rect{0, 0, 438, 144}, library, false,
                                                    [] { return layers::Timeline::current().now(); });
    auto stripFeed = StageFeed::make(StageFeed::panel, controller, stripEnvironment);
    stripFeed->attach(stripScene, std::nullopt);
    stripFeed->showResting(false, false);
    stripFeed->listen();
    layers::FrameRenderer stripRenderer;
    const auto drawStrip = [&] {
        const double t = layers::Timeline::current().now();
        layers::Timeline::current().tick(t);
        raster::ImageRef frame = stripRenderer.frame(stripScene->layer(), t, 2, Color{0, 0, 0, 1});
        strip.showFrame(frame, stripRenderer.nextChange() - t);
    };
    strip.frameDue = drawStrip;
    controller->observe(GameController::Field::snapshot, drawStrip);
    strip.place({741, 1000, 438, 144}, 0);
    strip.orderFront();
    drawStrip();

    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    const double stripResident = residentMegabytes();
    const auto stripFramesBefore = stripRenderer.framesDrawn();
    const Phase stripOnly = run(app, xServer);
    const auto stripFrames = stripRenderer.framesDrawn() - stripFramesBefore;

    // The panel opens on the Battle tab.
    PanelArt art(library);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto* provider = new PanelArtProvider(art);
    engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider);
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    PanelState panel(PanelTab::battle);
    panel.setIsOpen(true);
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    PanelRoot root(
        controller, panel, settings, art, *provider, false,
        {.desktop = desktop, .mainQueue = queue, .scene = {.now = [] { return layers::Timeline::current().now(); }}});
    QQuickWindow window;
    window.setColor(Qt::black);
    std::unique_ptr<QQuickItem> view(root.makeView(engine));
    if (!view) {
        std::fprintf(stderr, "panel battle: the panel's view was not made\n");
        return 1;
    }
    view->setParentItem(window.contentItem());
    window.resize(static_cast<int>(view->width()), static_cast<int>(view->height()));
    window.setPosition(730, 200);
    window.show();
    settle.restart();
    while (settle.elapsed() < 1000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
        window.resize(static_cast<int>(view->width()), static_cast<int>(view->height()));
    }
    SceneView* scene = liveScene(view.get());
    if (scene == nullptr) {
        std::fprintf(stderr, "panel battle: the panel shows no live scene\n");
        return 1;
    }
    const auto panelFramesBefore = scene->renderer().framesDrawn();
    const auto stripFramesOpen = stripRenderer.framesDrawn();
    const Phase open = run(app, xServer);
    const auto panelFrames = scene->renderer().framesDrawn() - panelFramesBefore;
    const auto stripFramesBoth = stripRenderer.framesDrawn() - stripFramesOpen;
    const double added = residentMegabytes() - stripResident;

    const double stripPerFrame = stripFrames > 0 ? 1000.0 * stripOnly.cpuSeconds / stripFrames : 0;
    // What the open panel adds, over the frames its scene drew (the strip
    // goes on drawing as before).
    const double stripShareOfOpen = stripOnly.cpuSeconds / stripOnly.seconds * open.seconds;
    const double panelPerFrame =
        panelFrames > 0 ? 1000.0 * std::max(0.0, open.cpuSeconds - stripShareOfOpen) / panelFrames : 0;
    std::printf(
        "panel battle: strip alone %.2f %% of a core (%.1f frames/s, %.2f ms a frame); with the panel open on "
        "Battle %.2f %% (panel scene %.1f frames/s, strip %.1f frames/s), the panel adding %.2f ms a frame of its "
        "scene; resident %.1f MB with the strip, +%.1f MB with the panel open\n",
        stripOnly.share, stripFrames / stripOnly.seconds, stripPerFrame, open.share, panelFrames / open.seconds,
        stripFramesBoth / open.seconds, panelPerFrame, stripResident, added);
    std::fflush(stdout);
    const bool met = !xServer.empty() && panelFrames > 0 && panelPerFrame <= stripPerFrame && added <= 60;
    if (!met) {
        std::fprintf(stderr, "the open panel misses its targets\n");
    }
    view->setParentItem(nullptr);
    return met ? 0 : 1;
}
