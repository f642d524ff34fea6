#include "direct/LaunchGate.h"

#include "direct/DirectText.h"
#include "direct/EditionInfo.h"

namespace kestrovan {

namespace {
// Lets the status-menu entry, made before the game, reach the game without
// keeping it alive.
struct GameBox {
    std::weak_ptr<RunningGame> game;
};
}  // namespace

LaunchGate::LaunchGate(Environment environment) : env_(std::move(environment)) {}

void LaunchGate::start() {
    if (!std::holds_alternative<Idle>(state_)) {
        return;
    }
    std::shared_ptr<AppUpdater> updater = env_.makeUpdater();
    const Json info = env_.info ? env_.info() : Json::object();
    auto updates = std::make_shared<UpdatesSettingsModel>(updater, info);
    const std::string feedback =
        DirectLinks::feedback(EditionInfo::text(info, EditionInfo::shortVersionKey), env_.systemVersion());
    SettingsExtraSection section{DirectText::text(DirectText::Key::settingsSection),
                                 env_.settingsPage(AppSettingsView{updates, feedback})};
    auto box = std::make_shared<GameBox>();
    StatusMenu::ExtraItem item{DirectText::text(DirectText::Key::menuCheckForUpdates), [box, updater] {
                                   if (auto game = box->game.lock()) {
                                       game->closePanel();
                                   }
                                   updater->checkForUpdates();
                               }};
    std::vector<StatusMenu::ExtraItem> items;
    items.push_back(std::move(item));
    std::shared_ptr<RunningGame> game = env_.makeGame(std::move(section), std::move(items));
    box->game = game;
    updates->beforeCheck = [weak = std::weak_ptr<RunningGame>(game)] {
        if (auto alive = weak.lock()) {
            alive->closePanel();
        }
    };
    state_ = Running{game, updater};
    updater->start();
    env_.whatsNew.afterGameStarted();
}

void LaunchGate::stop() {
    if (auto* running = std::get_if<Running>(&state_); running != nullptr && running->game) {
        running->game->stop();
    }
    state_ = Stopped{};
}

}  // namespace kestrovan
