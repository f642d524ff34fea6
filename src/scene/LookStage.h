#pragma once

// The hero colour editor's preview: one hero on a 136 x 138 point stage of
// its own, in a given colour remap, looping its idle or rest animation while
// running and standing still otherwise. Stage coordinates are y-up with the
// origin at the bottom-left corner; the hero is drawn at 3 points per art
// pixel, its sprite centred on the stage's middle column and its foot point
// 9 points above the bottom edge.
//
// Main thread only, like every layer tree.

#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "hibit/ArtLibrary.h"
#include "layers/Layer.h"
#include "layers/Render.h"
#include "raster/Image.h"
#include "scene/SpriteNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrovan {

class LookStage {
public:
    static constexpr double width = 136;
    static constexpr double height = 138;
    static constexpr double heroScale = 3;
    static constexpr double footY = 9;

    using MediaClock = std::function<double()>;

    // `mediaTime` is the clock the hero's loop is scheduled on.
    LookStage(ArtLibrary& library, MediaClock mediaTime);
    LookStage(const LookStage&) = delete;
    LookStage& operator=(const LookStage&) = delete;

    const layers::LayerRef& layer() const { return layer_; }
    // Null until the first show.
    const std::shared_ptr<SpriteNode>& hero() const { return hero_; }
    bool resting() const { return resting_; }
    bool running() const { return running_; }
    // How many times a show re-baked the loop (a show with nothing changed does not).
    std::uint64_t bakes() const { return bakes_; }

    // Shows the class in these colours and this pose: nothing happens when
    // all three are already shown; the same class keeps its node and bakes
    // the loop again; another class gets a new node. While running the loop
    // starts again from its first frame.
    void show(HeroClass heroClass, const ArtRemap& remap, bool resting);
    // Starts the hero's loop from its first frame, or stops every animation of it.
    void setRunning(bool running);

    // The stage at media time `at`, drawn only when it can have changed since the last call.
    raster::ImageRef frame(double at, double pixelsPerPoint);
    // Whether the last `frame` call drew.
    bool drewLastFrame() const { return renderer_.drewLastFrame(); }
    // When the picture can next change by animation alone (infinity when never).
    double nextChange() const { return renderer_.nextChange(); }

    // The hero's root position for a sprite box (art pixels) under the rule above.
    static layers::Point rootPosition(const SpriteNode::Box& box);
    // A still of the class at 2 pixels per point on opaque black (272 x 276),
    // drawn from a stage of its own; null when drawing fails.
    static raster::ImageRef still(ArtLibrary& library, HeroClass heroClass, const ArtRemap& remap, bool resting,
                                  double at);

private:
    void startLoop();

    ArtLibrary& library_;
    MediaClock mediaTime_;
    layers::LayerRef layer_;
    std::shared_ptr<SpriteNode> hero_;
    bool resting_ = false;
    bool running_ = false;
    std::uint64_t bakes_ = 0;
    layers::FrameRenderer renderer_;
};

}  // namespace kestrovan
