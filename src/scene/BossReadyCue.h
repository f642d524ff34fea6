#pragma once

// The waiting boss: a dark silhouette near the strip's right end with glowing
// eyes, a red haze behind it, and a red rim light with an inner glow along the
// inside of the strip's outline. It breathes (a slow pulse of light), blinks,
// plays its idle frames, and slides in with a flashing rim when it arrives.
// Main thread only; the caller wraps changes in a transaction.

#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "layers/Layer.h"
#include "placement/StripShape.h"
#include "raster/Image.h"
#include "scene/HiBitLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {

namespace BossReadyTiming {

enum class Mode { still, breath, slow };

/// One breath level (0 to 5) per step: up, a hold at the top, down, then rest.
inline constexpr std::array<int, 24> breath{0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
/// The rim's flash while the boss arrives, one value per step.
inline constexpr std::array<double, 12> arrivalFlash{1, 1, 0.1, 0.1, 1, 1, 0.1, 0.1, 1, 1, 1, 1};
/// The arrival's slide in art pixels, one offset per step.
inline constexpr std::array<int, 12> slide{22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0};

struct Levels {
    std::vector<double> values;
    std::vector<std::int64_t> durations;
};
/// The breath as keyframes: levels 0...1, runs of one level merged into one
/// keyframe (the first and the trailing zeros stay apart); twice as long in
/// slow mode.
Levels breathLevels(Mode mode);

}  // namespace BossReadyTiming

class BossReadyCue {
public:
    // Rows and columns of the rim grid, in art pixels.
    struct Grid {
        int width = 1;
        int height = 1;
        friend bool operator==(const Grid&, const Grid&) = default;
    };

    BossReadyCue(const HiBitLayout& layout, ArtLibrary& library, StripShape shape);
    BossReadyCue(const BossReadyCue&) = delete;
    BossReadyCue& operator=(const BossReadyCue&) = delete;

    const std::shared_ptr<layers::GradientLayer>& haze() const { return haze_; }
    const layers::LayerRef& body() const { return body_; }
    const layers::LayerRef& eyes() const { return eyes_; }
    const layers::LayerRef& eyePixels() const { return eyePixels_; }
    const layers::LayerRef& eyeGlow() const { return eyeGlow_; }
    const layers::LayerRef& rim() const { return rim_; }
    const layers::LayerRef& glow() const { return glow_; }
    const StripShape& shape() const { return shape_; }
    const std::optional<BossReadyTiming::Mode>& loopMode() const { return loopMode_; }
    BossKind boss() const { return boss_; }
    const HiBitLayout& layout() const { return layout_; }
    bool rimBaked() const { return rimBaked_; }
    std::size_t frameCount() const { return frames_.size(); }
    const std::vector<std::int64_t>& durations() const { return durations_; }

    // Puts the haze into `stage` above `hazeAbove` and the body above
    // `bodyAbove` (the monsters of a wave walk behind the waiting boss, not
    // in front of it), and the inner glow, rim and eyes at the bottom of `hud`.
    void attach(const layers::LayerRef& stage, const layers::LayerRef& hazeAbove, const layers::LayerRef& bodyAbove,
                const layers::LayerRef& hud);
    // Showing bakes what is missing and starts nothing; hiding removes the animations.
    void setShown(bool shown);
    // (Re)starts the loops; the breath alone from `breathFrom` when given.
    void start(BossReadyTiming::Mode mode, double begin, std::optional<double> breathFrom = std::nullopt);
    // The breath loops and, over their first second, the slide and flashing rim.
    void arrive(double begin);
    void removeAnimations();
    // Holds the whole cue out of sight from `from` until `until`.
    void wait(double from, double until);
    // Whether the rim or the eyes carry any animation.
    bool isAnimating() const;
    // A new boss rebakes the silhouette (at once when shown) and restarts a
    // running loop in its mode from media time `now`.
    void setBoss(BossKind boss, double now);
    // A new corner shape rebakes the rim (at once when shown).
    void setShape(StripShape shape);

    // The rim grid of a layout: the strip in whole art pixels.
    static Grid rimGrid(const HiBitLayout& layout);
    // The cells (rows from the top) at least half inside the strip's outline
    // with its continuous rounded corners, sampled 8 x 8 per cell and cached
    // for the life of the process.
    static const std::vector<std::uint8_t>& maskInside(const StripShape& shape, double width, double height,
                                                       double scale, Grid grid);

private:
    struct Frame {
        raster::ImageRef body;
        raster::ImageRef eyes;
        raster::ImageRef glow;
        std::int64_t duration = 1;
    };

    void bakeBoss();
    void bakeRim();
    void setStill();

    std::shared_ptr<layers::GradientLayer> haze_;
    layers::LayerRef body_;
    layers::LayerRef eyes_;
    layers::LayerRef eyePixels_;
    layers::LayerRef eyeGlow_;
    layers::LayerRef rim_;
    layers::LayerRef glow_;
    StripShape shape_;
    std::optional<BossReadyTiming::Mode> loopMode_;
    BossKind boss_ = BossKind::bugBoss;
    HiBitLayout layout_;
    ArtLibrary& library_;
    std::vector<Frame> frames_;
    std::vector<std::int64_t> durations_;
    bool rimBaked_ = false;
};

}  // namespace kestrovan
