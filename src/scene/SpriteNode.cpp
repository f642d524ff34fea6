/*
 * Plays one sprite's baked animations on a small stack of layers that have to change frames and
 * move together. The root holds an optional ground shadow and, above it, an offset layer carrying
 * the body, glow, rim and optional emissive copy, so one position animation moves those while the
 * shadow keeps its own height. Frames come through a cache of tracks. setLoop writes a loop's
 * first frame into the layers as the resting state, and the animation methods lay keyframes over
 * it from a begin time given by the caller. Shadow poses depend on the current loop's footprint
 * and are dropped whenever that is measured again.
 */
#include "scene/SpriteNode.h"
#include "scene/EffectGroups.h"

#include "base/Fatal.h"
#include "layers/Timeline.h"
#include "scene/ContactShadow.h"
#include "scene/StageColors.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace kestrovan {

using layers::KeyframeAnimation;
using layers::LayerRef;
using layers::Point;
using stage::pixelLayer;

namespace {

// With empty bounds and a corner anchor, the layer's position is exactly where its children's
// origin lands, so they can be laid out relative to the sprite's anchor.
LayerRef zeroLayer() {
    LayerRef layer = layers::Layer::make();
    layer->setBounds({});
    layer->setAnchorPoint({0, 0});
    return layer;
}

// Undoes the sRGB transfer curve for a channel from 0 to 1; 0.5 becomes about 0.214.
double srgbToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Keyframe lists need one image per key time, so a frame without a glow, emissive or rim image
// gets the transparent one instead of being skipped.
raster::ImageRef orClear(const raster::ImageRef& image) {
    return image ? image : SpriteNode::clear();
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t roundAway(double v) {
    return static_cast<std::int64_t>(std::llround(v));
}

// A one-shot's rim opacity: 0 for its whole length.
FrameTiming wholeLength(const FrameTiming& timing) {
    // One entry as long as the entire clip: a timing of 8 steps becomes a single duration of 8,
    // which pairs with a single value.
    return FrameTiming(std::vector<std::int64_t>{timing.steps});
}

}  // namespace

// The shadow fades with height in art cells: full up to 3, 0.8 from 4 to 9, 0.6 from 10. A
// negative lift counts as grounded.
float shadowStrength(std::int64_t lift) {
    return lift < 4 ? 1.0f : lift < 10 ? 0.8f : 0.6f;
}

// Built once on first use and then shared. Failure is fatal because orClear relies on having a
// real image to hand out.
const raster::ImageRef& SpriteNode::clear() {
    static const raster::ImageRef image = [] {
        raster::ImageRef made = PixelBuffer(1, 1).image();
        if (!made) {
            fatal("cannot make the transparent stand-in image");
        }
        return made;
    }();
    return image;
}

SpriteNode::SpriteNode(std::string sprite, ArtLibrary& library, double scale, ArtRemap remap, std::string loop,
                       float glowStrength, bool tinted, bool shadow, int shadowElevation)
    : sprite_(std::move(sprite)),
      root_(zeroLayer()),
      offset_(zeroLayer()),
      body_(pixelLayer()),
      glow_(pixelLayer()),
      rim_(pixelLayer()),
      shadowElevation_(shadowElevation),
      scale_(scale),
      remap_(std::move(remap)),
      glowStrength_(glowStrength),
      loopName_(std::move(loop)),
      library_(library),
      tinted_(tinted) {
    // The opacity is read from the starting loop only; setLoop leaves it alone when the loop
    // changes later.
    alpha_ = static_cast<float>(library_.animation(sprite_, loopName_).alpha);
    offset_->addSublayer(body_);
    offset_->addSublayer(glow_);
    offset_->addSublayer(rim_);
    glow_->setCompositing(layers::Compositing::addition);
    glow_->setOpacity(glowStrength_);
    body_->setOpacity(alpha_);
    rim_->setOpacity(0);
    // The tint filter sits on the body alone. The emissive layer above it is outside the filter,
    // so lit pixels keep their colour while the body takes on the sky's.
    if (tinted_) {
        emissive_ = pixelLayer();
        emissive_->setOpacity(alpha_);
        offset_->insertSublayerAbove(emissive_, body_);
        body_->setFilters({layers::ColorMatrix{"tint"}});
    }
    // Added to the root before the offset layer, so the shadow lies beneath the sprite. Its corner
    // anchor makes its position equal to its frame's origin, which the position keyframes built
    // from shadowOrigin_ rely on.
    if (shadow) {
        shadow_ = pixelLayer();
        shadow_->setAnchorPoint({0, 0});
        shadow_->setOpacity(0.6);
        root_->addSublayer(shadow_);
    }
    root_->addSublayer(offset_);
    // Comes last because it fills the emissive and shadow layers too, and they must exist by then.
    setLoop(loopName_, std::nullopt);
}

// Loads an animation on first request and keeps it under its name and bake mode. Callers hold the
// returned reference while asking for further tracks, as add does, so the container must not move
// its entries on insertion.
const SpriteNode::Track& SpriteNode::track(const std::string& name, std::optional<BakeMode> mode) {
    if (const auto found = tracks_.find({name, mode}); found != tracks_.end()) {
        return found->second;
    }
    Track out;
    out.name = name;
    out.animation = library_.animation(sprite_, name);
    out.frames.reserve(out.animation.frames.size());
    // Baked frames are stored in the order of the art frames, so one index serves both lists
    // everywhere else.
    for (std::size_t i = 0; i < out.animation.frames.size(); ++i) {
        out.frames.push_back(library_.frame(sprite_, name, static_cast<std::int64_t>(i), remap_, mode));
    }
    out.timing = FrameTiming(out.animation.durations);
    return tracks_.emplace(std::pair{name, mode}, std::move(out)).first->second;
}

// Art offsets count downwards and layer coordinates upwards, hence the sign change: at scale 3, dx
// 2 and dy -5 give (6, 15).
Point SpriteNode::shift(const ArtFrame& frame) const {
    return {static_cast<double>(frame.dx) * scale_, -static_cast<double>(frame.dy) * scale_};
}

raster::ImageRef SpriteNode::emissiveOf(const BakedFrame& frame) {
    return orClear(library_.emissive(frame));
}

// Sizes the layers so that the art's anchor falls on the offset layer's origin. Baked images have
// a margin of one cell on each side, and glow images four more. For 16 by 24 art anchored at (8,
// 23), scale 1 gives the body x -9, y -2, 18 by 26, and the glow x -13, y -6, 26 by 34.
void SpriteNode::place(const ArtAnimation& animation) {
    const double s = scale_;
    const layers::Rect r{-static_cast<double>(animation.anchor.x + 1) * s,
                         static_cast<double>(animation.anchor.y - animation.height - 1) * s,
                         static_cast<double>(animation.width + 2) * s, static_cast<double>(animation.height + 2) * s};
    body_->setFrame(r);
    rim_->setFrame(r);
    if (emissive_) {
        emissive_->setFrame(r);
    }
    glow_->setFrame({r.x - 4 * s, r.y - 4 * s, r.width + 8 * s, r.height + 8 * s});
}

// Writes the layers' own values, which show whenever no animation covers them. The index must be
// valid, so a loop needs at least one frame.
void SpriteNode::show(const Track& track, std::size_t frame) {
    const BakedFrame& baked = *track.frames[frame];
    body_->setContents(baked.image);
    if (emissive_) {
        emissive_->setContents(emissiveOf(baked));
    }
    glow_->setContents(baked.glow);
    offset_->setPosition(shift(track.animation.frames[frame]));
}

// Turns the opaque pixels' bounds, counted from the image's top left, into cells around the anchor
// with y upwards. With the anchor at (8, 23), a 24-cell animation and a 26-pixel image, top is 24;
// bounds at (3, 2) sized 12 by 22 then span -6 to 6 across and 0 to 22 up. A fully transparent
// frame yields a default box.
SpriteNode::Box SpriteNode::box(const BakedFrame& frame, const ArtAnimation& animation) {
    const auto bounds = frame.pixels.opaqueBounds();
    if (!bounds) {
        return {};
    }
    const double ax = static_cast<double>(animation.anchor.x);
    const double top = static_cast<double>(frame.pixels.height + animation.anchor.y - animation.height - 1);
    return Box{bounds->x - ax - 1, bounds->x + bounds->width - ax - 1, top - (bounds->y + bounds->height),
               top - bounds->y};
}

// Changes the resting state only. Animations already playing are left alone, so the new loop moves
// only once startLoop runs, with force if the old loop is still attached.
void SpriteNode::setLoop(const std::string& name, std::optional<LoopRim> rim) {
    loopName_ = name;
    // Taking the rim by value lets stop pass in loopRim_ itself.
    loopRim_ = std::move(rim);
    const Track& loop = track(name, std::nullopt);
    place(loop.animation);
    show(loop, 0);
    // Must precede placeShadow, which falls back on this box's left edge.
    box_ = box(*loop.frames[0], loop.animation);
    placeShadow(loop);
    raster::ImageRef mask;
    if (loopRim_) {
        mask = library_.rimMask(sprite_, name, 0, remap_, loopRim_->side, loopRim_->color);
    }
    // Without a mask the rim is both emptied and hidden, so nothing of the previous loop's rim
    // lingers.
    if (mask) {
        rim_->setContents(mask);
        rim_->setOpacity(loopRim_->alphas.empty() ? 0 : loopRim_->alphas.front());
    } else {
        rim_->setContents(nullptr);
        rim_->setOpacity(0);
    }
}

void SpriteNode::placeShadow(const Track& track) {
    if (!shadow_) {
        return;
    }
    // Cached poses were drawn for the old base width, which is about to change.
    shadowPoses_.clear();
    // Used when the first frame has no footprint: four cells wide from the left edge of the opaque
    // box.
    int x = static_cast<int>(box_.minX);
    int w = 4;
    if (const auto foot = ContactShadow::footprint(*track.frames[0], track.animation)) {
        x = foot->minX;
        w = foot->width;
    }
    shadowBase_ = w;
    const double s = scale_;
    // Two spare cells on each side leave room for the shadow to widen. The elevation is subtracted
    // because the node itself hovers that far above the ground. A footprint from -5, 10 wide, at
    // scale 3 and elevation 0 gives origin (-21, -6) and size 42 by 9.
    shadowOrigin_ = {(x - 2) * s, (-2 - shadowElevation_) * s};
    shadow_->setFrame({shadowOrigin_.x, shadowOrigin_.y, (w + 4) * s, 3 * s});
    // poses reads shadowBase_, so this has to follow its assignment.
    shadow_->setContents(poses(track).front().image);
}

// Builds one shadow image and sideways offset per frame. The cache key is the name alone, so
// tracks of the same animation in different bake modes share their poses.
const std::vector<SpriteNode::Pose>& SpriteNode::poses(const Track& track) {
    if (const auto found = shadowPoses_.find(track.name); found != shadowPoses_.end()) {
        return found->second;
    }
    std::vector<Pose> out;
    const int canvas = shadowBase_ + 4;
    const auto& frames = track.animation.frames;
    // A dying body's shadow fades with the pixels it has left, in quarter steps: 90 of 200 is
    // 0.45, which rounds to 0.5. It spreads by 0, 2, 4 and then stays at 4 cells, exactly the
    // spare room on the canvas.
    if (track.name == "death") {
        const int g = frames.empty() ? 0 : ContactShadow::bodyPixels(frames[0].rows);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int m = ContactShadow::bodyPixels(frames[i].rows);
            const float strength = g < 1 ? 0.0f : static_cast<float>(std::round(static_cast<double>(m) / g * 4) * 0.25);
            const int width = shadowBase_ + static_cast<int>(std::min<std::size_t>(2 * i, 4));
            out.push_back({ContactShadow::image(canvas, width, strength), frames[i].dx});
        }
    } else {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A hovering sprite takes its lift from the first frame throughout, so its bobbing
            // doesn't make the shadow pulse.
            const std::size_t j = shadowElevation_ < 1 ? i : 0;
            const double b = box(*track.frames[j], track.animation).minY;
            // A lowest pixel at -1 counts as touching the ground. With dy -4 and no elevation the
            // lift is -1 + 1 + 4 = 4, the first value that weakens the shadow.
            const std::int64_t lift = roundAway(b) + 1 - frames[j].dy + shadowElevation_;
            // The clamp keeps the narrowing to int in range.
            const int width = ContactShadow::width(
                shadowBase_, static_cast<int>(std::clamp<std::int64_t>(lift, -1'000'000, 1'000'000)));
            out.push_back({ContactShadow::image(canvas, width, shadowStrength(lift)), frames[i].dx});
        }
    }
    return shadowPoses_.emplace(track.name, std::move(out)).first->second;
}

