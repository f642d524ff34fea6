#pragma once

// The one object through which the program starts and ends the edition's
// side of the game. `prepare` builds the edition's additions (the updater,
// the model of the update settings, the edition's settings page and its
// status-menu entry) for the program to build the game with; `start` is told
// how to reach the running game, starts the updater and lets What's New
// speak; `stop` stops the game. The gate keeps the updater alive while the
// game runs. Main thread only.

#include "app/StatusMenu.h"
#include "base/JsonCodec.h"
#include "direct/AppUpdater.h"
#include "direct/DirectLinks.h"
#include "direct/UpdatesSettingsModel.h"
#include "direct/WhatsNew.h"
#include "panel/PanelTypes.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

// What the edition adds to the game: the Settings tab's extra page and the
// status menu's entries.
struct EditionAdditions {
    SettingsExtraSection settingsPage;
    std::vector<StatusMenu::ExtraItem> menuItems;
};

// What the edition needs of the running game, called on the main thread
// only while the gate runs it.
struct RunningGame {
    // Ends the game for good (saves and shuts its parts down).
    std::function<void()> stop;
    // Hides the panel window when it is open.
    std::function<void()> closePanel;
    // Shows the panel on the Settings tab's edition page (the update settings).
    std::function<void()> openSettingsPage;
};

class LaunchGate {
public:
    struct Environment {
        std::function<std::shared_ptr<AppUpdater>()> makeUpdater;
        WhatsNew whatsNew;
        // Publishes the settings page's content to the views and answers the
        // view that draws it.
        std::function<QUrl(AppSettingsView)> settingsPage;
        // The program's information dictionary and the running system's version.
        std::function<Json()> info = [] { return Json::object(); };
        std::function<SystemVersion()> systemVersion = [] { return SystemVersion{}; };
    };

    struct Idle {};
    struct Prepared {
        std::shared_ptr<AppUpdater> updater;
    };
    struct Running {
        std::shared_ptr<AppUpdater> updater;
    };
    struct Stopped {};
    using State = std::variant<Idle, Prepared, Running, Stopped>;

    explicit LaunchGate(Environment environment);

    // The program's gate: the live updater and What's New over the program's
    // dictionary, the user defaults and the private download folder.
    static LaunchGate live(std::shared_ptr<UserDefaults> defaults,
                           std::function<std::filesystem::path()> downloadFolder);

    // Builds the edition's additions, once, from idle only; none otherwise.
    // The entry and the update settings' check close the game's panel first
    // while the game runs. Where the updater could not start, the entry
    // opens the update settings instead, which say why.
    std::optional<EditionAdditions> prepare();
    // The game runs: the gate reaches it through `game` until it stops it.
    // Starts the updater and lets What's New speak. Once, after `prepare`.
    void start(RunningGame game);
    // Stops a running game; the gate is stopped for good afterwards.
    void stop();

    const State& state() const { return state_; }

private:
    Environment env_;
    State state_ = Idle{};
    // What the entry and the update settings reach the game through; emptied
    // when the game stops, so nothing the edition made outlives it.
    std::shared_ptr<RunningGame> game_ = std::make_shared<RunningGame>();
};

}  // namespace kestrovan
