#pragma once

// One pixel-art actor on the stage (hero, monster, boss, spirit, camp fire,
// tomb, projectile) as a small stack of layers, animated only by discrete
// keyframe animations in steps of 1/12 s:
//
//   root                 zero bounds; its position is the sprite's foot point
//     shadow             contact shadow (only when made with one)
//     offset             zero bounds; carries the frame's shift (dx, dy)
//       body             the frame image ("tint" colour matrix when tinted)
//       emissive         the frame's glowing pixels, untinted (when tinted)
//       glow             the frame's glow, added
//       rim              a rim-light mask; opacity 0 unless a rim shows
//
// A node keeps one idle loop (still until started), plays one-shots over it
// and never moves `root`: its owner places it. Main thread only; callers wrap
// changes in a transaction.

#include "hibit/ArtFile.h"
#include "hibit/ArtLibrary.h"
#include "hibit/FrameTiming.h"
#include "hibit/RGBA.h"
#include "layers/Animation.h"
#include "layers/Layer.h"
#include "raster/Image.h"
#include "scene/DivePath.h"
#include "sky/SkyPalette.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class SpriteNode {
public:
    // One baked animation of the sprite.
    struct Track {
        std::string name;
        ArtAnimation animation;
        std::vector<BakedFrameRef> frames;  // one per art frame
        FrameTiming timing{std::vector<std::int64_t>{}};
    };
    // Opaque bounds around the anchor in art pixels, x to the right, y upwards.
    struct Box {
        double minX = 0;
        double maxX = 0;
        double minY = 0;
        double maxY = 0;
        friend bool operator==(const Box&, const Box&) = default;
    };
    // A rim light that plays with the loop: one opacity per loop frame.
    struct LoopRim {
        RGBA color;
        std::vector<float> alphas;
        RimLight::Side side = RimLight::Side::left;
    };
    // Frame indices and durations of a cycle (see `cycle`).
    struct Cycle {
        std::vector<std::int64_t> frames;
        std::vector<std::int64_t> durations;
        friend bool operator==(const Cycle&, const Cycle&) = default;
    };

    // One fully transparent pixel: stands in for a missing glow, emissive or
    // rim image inside keyframe lists.
    static const raster::ImageRef& clear();

    SpriteNode(std::string sprite, ArtLibrary& library, double scale, ArtRemap remap, std::string loop,
               float glowStrength, bool tinted, bool shadow, int shadowElevation);
    SpriteNode(const SpriteNode&) = delete;
    SpriteNode& operator=(const SpriteNode&) = delete;

    const std::string& sprite() const { return sprite_; }
    const layers::LayerRef& root() const { return root_; }
    const layers::LayerRef& offset() const { return offset_; }
    const layers::LayerRef& body() const { return body_; }
    const layers::LayerRef& glow() const { return glow_; }
    const layers::LayerRef& rim() const { return rim_; }
    // Null when the node has no contact shadow.
    const layers::LayerRef& shadow() const { return shadow_; }
    // Null unless the node is tinted.
    const layers::LayerRef& emissive() const { return emissive_; }
    int shadowElevation() const { return shadowElevation_; }
    int shadowBase() const { return shadowBase_; }
    double scale() const { return scale_; }
    float alpha() const { return alpha_; }
    const ArtRemap& remap() const { return remap_; }
    // Later bakes use `remap`; what is shown changes at the next setLoop.
    void setRemap(ArtRemap remap) {
        remap_ = std::move(remap);
        tracks_.clear();
    }
    float glowStrength() const { return glowStrength_; }
    // The strength that later glow animations are built with.
    void setGlowStrength(float strength) { glowStrength_ = strength; }
    const std::string& loopName() const { return loopName_; }
    const std::optional<LoopRim>& loopRim() const { return loopRim_; }
    const Box& box() const { return box_; }
    bool tinted() const { return tinted_; }

    // Makes `name` the idle loop and shows its first frame still. A loop
    // animation already running keeps running (with the old frames) until
    // the node is stopped or the loop is started again with force.
    void setLoop(const std::string& name, std::optional<LoopRim> rim);
    // Starts the loop repeating from `begin`, `phase` seconds into its cycle;
    // without force nothing happens while a loop runs.
    void startLoop(double begin, double phase, bool force);
    // Removes every animation and shows the loop's first frame again.
    void stop();
    // The sky's tint on the body (tinted nodes only), in its own transaction.
    void setTint(const SkyTint& tint);

    // One discrete keyframe animation: key times from the timing, duration
    // steps / 12 s, and the timing's frame rate.
    static layers::KeyframeAnimation keyframes(const std::string& keyPath, layers::KeyframeValues values,
                                               const FrameTiming& timing, double begin);

    // One-shots over the loop. None repeats; only `once` can hold its last frame.

    // Plays the named animation once (baked in `mode`, or each frame's own)
    // and returns its track, which lasts until the remap changes.
    const Track& once(const std::string& name, double begin, bool hold, std::optional<BakeMode> mode,
                      const std::string& key);
    // Shows prepared frames on the body, glow and emissive layers.
    void flash(const std::vector<BakedFrameRef>& frames, const std::vector<std::int64_t>& steps, double begin,
               const std::string& key);
    // Flies a path, one step (1/12 s) per entry, from art x `from`.
    void path(const std::vector<DivePath::Step>& steps, double from, double begin, const std::string& key);
    // Runs the loop (or the named animation) at double speed for `steps` steps.
    void shuffle(double begin, std::int64_t steps, const std::optional<std::string>& loop = std::nullopt);

    // Halves durations, never below 1; two odd durations halve to exactly half their sum.
    static std::vector<std::int64_t> halved(const std::vector<std::int64_t>& durations);
    // Frames 0, 1, ... (wrapping) with the durations (wrapping) that fill exactly `steps`.
    static Cycle cycle(std::int64_t frames, const std::vector<std::int64_t>& durations, std::int64_t steps);

private:
    struct Pose {
        raster::ImageRef image;
        std::int64_t dx = 0;
    };

    // The named animation baked in `mode` under the node's remap, built on
    // first use and kept until the remap changes.
    const Track& track(const std::string& name, std::optional<BakeMode> mode);
    void place(const ArtAnimation& animation);
    void show(const Track& track, std::size_t frame);
    static Box box(const BakedFrame& frame, const ArtAnimation& animation);
    void placeShadow(const Track& track);
    const std::vector<Pose>& poses(const Track& track);
    void add(const Track& track, const std::string& key, double begin, bool repeating, bool hold, double phase,
             const std::optional<LoopRim>& rim);
    raster::ImageRef emissiveOf(const BakedFrame& frame);
    layers::Point shift(const ArtFrame& frame) const;

    std::string sprite_;
    layers::LayerRef root_;
    layers::LayerRef offset_;
    layers::LayerRef body_;
    layers::LayerRef glow_;
    layers::LayerRef rim_;
    layers::LayerRef shadow_;
    int shadowElevation_ = 0;
    int shadowBase_ = 0;
    layers::Point shadowOrigin_;
    std::map<std::string, std::vector<Pose>> shadowPoses_;
    double scale_ = 1;
    float alpha_ = 1;
    ArtRemap remap_;
    std::map<std::pair<std::string, std::optional<BakeMode>>, Track> tracks_;
    float glowStrength_ = 0;
    std::string loopName_;
    std::optional<LoopRim> loopRim_;
    Box box_;
    ArtLibrary& library_;
    bool tinted_ = false;
    layers::LayerRef emissive_;
};

// The strength of a contact shadow whose sprite is `lift` art pixels up.
float shadowStrength(std::int64_t lift);

}  // namespace kestrovan