// Without force a running loop is kept, so repeated calls don't make it jump back to its start.
void SpriteNode::startLoop(double begin, double phase, bool force) {
    if (!force && body_->animation("loop") != nullptr) {
        return;
    }
    add(track(loopName_, std::nullopt), "loop", begin, true, false, phase, loopRim_);
}

// Clears held clips as well as loops, then restores the loop's first frame. The emissive and
// shadow layers may be null.
void SpriteNode::stop() {
    for (const LayerRef& layer : {root_, offset_, body_, glow_, rim_, emissive_, shadow_}) {
        if (layer) {
            layer->removeAllAnimations();
        }
    }
    setLoop(loopName_, loopRim_);
}

// Each vector carries only its own channel, so the matrix scales red, green and blue separately.
// The key paths use the name given to the filter in the constructor, and only tinted nodes have
// that filter.
void SpriteNode::setTint(const SkyTint& tint) {
    if (!tinted_) {
        return;
    }
    layers::Transaction::begin();
    body_->setFilterVector("filters.tint.inputRVector", {srgbToLinear(tint.r), 0, 0, 0});
    body_->setFilterVector("filters.tint.inputGVector", {0, srgbToLinear(tint.g), 0, 0});
    body_->setFilterVector("filters.tint.inputBVector", {0, 0, srgbToLinear(tint.b), 0});
    layers::Transaction::commit();
}

