/*
 * Ties the updater to the launch of the game, in the order prepare, start, stop. prepare makes the
 * updater and the settings and menu entries built on it, start takes in the running game's
 * callbacks and starts the updater, and stop ends the game. state_ lets prepare and start act only
 * in their turn, while the entries reach the game through the shared slot game_, which start
 * fills.
 */
#include "direct/LaunchGate.h"

#include "direct/DirectText.h"
#include "direct/EditionInfo.h"

namespace kestrovan {

LaunchGate::LaunchGate(Environment environment) : env_(std::move(environment)) {}

std::optional<EditionAdditions> LaunchGate::prepare() {
    if (!std::holds_alternative<Idle>(state_)) {
        return std::nullopt;
    }
    std::shared_ptr<AppUpdater> updater = env_.makeUpdater();
    const Json info = env_.info ? env_.info() : Json::object();
    auto updates = std::make_shared<UpdatesSettingsModel>(updater, info);
    const std::string feedback =
        DirectLinks::feedback(EditionInfo::text(info, EditionInfo::shortVersionKey), env_.systemVersion());
    // The weak pointer lets the callback outlive the gate, and before start or after stop it finds
    // an empty slot; in these cases it does nothing.
    const auto closePanel = [game = std::weak_ptr<RunningGame>(game_)] {
        if (const auto running = game.lock(); running && running->closePanel) {
            running->closePanel();
        }
    };
    updates->beforeCheck = closePanel;
    EditionAdditions additions{SettingsExtraSection{DirectText::text(DirectText::Key::settingsSection),
                                                    env_.settingsPage(AppSettingsView{updates, feedback})},
                               {}};
    // A check after a failed start would do nothing: the entry shows the
    // settings page that tells why instead.
    const auto openSettingsPage = [game = std::weak_ptr<RunningGame>(game_)] {
        const auto running = game.lock();
        if (!running || !running->openSettingsPage) {
            return false;
        }
        running->openSettingsPage();
        return true;
    };
    additions.menuItems.push_back(StatusMenu::ExtraItem{DirectText::text(DirectText::Key::menuCheckForUpdates),
                                                        [closePanel, openSettingsPage, updater] {
                                                            // When the settings page cannot be opened, the click
                                                            // goes on to an ordinary check.
                                                            if (updater->startError() && openSettingsPage()) {
                                                                return;
                                                            }
                                                            closePanel();
                                                            updater->checkForUpdates();
                                                        }});
    state_ = Prepared{std::move(updater)};
    return additions;
}

void LaunchGate::start(RunningGame game) {
    auto* prepared = std::get_if<Prepared>(&state_);
    if (prepared == nullptr) {
        return;
    }
    *game_ = std::move(game);
    // Moved out first, because assigning state_ destroys the Prepared that prepared points to.
    std::shared_ptr<AppUpdater> updater = std::move(prepared->updater);
    state_ = Running{updater};
    updater->start();
    env_.whatsNew.afterGameStarted();
}

void LaunchGate::stop() {
    // The slot is emptied before the game is stopped, so a closePanel call during the stop does
    // nothing and a second stop has no game to end.
    const RunningGame game = std::exchange(*game_, RunningGame{});
    if (std::holds_alternative<Running>(state_) && game.stop) {
        game.stop();
    }
    state_ = Stopped{};
}

}  // namespace kestrovan
