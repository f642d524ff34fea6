#pragma once

// A small art folder for battle scenes: a hero, a monster, the two drawn
// spirits with their projectiles, the camp fire, the tomb and the sword.

#include "SceneArt.h"
#include "StageProbe.h"

#include "layers/Timeline.h"
#include "scene/BattleScene.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrovan::testing {

inline std::vector<AnimationArt> battleArt() {
    // 13 x 10, anchored so that the baked box runs from x -7 to 8.
    const auto hero = block(13, 10, 'O');
    const auto monster = block(10, 8, 'R');
    const auto wisp = block(6, 6, 'G');
    return {
        {.name = "warrior.idle",
         .anchorX = 6,
         .anchorY = 10,
         .durations = {3, 3},
         .frames = {{.rows = hero}, {.rows = hero, .dy = 1}}},
        {.name = "warrior.rest",
         .anchorX = 6,
         .anchorY = 10,
         .durations = {4, 4, 4, 4},
         .frames = {{.rows = hero}, {.rows = hero}, {.rows = hero}, {.rows = hero}}},
        {.name = "rat.idle", .anchorX = 5, .anchorY = 8, .durations = {2}, .frames = {{.rows = monster}}},
        {.name = "rat.hit",
         .anchorX = 5,
         .anchorY = 8,
         .durations = {1, 1},
         .frames = {{.rows = monster, .mode = "white"}, {.rows = monster}}},
        {.name = "rat.cue", .anchorX = 5, .anchorY = 8, .durations = {2}, .frames = {{.rows = monster}}},
        {.name = "emberwisp.idle",
         .anchorX = 3,
         .anchorY = 6,
         .durations = {2, 2},
         .frames = {{.rows = wisp}, {.rows = wisp, .dy = 1}}},
        {.name = "emberwisp.rest", .anchorX = 3, .anchorY = 6, .durations = {2}, .frames = {{.rows = wisp}}},
        {.name = "emberwisp.attack",
         .anchorX = 3,
         .anchorY = 6,
         .durations = {1, 2, 2},
         .frames = {{.rows = wisp}, {.rows = wisp, .dx = 1}, {.rows = wisp}}},
        {.name = "knotling.idle", .anchorX = 3, .anchorY = 6, .durations = {2}, .frames = {{.rows = wisp}}},
        {.name = "knotling.rest", .anchorX = 3, .anchorY = 6, .durations = {2}, .frames = {{.rows = wisp}}},
        {.name = "knotling.attack",
         .anchorX = 3,
         .anchorY = 6,
         .durations = {2, 2, 3},
         .frames = {{.rows = wisp}, {.rows = wisp, .dx = 1}, {.rows = wisp}},
         .header = "hitAt 2\n"},
        {.name = "ember.fly",
         .anchorX = 1,
         .anchorY = 3,
         .durations = {1, 2},
         .frames = {{.rows = block(3, 3, 'O')}, {.rows = block(3, 3, 'Y')}}},
        {.name = "knot.fly", .anchorX = 1, .anchorY = 3, .durations = {1}, .frames = {{.rows = block(3, 3, 'G')}}},
        {.name = "campfire.idle",
         .anchorX = 4,
         .anchorY = 6,
         .durations = {2, 2},
         .frames = {{.rows = block(8, 6, 'O')}, {.rows = block(8, 6, 'Y')}}},
        {.name = "tomb.idle", .anchorX = 4, .anchorY = 9, .durations = {1}, .frames = {{.rows = block(8, 9, 'S')}}},
        {.name = "sword.idle", .anchorX = 0, .anchorY = 8, .durations = {1}, .frames = {{.rows = block(3, 8, 'S')}}},
    };
}

// A scene 440 x 78 points at scale 2 over the battle art, on a hand-set clock.
struct BattleFixture {
    ManualTimeline time;
    ArtFixture art{battleArt()};
    std::unique_ptr<BattleScene> scene;

    explicit BattleFixture(bool sky = false, layers::Rect bounds = {0, 0, 440, 78}) {
        scene = std::make_unique<BattleScene>(2, bounds, *art.library, sky,
                                              [] { return layers::Timeline::current().now(); });
    }

    // Runs the clock to `t` and lets due completion blocks run.
    void runTo(double t) {
        time.now = t;
        time.timeline.tick(t);
    }

    // What the tests see of the scene behind its face.
    StageProbe probe() { return StageProbe(*scene); }

    // Places a rat in `slot` at its layout spot.
    StageProbe::NodeRef addMonster(std::int64_t slot) {
        StageProbe seen = probe();
        auto node = seen.character("rat", {}, "idle", 0.81f, true, 0);
        const StagePoint at = seen.layout().slots()[static_cast<std::size_t>(slot % 4)];
        node->root()->setPosition({at.x, at.y});
        seen.standMonster(slot, node);
        return node;
    }
};

// The one-shot group of a transient layer.
inline const layers::AnimationGroup* oneShot(const layers::LayerRef& layer) {
    const layers::Animation* a = layer->animation("oneShot");
    return a ? std::get_if<layers::AnimationGroup>(a) : nullptr;
}

inline const layers::KeyframeAnimation* keyframes(const layers::LayerRef& layer, const std::string& key) {
    const layers::Animation* a = layer->animation(key);
    return a ? std::get_if<layers::KeyframeAnimation>(a) : nullptr;
}

}  // namespace kestrovan::testing