// Expects as many values as the timing has entries. Repeating and holding are left to the caller.
KeyframeAnimation SpriteNode::keyframes(const std::string& keyPath, layers::KeyframeValues values,
                                        const FrameTiming& timing, double begin) {
    KeyframeAnimation a;
    a.keyPath = keyPath;
    a.values = std::move(values);
    a.keyTimes = timing.keyTimes;
    a.duration = FrameTiming::seconds(timing.steps);
    a.beginTime = begin;
    a.preferredFrameRate = timing.frameRate;
    return a;
}

// Builds every layer's keyframes from the same timing and begin time, which keeps them in step.
// One-shots must also cover properties they don't change themselves, because the loop goes on
// running underneath.
void SpriteNode::add(const Track& track, const std::string& key, double begin, bool repeating, bool hold, double phase,
                     const std::optional<LoopRim>& rim) {
    struct Entry {
        LayerRef layer;
        KeyframeAnimation animation;
        std::string key;
    };
    std::vector<Entry> entries;
    entries.reserve(8);  // at most one for each layer's frames and one more for each place
    const FrameTiming& timing = track.timing;
    const auto& art = track.animation.frames;
    const std::size_t count = track.frames.size();
    // A layer holds one animation per key, so the second property on the rim or shadow gets the
    // path appended, as in "loop.opacity".
    const auto push = [&](const LayerRef& layer, const std::string& path, layers::KeyframeValues values,
                          const FrameTiming& t, bool dotted) {
        entries.push_back({layer, keyframes(path, std::move(values), t, begin), dotted ? key + "." + path : key});
    };

    std::vector<raster::ImageRef> images;
    std::vector<raster::ImageRef> glows;
    images.reserve(count);
    glows.reserve(count);
    for (const BakedFrameRef& frame : track.frames) {
        images.push_back(frame->image);
        glows.push_back(orClear(frame->glow));
    }
    push(body_, "contents", std::move(images), timing, false);
    push(glow_, "contents", std::move(glows), timing, false);
    if (emissive_) {
        std::vector<raster::ImageRef> lit;
        lit.reserve(count);
        for (const BakedFrameRef& frame : track.frames) {
            lit.push_back(emissiveOf(*frame));
        }
        push(emissive_, "contents", std::move(lit), timing, false);
    }

    // A loop whose frames never shift needs no position animation. A one-shot gets one regardless,
    // otherwise the loop's movement would show through it.
    const bool shifts = std::any_of(art.begin(), art.end(), [](const ArtFrame& f) { return f.dx != 0 || f.dy != 0; });
    if (!repeating || shifts) {
        std::vector<Point> positions;
        for (const ArtFrame& frame : art) {
            positions.push_back(shift(frame));
        }
        push(offset_, "position", std::move(positions), timing, false);
    }

    if (shadow_) {
        // This reference is held while the next call may add the loop's poses, so that cache must
        // keep its entries in place too.
        const std::vector<Pose>& pose = poses(track);
        bool still = pose.empty();
        if (repeating && !still) {
            // The resting shadow already shows the loop's first pose, so a loop whose poses all
            // equal it, with no sideways shift, needs no shadow animation.
            const raster::ImageRef first = poses(this->track(loopName_, std::nullopt)).front().image;
            still = std::all_of(pose.begin(), pose.end(), [&](const Pose& p) { return p.image == first && p.dx == 0; });
        }
        if (!(repeating && still)) {
            std::vector<raster::ImageRef> shapes;
            std::vector<Point> places;
            for (const Pose& p : pose) {
                shapes.push_back(p.image);
                places.push_back({static_cast<double>(p.dx) * scale_ + shadowOrigin_.x, shadowOrigin_.y});
            }
            push(shadow_, "contents", std::move(shapes), timing, false);
            const bool moves = std::any_of(pose.begin(), pose.end(), [](const Pose& p) { return p.dx != 0; });
            if (!repeating || moves) {
                push(shadow_, "position", std::move(places), timing, true);
            }
        }
    }

    // Rim light is chosen in order: the art's own, then the loop's, and for a one-shot with
    // neither, darkness.
    const bool ownRim = std::any_of(art.begin(), art.end(), [](const ArtFrame& f) { return f.rim.has_value(); });
    if (ownRim) {
        std::vector<raster::ImageRef> masks;
        std::vector<double> alphas;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& light = art[i].rim;
            if (!light) {
                // Unlit frames still take a slot, so masks and opacities stay aligned with the
                // timing.
                masks.push_back(clear());
                alphas.push_back(0);
                continue;
            }
            static const RGBA shieldLight = RGBA::hex("#bff6ff");
            static const RGBA otherLight = RGBA::hex("#ffc2d6");
            const RGBA color = light->color == stage::cyan ? shieldLight : otherLight;
            masks.push_back(orClear(
                library_.rimMask(sprite_, track.name, static_cast<std::int64_t>(i), remap_, light->side, color)));
            alphas.push_back(light->alpha);
        }
        push(rim_, "contents", std::move(masks), timing, false);
        push(rim_, "opacity", std::move(alphas), timing, true);
    } else if (rim) {
        std::vector<raster::ImageRef> masks;
        std::vector<double> alphas;
        for (std::size_t i = 0; i < count; ++i) {
            masks.push_back(orClear(
                library_.rimMask(sprite_, track.name, static_cast<std::int64_t>(i), remap_, rim->side, rim->color)));
            // Frames beyond the end of the list of alphas stay dark.
            alphas.push_back(i < rim->alphas.size() ? rim->alphas[i] : 0.0);
        }
        push(rim_, "contents", std::move(masks), timing, false);
        push(rim_, "opacity", std::move(alphas), timing, true);
    } else if (!repeating) {
        // Hides the loop's rim, whose mask wouldn't fit the one-shot's frames, until the clip
        // ends.
        push(rim_, "opacity", std::vector<double>{0}, wholeLength(timing), true);
    }

    for (Entry& entry : entries) {
        // The phase starts the loop part of the way through its cycle.
        if (repeating) {
            entry.animation.repeatCount = layers::repeatForever;
            entry.animation.timeOffset = phase;
        }
        // Keeps the last frame up after the clip ends, until the animation is removed, for example
        // by stop.
        if (hold) {
            entry.animation.fillMode = layers::FillMode::forwards;
            entry.animation.removedOnCompletion = false;
        }
        entry.layer->addAnimation(std::move(entry.animation), entry.key);
    }
}

