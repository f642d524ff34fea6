#include "app/HeadlessGame.h"

#include "base/Fatal.h"
#include "core/Rules.h"
#include "core/SaveStore.h"
#include "platform/MemoryUserDefaults.h"
#include "platform/PrivateFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>

namespace kestrovan {

namespace {

// A private folder of its own under the temporary folder, never a shared name.
std::filesystem::path saveFolder() {
    PrivateFolderPlaces places = PrivateFolderPlaces::fromEnvironment();
    places.runtime.clear();
    std::filesystem::path folder;
    if (const std::error_code error = makePrivateFolder("kestrovan-headless", places, folder)) {
        fatal("no folder for the headless game's save: " + error.message());
    }
    return folder;
}

// The run the game starts with: the class, seed, stage and level asked for, every automation on.
SaveFile startingSave(const HeadlessGame::Options& o) {
    GameState state(o.heroClass, o.seed);
    state.run.level = std::max<std::int64_t>(o.level, 1);
    state.run.stage = std::max<std::int64_t>(o.stage, 1);
    state.run.maxStage = state.run.stage;
    state.run.startStage = state.run.stage;
    state.preferences = Preferences{.autoEquip = true,
                                    .autoForge = true,
                                    .autoChoose = true,
                                    .autoChooseProfile = AutoChooseProfile::classFirst,
                                    .autoFightBoss = true,
                                    .autoRebirth = true};
    return SaveFile(o.date, std::move(state), RestLedger{}, {});
}

// "YYYY-MM-DD" of the date, as the activity feed writes its days.
std::string dayOf(Date date) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(date)};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

}  // namespace

HeadlessGame::HeadlessGame(Options options)
    : folder_(saveFolder()), timeline_([this] { return shell_.uptime; }), scope_(timeline_) {
    shell_.uptime = start;
    shell_.date = options.date;
    startDate_ = options.date;
    shell_.zone->set(options.zone, options.zoneOffset);
    ScreenReading screen = HeadlessServices::bareScreen();
    screen.backingScale = options.backingScale;
    shell_.screens->screen = screen;
    SaveStore(folder_).write(startingSave(options));

    auto settings = std::make_shared<DisplaySettings>(std::make_shared<MemoryUserDefaults>());
    settings->setSkyFollowsSun(options.sky);
    AppServices services = shell_.services(std::move(settings), folder_);
    if (options.land) {
        services.debugLand = DebugLand{.land = *options.land, .cycles = false};
    }
    coordinator_ = std::make_unique<AppCoordinator>(std::move(services));
    clockStart_ = shell_.gameClock->now();
    shell_.settle();

    // A whole day of output from each agent: the day's mana, shared among them.
    std::map<Agent, std::int64_t> totals;
    std::map<Agent, Date> seen;
    for (const Agent agent : options.agents) {
        totals[agent] = 1'000'000;
        seen[agent] = options.date;
    }
    if (!totals.empty()) {
        coordinator_->controller()->applyAgents(totals, seen, dayOf(options.date));
        shell_.settle();
    }
}

HeadlessGame::~HeadlessGame() {
    coordinator_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void HeadlessGame::advanceTo(double time) {
    // The game clock follows the media time exactly, so that each firing of
    // its one-second timer counts one whole second, never none and then two;
    // the wall clock moves with them in whole seconds.
    constexpr double least = 1e-9;
    while (shell_.uptime < time) {
        const std::optional<double> due = shell_.mainQueue->nextDue();
        double step = time - shell_.uptime;
        if (due && *due - shell_.mainQueue->now() < step) {
            step = std::max(*due - shell_.mainQueue->now(), least);
        }
        shell_.uptime += step;
        shell_.gameClock->set(clockStart_ + durationOf(shell_.uptime - start));
        shell_.date = startDate_ + std::chrono::seconds(static_cast<std::int64_t>(shell_.uptime - start));
        shell_.mainQueue->advance(step);
        shell_.settle();
    }
}

raster::ImageRef HeadlessGame::frame() {
    if (shell_.strip->frameDue) {
        shell_.strip->frameDue();
    }
    return shell_.strip->frame;
}

}  // namespace kestrovan
