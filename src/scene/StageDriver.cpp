/*
 * Runs a game engine and a battle scene in step on a clock that moves only when told to. `prepare`
 * moves the clock to the batch time, ticks the engine once and turns its events into commands;
 * `play` hands those to the scene, refreshes the badges and advances the batch time by one second.
 * The two must alternate: a second `prepare` without a `play` would run another game second at the
 * same media time and overwrite the pending rebirth flag.
 */
#include "scene/StageDriver.h"

#include "backdrop/LandPalettes.h"
#include "backdrop/LandStill.h"
#include "backdrop/SkyBakes.h"
#include "core/Rules.h"
#include "sky/SkyMoment.h"

#include <algorithm>

namespace kestrovan {

namespace {

Engine automatedGame(const StageDriver::Options& o) {
    GameState state(o.heroClass, o.seed);
    // A stage below 1 is raised to 1. The highest stage is set to the same value, and the
    // constructor picks the default land from it.
    state.run.stage = std::max<std::int64_t>(o.stage, 1);
    state.run.maxStage = state.run.stage;
    state.run.startStage = state.run.stage;
    state.preferences = Preferences{.autoEquip = true,
                                    .autoForge = true,
                                    .autoChoose = true,
                                    .autoChooseProfile = AutoChooseProfile::classFirst,
                                    .autoFightBoss = true,
                                    .autoRebirth = true};
    return Engine(std::move(state), Rules::standard());
}

bool rebirthIn(const GameEvents& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const GameEvent& e) { return std::holds_alternative<event::Rebirthed>(e); });
}

}  // namespace

// The timeline's clock and the special gate's both read `now_` through `this`, so the driver has
// to stay at one address while they live.
StageDriver::StageDriver(ArtLibrary& library, Options options)
    : options_(std::move(options)),
      now_(options_.start),
      batchTime_(options_.start),
      timeline_([this] { return now_; }),
      scope_(timeline_),
      engine_(automatedGame(options_)),
      choreographer_(options_.maxEffects) {
    const bool sky = options_.hour.has_value();
    scene_ = std::make_unique<BattleScene>(options_.scale, layers::Rect{0, 0, options_.width, options_.height}, library,
                                           sky);
    const Land land = options_.land.value_or(landOf(engine_.state.run.maxStage, Rules::standard().bossEvery));
    const auto& palettes = LandPalettes::bundled();
    if (sky && palettes && SkyPalettes::bundled()) {
        const double day = 1781827200;  // 2026-06-19 00:00 UTC
        // The hour is added to the day in seconds: hour 12 gives 1781827200 + 43200 = 1781870400.
        const SkyMoment moment =
            SkyMoment::at(day + *options_.hour * 3600, SkyCoordinate{48, 2}, *SkyPalettes::bundled());
        scene_->setSky(SkyRender::make(moment, SkyBakes::bake(*palettes, land), 1, true, false), false);
    } else if (const auto still = LandStill::bake(palettes ? &*palettes : nullptr, land)) {
        scene_->setLand(*still, false);
    }
    // Specials are paced on the driver's clock, so that a replay is the same every time.
    scene_->gate = SpecialGate([this] { return now_; });
    scene_->sync(engine_.state, false);
    scene_->setRunning(true);
}

StageDriver::~StageDriver() {
    // The scene goes first, while the timeline and the clock its gate reads still exist.
    scene_.reset();
}

std::vector<SceneCommand> StageDriver::second() {
    std::vector<SceneCommand> batch = prepare();
    play(batch);
    return batch;
}

std::vector<SceneCommand> StageDriver::prepare() {
    // Completion blocks due by the batch's time run before the engine ticks, so the scene has
    // finished with them when the new batch arrives.
    tickTo(batchTime_);
    const GameEvents events = engine_.tick(false, options_.spirits);
    rebirth_ = rebirthIn(events);
    return choreographer_.commands(events, engine_.state, engine_.heroMaxHealth());
}

void StageDriver::play(const std::vector<SceneCommand>& batch) {
    BattleScene& s = *scene_;
    s.apply(batch, batchTime_);
    // A rebirth replaces the run, so once its batch is applied the scene is matched to the new
    // state outright. Clearing the flag keeps this to one sync per rebirth.
    if (rebirth_) {
        s.sync(engine_.state, false);
        rebirth_ = false;
    }
    const BattleScene::BadgeValues b = BattleScene::badgeValues(engine_.state);
    s.setBadges(b.pending, b.bossReady, b.readyBoss, b.rebirthWorth, b.waves, b.health);
    batchTime_ += 1;
}

void StageDriver::tickTo(double t) {
    now_ = t;
    timeline_.tick(t);
}

}  // namespace kestrovan