// Plays over the loop, which reappears at the end unless hold is set. The track is returned so the
// caller can read its timing.
const SpriteNode::Track& SpriteNode::once(const std::string& name, double begin, bool hold,
                                          std::optional<BakeMode> mode, const std::string& key) {
    const Track& played = track(name, mode);
    add(played, key, begin, false, hold, 0, std::nullopt);
    return played;
}

// Swaps images only; position, rim and shadow carry on with whatever is playing. Needs one entry
// in steps per frame.
void SpriteNode::flash(const std::vector<BakedFrameRef>& frames, const std::vector<std::int64_t>& steps, double begin,
                       const std::string& key) {
    const FrameTiming timing(steps);
    std::vector<raster::ImageRef> images;
    std::vector<raster::ImageRef> glows;
    std::vector<raster::ImageRef> lit;
    for (const BakedFrameRef& frame : frames) {
        images.push_back(frame->image);
        glows.push_back(orClear(frame->glow));
        if (emissive_) {
            lit.push_back(emissiveOf(*frame));
        }
    }
    body_->addAnimation(keyframes("contents", images, timing, begin), key);
    glow_->addAnimation(keyframes("contents", glows, timing, begin), key);
    if (emissive_) {
        emissive_->addAnimation(keyframes("contents", lit, timing, begin), key);
    }
}

