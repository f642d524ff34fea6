#pragma once

// Plays a real game through a battle scene on a hand-driven media clock: an
// engine with every automation switched on, a choreographer and a scene,
// one batch a second. It stands in for the strip's coordinator where there
// is no screen: the stage review tool, the long stage test and the stage
// benchmark drive it. Main thread only.

#include "core/Engine.h"
#include "hibit/ArtLibrary.h"
#include "layers/Timeline.h"
#include "scene/BattleScene.h"
#include "scene/Choreographer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

class StageDriver {
public:
    struct Options {
        HeroClass heroClass = HeroClass::warrior;
        std::uint32_t seed = 1;
        // The stage the run starts on.
        std::int64_t stage = 1;
        // The land shown; the run's own land when none.
        std::optional<Land> land;
        // UTC hour of the day the sky shows (a summer day at 48° N, 2° E); no sky when none.
        std::optional<double> hour;
        // Points per art pixel and the strip's size in points.
        double scale = 1;
        double width = 220;
        double height = 37;
        // Effects kept per batch (the strip keeps 6).
        std::int64_t maxEffects = 6;
        // Spirits offered to the engine every second.
        std::vector<SpiritID> spirits{SpiritID::emberwisp, SpiritID::knotling};
        // Media time of the first batch.
        double start = 1000;
    };

    StageDriver(ArtLibrary& library, Options options);
    ~StageDriver();
    StageDriver(const StageDriver&) = delete;
    StageDriver& operator=(const StageDriver&) = delete;

    // Sets the clock to the next batch's time (one second after the last,
    // `start` for the first), plays one game second there and returns the batch.
    std::vector<SceneCommand> second();
    // The two halves of `second`: the next game second's batch (the clock set
    // to its time), then playing it on the scene with the badges after it.
    std::vector<SceneCommand> prepare();
    void play(const std::vector<SceneCommand>& batch);
    // Sets the media clock to `t` and lets due completion blocks run.
    void tickTo(double t);
    double now() const { return now_; }
    // The media time of the next batch.
    double nextBatch() const { return batchTime_; }

    Engine& engine() { return engine_; }
    BattleScene& scene() { return *scene_; }
    layers::Timeline& timeline() { return timeline_; }

private:
    Options options_;
    double now_;
    double batchTime_;
    layers::Timeline timeline_;
    layers::Timeline::Scope scope_;
    Engine engine_;
    Choreographer choreographer_;
    bool rebirth_ = false;
    std::unique_ptr<BattleScene> scene_;
};

}  // namespace kestrovan
