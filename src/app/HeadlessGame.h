#pragma once

// A whole running game without a display: the coordinator over the headless
// services, started from a save of a chosen class, seed and stage with every
// automation switched on, and two agents' day of output feeding the spirits.
// Time moves only when the owner moves it, and every timer fires at its own
// time on the way, so the game clock's batches land on whole seconds and a
// replay is the same every time. The strip's pictures are the ones the
// coordinator hands its window. The review reel, the stage benchmarks and the
// long stage test play the strip through it. Main thread only.

#include "app/AppCoordinator.h"
#include "app/HeadlessServices.h"
#include "layers/Timeline.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class HeadlessGame {
public:
    struct Options {
        HeroClass heroClass = HeroClass::warrior;
        std::uint32_t seed = 1;
        // The stage the run starts on.
        std::int64_t stage = 1;
        // The hero's level at the start, for a hero that holds its own on a later stage.
        std::int64_t level = 1;
        // The land shown whatever the stage; the run's own land when none.
        std::optional<Land> land;
        // Whether the sky follows the sun, the wall clock's time at the start and the time zone.
        bool sky = true;
        Date date = Date{std::chrono::sys_days{std::chrono::year{2026} / 6 / 19}} + std::chrono::hours(15);
        std::string zone = "Europe/Paris";
        std::int64_t zoneOffset = 7200;
        // Device pixels per point of the screen the strip is on.
        double backingScale = 1;
        // Agents with a full day of output at the start, whose spirits fight.
        std::vector<Agent> agents{Agent::claudeCode, Agent::codex};
    };

    // The save goes into a private temporary folder, removed with the game.
    explicit HeadlessGame(Options options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // The media time at the start; the game clock's batches fall one, two,
    // three... seconds after it.
    static constexpr double start = 1000;

    // Moves the media time to `time`, firing every timer that falls due on
    // the way at its own time, then runs what they posted; an earlier time
    // does nothing.
    void advanceTo(double time);
    // What the strip window shows after asking for its picture now.
    raster::ImageRef frame();

    double now() const { return shell_.uptime; }
    AppCoordinator& coordinator() { return *coordinator_; }
    BattleScene& scene() { return *coordinator_->scene(); }
    const Engine& engine() const { return *coordinator_->controller()->engine(); }
    layers::Timeline& timeline() { return timeline_; }
    HeadlessServices& services() { return shell_; }

private:
    std::filesystem::path folder_;
    HeadlessServices shell_;
    layers::Timeline timeline_;
    layers::Timeline::Scope scope_;
    std::unique_ptr<AppCoordinator> coordinator_;
    MonotonicInstant clockStart_;
    Date startDate_;
};

}  // namespace kestrovan