// Plays a movement in which each step names its own animation frame, place and height. Everything
// is replaced for the whole length, shadow included, and the loop shows again afterwards.
void SpriteNode::path(const std::vector<DivePath::Step>& steps, double from, double begin, const std::string& key) {
    if (steps.empty()) {
        return;
    }
    const FrameTiming timing(static_cast<int>(steps.size()), 1);
    std::vector<raster::ImageRef> images;
    std::vector<raster::ImageRef> glows;
    std::vector<raster::ImageRef> lit;
    std::vector<Point> positions;
    std::vector<raster::ImageRef> shadows;
    std::vector<Point> shadowPlaces;
    const double s = scale_;
    for (const DivePath::Step& step : steps) {
        const Track& t = track(step.animation, std::nullopt);
        // A stand-in animation may lack the frame a path names: its last frame shows instead.
        const std::size_t f = static_cast<std::size_t>(
            std::clamp<std::int64_t>(step.frame, 0, static_cast<std::int64_t>(t.frames.size()) - 1));
        const ArtFrame& a = t.animation.frames[f];
        const BakedFrame& b = *t.frames[f];
        images.push_back(b.image);
        glows.push_back(orClear(b.glow));
        if (emissive_) {
            lit.push_back(emissiveOf(b));
        }
        // Positions are relative to where the node stands: step x 40, dx 1, from 30 and scale 3
        // give 33.
        const double x = s * (step.x + static_cast<double>(a.dx) - from);
        positions.push_back({x, s * (step.lift - static_cast<double>(a.dy))});
        if (shadow_) {
            // The fractional part of the step's lift is dropped, so the shadow changes only at
            // whole cells.
            const std::int64_t lift = roundAway(box(b, t.animation).minY) + 1 - a.dy +
                                      static_cast<std::int64_t>(std::trunc(step.lift)) + shadowElevation_;
            const int width = ContactShadow::width(
                shadowBase_, static_cast<int>(std::clamp<std::int64_t>(lift, -1'000'000, 1'000'000)));
            shadows.push_back(ContactShadow::image(shadowBase_ + 4, width, shadowStrength(lift)));
            // The shadow follows sideways but stays on the ground however high the sprite goes.
            shadowPlaces.push_back({x + shadowOrigin_.x, shadowOrigin_.y});
        }
    }
    body_->addAnimation(keyframes("contents", images, timing, begin), key);
    glow_->addAnimation(keyframes("contents", glows, timing, begin), key);
    if (emissive_) {
        emissive_->addAnimation(keyframes("contents", lit, timing, begin), key);
    }
    offset_->addAnimation(keyframes("position", positions, timing, begin), key);
    rim_->addAnimation(keyframes("opacity", std::vector<double>{0}, wholeLength(timing), begin), key);
    if (shadow_) {
        shadow_->addAnimation(keyframes("contents", shadows, timing, begin), key);
        shadow_->addAnimation(keyframes("position", shadowPlaces, timing, begin), key + ".position");
    }
}

