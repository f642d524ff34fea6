#pragma once

// The game's panel as the program makes it: a window whose content, made on
// its first open, is the panel's root and art provider over a game in the
// window's own engine.

#include "base/Resources.h"
#include "hibit/ArtLibrary.h"
#include "panel/FakeDesktopActions.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelRoot.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "placement/DisplaySettings.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "shell/QtPanelWindow.h"

#include <QPointer>
#include <QQmlEngine>

#include <memory>

namespace kestrovan::testing {

struct GamesPanel {
    // The panel's faces, registered before any view is made.
    bool fonts = (PanelStyle::registerFonts(), true);
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art{library};
    std::shared_ptr<GameController> controller = fixtures::controllerOf(fixtures::panelGame());
    DisplaySettings settings{std::make_shared<MemoryUserDefaults>()};
    PanelState state{PanelTab::battle};
    FakeDesktopActions desktop;
    ManualMainQueue queue;
    // The content's root while the window holds it.
    QPointer<PanelRoot> root;
    QtPanelWindow panel{[this](QQmlEngine& engine) {
        auto* provider = new PanelArtProvider(art);
        engine.addImageProvider(QString::fromLatin1(PanelArtProvider::name), provider);
        root = new PanelRoot(controller, state, settings, art, *provider, false,
                             {.desktop = desktop, .mainQueue = queue}, &engine);
        return root->makeView(engine);
    }};
};

}  // namespace kestrovan::testing
