#pragma once

// The one object through which the program starts and ends the game in this
// edition. It builds the edition's additions first (the updater, the model of
// the update settings, the edition's settings page and its status-menu entry),
// hands the page and the entry to the game factory, keeps the game and the
// updater alive while the game runs, and then starts the updater and lets
// What's New speak. Main thread only.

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
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

// What the edition needs of the running game.
class RunningGame {
public:
    virtual ~RunningGame() = default;
    // Ends the game for good (saves and shuts its parts down).
    virtual void stop() = 0;
    // Hides the panel window when it is open.
    virtual void closePanel() = 0;
};

class LaunchGate {
public:
    struct Environment {
        std::function<std::shared_ptr<RunningGame>(SettingsExtraSection, std::vector<StatusMenu::ExtraItem>)> makeGame;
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
    struct Running {
        std::shared_ptr<RunningGame> game;
        std::shared_ptr<AppUpdater> updater;
    };
    struct Stopped {};
    using State = std::variant<Idle, Running, Stopped>;

    explicit LaunchGate(Environment environment);

    // The program's gate: the live updater and What's New over the program's
    // dictionary, the user defaults and the private download folder.
    static LaunchGate live(
        std::function<std::shared_ptr<RunningGame>(SettingsExtraSection, std::vector<StatusMenu::ExtraItem>)> makeGame,
        std::shared_ptr<UserDefaults> defaults, std::function<std::filesystem::path()> downloadFolder);

    // Runs the launch sequence once, from idle only.
    void start();
    // Stops a running game; the gate is stopped for good afterwards.
    void stop();

    const State& state() const { return state_; }

private:
    Environment env_;
    State state_ = Idle{};
};

}  // namespace kestrovan