// Runs a loop's frames at about double speed for exactly the given number of steps, without moving
// the sprite.
void SpriteNode::shuffle(double begin, std::int64_t steps, const std::optional<std::string>& loop) {
    const Track& t = track(loop.value_or(loopName_), std::nullopt);
    const Cycle order = cycle(static_cast<std::int64_t>(t.frames.size()), halved(t.timing.durations), steps);
    if (order.frames.empty()) {
        return;
    }
    std::vector<BakedFrameRef> frames;
    for (const std::int64_t i : order.frames) {
        frames.push_back(t.frames[static_cast<std::size_t>(i)]);
    }
    flash(frames, order.durations, begin, "shuffle");
}

// Halves durations while keeping the total near half by alternating how odd ones round: 3, 3, 4, 1
// become 2, 1, 2, 1. No entry falls below 1, and the largest 64-bit value isn't incremented, as
// that would overflow.
std::vector<std::int64_t> SpriteNode::halved(const std::vector<std::int64_t>& durations) {
    std::vector<std::int64_t> out;
    out.reserve(durations.size());
    bool roundUp = true;
    for (const std::int64_t d : durations) {
        std::int64_t e = d;
        if (d % 2 != 0) {
            // Odd entries take turns rounding up and down.
            if (roundUp && d < INT64_MAX) {
                e = d + 1;
            }
            roundUp = !roundUp;
        }
        out.push_back(std::max<std::int64_t>(1, e / 2));
    }
    return out;
}

// Repeats the frames until the steps are used up, cutting the last one short: 3 frames lasting 2,
// 1, 2 over 6 steps give frames 0, 1, 2, 0 lasting 2, 1, 2, 1. Zero or negative input gives an
// empty cycle.
SpriteNode::Cycle SpriteNode::cycle(std::int64_t frames, const std::vector<std::int64_t>& durations,
                                    std::int64_t steps) {
    Cycle out;
    if (frames <= 0 || durations.empty() || steps <= 0) {
        return out;
    }
    const auto count = static_cast<std::int64_t>(durations.size());
    std::int64_t remaining = steps;
    // Each pass uses at least one step, so the loop ends even if a duration is zero or negative.
    for (std::int64_t k = 0; remaining > 0; ++k) {
        const std::int64_t d =
            std::min(std::max<std::int64_t>(durations[static_cast<std::size_t>(k % count)], 1), remaining);
        out.frames.push_back(k % frames);
        out.durations.push_back(d);
        remaining -= d;
    }
    return out;
}

}  // namespace kestrovan
