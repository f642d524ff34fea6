/*
 * Puts a rendered sky and the land's moving strips onto layers. SkyRender::make mixes the bakes
 * into images, and SkyLayers::apply hands these to its own sky layer and to the caller's far and
 * ground layers, then draws the sun and moon under a skyline mask. MotionLayers works apart from
 * that: set builds the strips, start animates them, and recolor and setAlphas adjust strips that
 * already exist. Both classes wrap their layer updates in Changes, so each update is committed as
 * a whole.
 */
#include "scene/SkyLayers.h"
#include "scene/EffectGroups.h"

#include "layers/Timeline.h"
#include "scene/SpriteNode.h"
#include "scene/StaticLayers.h"
#include "sky/SkyArc.h"
#include "sky/StaticArt.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <utility>

namespace kestrovan {

using layers::LayerRef;
using stage::pixelLayer;

namespace {

// Changes committed together.
struct Changes {
    // The transaction stays open for as long as the object lives, so it has to be a named local: a
    // temporary would commit before the first change.
    Changes() { layers::Transaction::begin(); }
    ~Changes() { layers::Transaction::commit(); }
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;
};

// A sliding track has a single image, while a flip-book track gives its first frame, or null when
// it has none.
raster::ImageRef firstImage(const MotionTrack& track) {
    if (const auto* position = std::get_if<MotionTrack::Position>(&track.kind)) {
        return position->image;
    }
    const auto& frames = std::get<MotionTrack::Contents>(track.kind).frames;
    return frames.empty() ? nullptr : frames.front();
}

// For a sliding track the offsets decide, since an image without offsets has nothing to animate.
bool hasFrames(const MotionTrack& track) {
    if (const auto* position = std::get_if<MotionTrack::Position>(&track.kind)) {
        return !position->offsets.empty();
    }
    return !std::get<MotionTrack::Contents>(track.kind).frames.empty();
}

}  // namespace

SkyRender SkyRender::make(const SkyMoment& moment, std::shared_ptr<const SkyBakes> bakes, std::int64_t revision,
                          bool objects, bool fade) {
    SkyRender render;
    // Without bakes the images stay empty. They must be mixed before the pointer is moved into the
    // render below.
    if (bakes) {
        render.images = SkyMixer::images(*bakes, moment.weights);
    }
    render.moment = moment;
    render.bakes = std::move(bakes);
    render.revision = revision;
    render.objects = objects;
    render.fade = fade;
    return render;
}

// Rows are stored top first with four bytes per pixel, and a negative top counts as 0. For a mask
// 220 wide and 36 high with top 10, the stride is 880, the crop begins at byte 8800 and its 26
// rows need 31680 bytes in all.
raster::ImageRef croppedMask(const SkyArt::Mask& mask, int top) {
    const int from = std::max(top, 0);
    const int rows = mask.height - from;
    const auto stride = static_cast<std::size_t>(std::max(mask.width, 0)) * 4;
    const std::size_t begin = static_cast<std::size_t>(from) * stride;
    // The row test comes first, so a negative count is never converted to an unsigned size.
    if (rows <= 0 || mask.width <= 0 || mask.bytes.size() < begin + static_cast<std::size_t>(rows) * stride) {
        return nullptr;
    }
    return StaticArt::premultipliedImage(std::span(mask.bytes).subspan(begin, static_cast<std::size_t>(rows) * stride),
                                         mask.width, rows);
}

SkyLayers::SkyLayers(const StaticLayers& statics, const HiBitLayout& layout, layers::Rect sceneBounds, int band)
    : sky(pixelLayer()),
      skyTop(layers::Layer::make()),
      objects(pixelLayer()),
      objectsMask(pixelLayer()),
      band(SkyArc::clampBand(band)),
      visibleWidth(layout.visibleWidth()) {
    const HiBitLayout& stage = statics.layout;
    const double s = stage.scale();
    const double g = stage.ground();
    const double x = stage.bounds().minX();
    sky->setFrame({x, g - 3 * s, 220 * s, 39 * s});
    // Layer y grows upward, so the colour starts at the sky's upper edge. With scale 2 and ground
    // 100 the sky spans 94 to 172, and a scene ending below 172 gives skyTop a height of 0.
    const double skyTopY = g - 3 * s + 39 * s;
    skyTop->setFrame(
        {sceneBounds.x, skyTopY, visibleWidth * layout.scale(), std::max(sceneBounds.maxY() - skyTopY, 0.0)});
    // The member is meant here, not the parameter of the same name: only the member has been
    // clamped.
    objects->setFrame({x, g - 3 * s, 220 * s, (this->band + 3) * s});
    objectsMask->setFrame({0, 0, 220 * s, (this->band + 3) * s});
    objects->setMask(objectsMask);
    objects->setHidden(true);
}

layers::Color SkyLayers::topColor(const raster::Image& image) {
    const raster::Pixel p = image.pixel(0, 0);
    const Color c = StaticArt::color(RGBA(p.r, p.g, p.b, 255), 1);
    return {c.r, c.g, c.b, 1};
}

void SkyLayers::apply(const std::optional<SkyRender>& render, const LayerRef& far, const LayerRef& ground) {
    // Revisions are compared for equality only, so a lower one is applied too. The initial -1 lets
    // revision 0 through.
    if (!render || render->revision == revision) {
        return;
    }
    const Changes changes;
    revision = render->revision;
    sky->setContents(render->images.sky);
    far->setContents(render->images.far);
    ground->setContents(render->images.ground);
    // Without a sky image the area above keeps its last colour.
    if (render->images.sky) {
        skyTop->setBackgroundColor(topColor(*render->images.sky));
    }

    raster::ImageRef image;
    const SkyBakes* bakes = render->bakes.get();
    if (render->objects && bakes != nullptr && bakes->hasSky()) {
        image = SkyArc::image(render->moment, visibleWidth, bakes->mask(), band, bakes->arc()).image;
    }
    objects->setContents(image);
    objectsMask->setContents(bakes != nullptr ? croppedMask(bakes->mask(), SkyArc::top(band)) : nullptr);
    // The mask lives in the coordinates of the layer it cuts, so it starts at 0 and follows that
    // layer's size.
    objectsMask->setFrame({0, 0, objects->bounds().width, objects->bounds().height});
    // This records the image alone, so it can be true while the boss look keeps the layer hidden.
    hasObjects = image != nullptr;
    objects->setHidden(!image || bossShown);
}

MotionLayers::MotionLayers(layers::Rect frame, double scale) : container_(layers::Layer::make()), scale_(scale) {
    container_->setFrame(frame);
    container_->setMasksToBounds(true);
    container_->setName("motion");
}

// Running animations go away with the old layers, so start must be called again afterwards.
void MotionLayers::set(const std::vector<MotionTrack>& tracks, double visibleWidth) {
    const Changes changes;
    for (const Strip& strip : strips_) {
        strip.layer->removeFromSuperlayer();
    }
    strips_.clear();
    for (MotionTrack& track : MotionTrack::visible(tracks, visibleWidth)) {
        LayerRef layer = pixelLayer();
        layer->setName(track.id);
        const PixelRect& r = track.rect;
        // Track rows count down from the top of a 39-row backdrop, while layers count up from the
        // bottom. With scale 2, y 30 and height 5, the strip's lower edge is at 2 * (39 - 35) = 8.
        layer->setFrame({scale_ * r.x, scale_ * (39 - (r.y + r.height)), scale_ * r.width, scale_ * r.height});
        layer->setContents(firstImage(track));
        container_->addSublayer(layer);
        // The track is moved last because r still refers into it above.
        strips_.push_back({std::move(track), std::move(layer)});
    }
}

layers::KeyframeAnimation MotionLayers::animation(const MotionTrack& track, const layers::Layer& layer,
                                                  double begin) const {
    layers::KeyframeAnimation out;
    if (const auto* position = std::get_if<MotionTrack::Position>(&track.kind)) {
        std::vector<double> xs;
        for (const int offset : position->offsets) {
            // Keyframes hold absolute positions, so the layer's own x is added: scale 2, offset 3
            // and position 10 give 16.
            xs.push_back(scale_ * offset + layer.position().x);
        }
        out = SpriteNode::keyframes("position.x", std::move(xs), track.timing, begin);
    } else {
        out =
            SpriteNode::keyframes("contents", std::get<MotionTrack::Contents>(track.kind).frames, track.timing, begin);
    }
    out.repeatCount = layers::repeatForever;
    return out;
}

void MotionLayers::start(double origin) {
    for (const Strip& strip : strips_) {
        // A strip without frames has nothing to play.
        if (strip.layer->animation("motion") != nullptr || !hasFrames(strip.track)) {
            continue;
        }
        // The phase counts twelfths of a second, so phase 6 starts half a second after the origin.
        strip.layer->addAnimation(
            animation(strip.track, *strip.layer, origin + static_cast<double>(strip.track.phase) / 12), "motion");
    }
}

void MotionLayers::recolor(const std::vector<MotionTrack>& tracks) {
    std::map<std::string, const MotionTrack*> byId;
    for (const MotionTrack& track : tracks) {
        // With duplicate ids the first track wins.
        byId.emplace(track.id, &track);
    }
    const Changes changes;
    for (Strip& strip : strips_) {
        const auto found = byId.find(strip.track.id);
        if (found == byId.end()) {
            continue;
        }
        const MotionTrack& track = *found->second;
        // Only the contents change; the layer keeps the frame that set gave it.
        strip.layer->setContents(firstImage(track));
        if (const auto* running = strip.layer->animation("motion")) {
            // Read before the new animation goes in under the same key, so the strip continues in
            // step.
            const double begin = layers::timingOf(*running).beginTime;
            if (hasFrames(track)) {
                strip.layer->addAnimation(animation(track, *strip.layer, begin), "motion");
            } else {
                strip.layer->removeAnimation("motion");
            }
        }
        // Stored even when the strip is not running, so a later start plays the new frames.
        strip.track = track;
    }
}

void MotionLayers::setAlphas(const LandPalette& palette) {
    const Changes changes;
    for (const Strip& strip : strips_) {
        if (!strip.track.alphaSlot) {
            continue;
        }
        const auto slot = palette.extra.find(*strip.track.alphaSlot);
        // A slot that is absent from the palette, or has no alpha, counts as fully opaque.
        const double a = slot != palette.extra.end() && slot->second.alpha ? *slot->second.alpha : 1.0;
        strip.layer->setOpacity(a);
        strip.layer->setHidden(a <= 0);
    }
}

}  // namespace kestrovan
