/*
 * Keeps a tree of layers with their looks, masks and animations, and works out what a layer shows
 * at a given media time. Setters store a value only when it differs and then take a number from
 * one revision counter shared by all layers, which modelRevision reads. Parents own their
 * sublayers and masks, while the links back up are weak, and adding a layer somewhere first takes
 * it out of its old place. presented lays the attached animations over the stored values, and
 * nextLookChange probes it at later times to find when the result differs.
 */
#include "layers/Layer.h"

#include "layers/Timeline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace kestrovan::layers {

namespace {

// Relaxed ordering gives each edit its own rising number but does not make the edited fields
// visible to other threads.
std::atomic<std::uint64_t> revision{0};
std::atomic<std::uint64_t> serials{0};

// Counts one edit and returns the revision it makes.
std::uint64_t changed() {
    return revision.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The index must be in range for the values and the variant of the kind the path needs;
// keyframeIndex and detail::validate see to that. Images replace the picture even when the
// animation is additive.
void apply(Presentation& look, KeyPath path, const KeyframeAnimation& animation, std::size_t index) {
    const bool add = animation.additive;
    switch (path) {
        case KeyPath::contents:
            look.contents = std::get<std::vector<raster::ImageRef>>(animation.values)[index];
            return;
        case KeyPath::position: {
            const Point p = std::get<std::vector<Point>>(animation.values)[index];
            look.position = add ? Point{look.position.x + p.x, look.position.y + p.y} : p;
            return;
        }
        default:
            break;
    }
    const double v = std::get<std::vector<double>>(animation.values)[index];
    double& field = path == KeyPath::opacity     ? look.opacity
                    : path == KeyPath::positionX ? look.position.x
                    : path == KeyPath::positionY ? look.position.y
                                                 : look.zPosition;
    // An additive value builds on what earlier animations left: 0.25 on an opacity of 0.5 gives
    // 0.75.
    field = add ? field + v : v;
}

void applyKeyframes(Presentation& look, const KeyframeAnimation& animation, double t, bool topLevel,
                    bool parentHeldEnd) {
    const auto at = detail::cycleTime(animation, t, topLevel, parentHeldEnd);
    if (!at) {
        return;
    }
    const auto index = detail::keyframeIndex(animation, at->time);
    const auto path = parseKeyPath(animation.keyPath);
    if (index && path) {
        apply(look, *path, animation, *index);
    }
}

// A group counts when at least one child has the path; a fade drives none.
bool drives(const Animation& animation, KeyPath path) {
    if (const auto* keyframes = std::get_if<KeyframeAnimation>(&animation)) {
        return parseKeyPath(keyframes->keyPath) == path;
    }
    if (const auto* group = std::get_if<AnimationGroup>(&animation)) {
        return std::any_of(group->animations.begin(), group->animations.end(),
                           [&](const KeyframeAnimation& child) { return parseKeyPath(child.keyPath) == path; });
    }
    return false;
}

// Opacity as the compositor uses it: within 0...1, not a number counting as 0.
double drawnOpacity(const Presentation& look) {
    return std::isnan(look.opacity) ? 0 : std::clamp(look.opacity, 0.0, 1.0);
}

// Opacities are compared as drawn, so 1 and 1.2 are the same look.
bool sameLook(const Presentation& a, const Presentation& b) {
    return a.position == b.position && drawnOpacity(a) == drawnOpacity(b) && a.zPosition == b.zPosition &&
           a.contents == b.contents;
}

}  // namespace

std::uint64_t modelRevision() {
    return revision.load(std::memory_order_relaxed);
}

LayerRef Layer::make() {
    // Layers have to live in shared pointers, since adopt, setMask and addAnimation call
    // weak_from_this or shared_from_this.
    return std::make_shared<Layer>(Token{});
}

template <typename T>
void Layer::assign(T& field, T value) {
    // Setting an equal value is no edit. NaN never equals itself, so setting it counts each time.
    if (!(field == value)) {
        field = std::move(value);
        editLook();
    }
}

void Layer::editLook() {
    lookEdited_ = changed();
}

// Parent and sublayer get the same number, as both belong to one edit.
void Layer::placed(Layer& sublayer) {
    sublayersEdited_ = sublayer.lookEdited_ = changed();
}

bool Layer::isAncestorOrSelf(const Layer* layer) const {
    // Walks up from `layer` through superlayers and mask owners.
    std::shared_ptr<const Layer> keep;
    while (layer != nullptr) {
        if (layer == this) {
            return true;
        }
        auto up = layer->superlayer_.lock();
        if (!up) {
            up = layer->maskOwner_.lock();
        }
        // Holds the layer just reached, because up ends with this pass and the raw pointer alone
        // would not keep it alive.
        keep = up;
        layer = up.get();
    }
    return false;
}

// Takes the layer out of its old place and links it to this one, but does not list it: the caller
// must insert it into sublayers_ and then call placed. A null layer, this layer itself or one
// above it is refused before anything changes, which keeps the tree free of cycles.
bool Layer::adopt(const LayerRef& layer) {
    if (!layer || layer->isAncestorOrSelf(this)) {
        return false;
    }
    if (const auto owner = layer->maskOwner_.lock()) {
        owner->mask_.reset();
        owner->editLook();
        layer->maskOwner_.reset();
    }
    layer->removeFromSuperlayer();
    // Set after the removal, which clears this link.
    layer->superlayer_ = weak_from_this();
    return true;
}

bool Layer::addSublayer(LayerRef layer) {
    // Adding a layer that is already a sublayer here moves it to the end, as adopt removes it
    // first.
    if (!adopt(layer)) {
        return false;
    }
    sublayers_.push_back(layer);
    placed(*layer);
    return true;
}

bool Layer::insertSublayer(LayerRef layer, std::size_t index) {
    if (!adopt(layer)) {
        return false;
    }
    // Clamped after adopt, which may have shortened this very list: moving one of three sublayers
    // to index 3 puts it at 2.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    placed(*layer);
    return true;
}

bool Layer::insertSublayerAbove(LayerRef layer, const LayerRef& sibling) {
    // The reference may point into sublayers_, where adopt can shift or remove entries, so a copy
    // is kept for the search.
    const LayerRef keepSibling = sibling;
    if (!sibling || sibling == layer || sibling->superlayer_.lock().get() != this) {
        return false;
    }
    if (!adopt(layer)) {
        return false;
    }
    // Looked up after adopt, since taking the layer out of this list can move the sibling.
    const auto at = std::find(sublayers_.begin(), sublayers_.end(), keepSibling);
    sublayers_.insert(at + 1, layer);
    placed(*layer);
    return true;
}

// The caller needs a reference of its own: erasing drops the parent's, and lookEdited_ is written
// after that. Without a living parent no edit is counted.
void Layer::removeFromSuperlayer() {
    const auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) {
        return;
    }
    std::erase_if(parent->sublayers_, [this](const LayerRef& layer) { return layer.get() == this; });
    parent->sublayersEdited_ = lookEdited_ = changed();
}

void Layer::setBounds(Rect bounds) {
    assign(bounds_, bounds);
}
void Layer::setPosition(Point position) {
    assign(position_, position);
}
void Layer::setAnchorPoint(Point anchorPoint) {
    assign(anchorPoint_, anchorPoint);
}
void Layer::setZPosition(double z) {
    assign(zPosition_, z);
}

// Position is where the anchor point sits: position (50, 40), anchor (0.5, 0.5) and bounds of 20
// by 10 give an origin of (40, 35).
Rect Layer::frame() const {
    return {position_.x - anchorPoint_.x * bounds_.width, position_.y - anchorPoint_.y * bounds_.height, bounds_.width,
            bounds_.height};
}

void Layer::setFrame(Rect frame) {
    // The inverse of frame. The origin of the bounds is kept, and size and position count as
    // separate edits.
    assign(bounds_, Rect{bounds_.x, bounds_.y, frame.width, frame.height});
    assign(position_, Point{frame.x + anchorPoint_.x * frame.width, frame.y + anchorPoint_.y * frame.height});
}

void Layer::setContents(raster::ImageRef image) {
    assign(contents_, std::move(image));
}
void Layer::setMagnificationFilter(Filter filter) {
    assign(magnificationFilter_, filter);
}
void Layer::setMinificationFilter(Filter filter) {
    assign(minificationFilter_, filter);
}
void Layer::setBackgroundColor(std::optional<Color> color) {
    assign(backgroundColor_, color);
}
void Layer::setOpacity(double opacity) {
    assign(opacity_, opacity);
}
void Layer::setHidden(bool hidden) {
    assign(hidden_, hidden);
}
void Layer::setMasksToBounds(bool masks) {
    assign(masksToBounds_, masks);
}
void Layer::setCompositing(Compositing compositing) {
    assign(compositing_, compositing);
}
void Layer::setFilters(std::vector<ColorMatrix> filters) {
    assign(filters_, std::move(filters));
}

// Null clears the mask. Returns false, with nothing changed, when the mask is this layer or one
// above it.
bool Layer::setMask(LayerRef mask) {
    if (mask == mask_) {
        return true;
    }
    if (mask) {
        if (mask->isAncestorOrSelf(this)) {
            return false;
        }
        mask->removeFromSuperlayer();
        if (const auto owner = mask->maskOwner_.lock()) {
            owner->mask_.reset();
            owner->editLook();
        }
        mask->maskOwner_ = weak_from_this();
        mask->editLook();
    }
    // The old mask loses its link back, so walks up from it no longer reach this layer.
    if (mask_) {
        mask_->maskOwner_.reset();
    }
    mask_ = mask;
    editLook();
    return true;
}

// Expects "filters.", a filter name, a dot and an input: "filters.tint.inputRVector" sets rVector
// of the filter named "tint". The first filter of that name decides, so an unknown input fails
// there without trying later ones.
bool Layer::setFilterVector(std::string_view keyPath, Vector4 value) {
    constexpr std::string_view prefix = "filters.";
    if (!keyPath.starts_with(prefix)) {
        return false;
    }
    keyPath.remove_prefix(prefix.size());
    const auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view name = keyPath.substr(0, dot);
    const std::string_view input = keyPath.substr(dot + 1);
    for (ColorMatrix& filter : filters_) {
        if (filter.name != name) {
            continue;
        }
        Vector4* field = input == "inputRVector"   ? &filter.rVector
                         : input == "inputGVector" ? &filter.gVector
                         : input == "inputBVector" ? &filter.bVector
                                                   : nullptr;
        if (field == nullptr) {
            return false;
        }
        assign(*field, value);
        return true;
    }
    return false;
}

void Layer::addAnimation(Animation animation, const std::string& key) {
    // Throws for an unplayable animation before the layer has been touched.
    detail::validate(animation);
    Timeline& timeline = Timeline::current();
    const double now = timeline.now();
    std::visit(
        [&](auto& a) {
            // Applies to the outer animation; children of a group keep their 0, which means the
            // group's start.
            if (a.beginTime == 0) {
                a.beginTime = now;
            }
        },
        animation);
    // A key holds one animation at a time, while animations with an empty key pile up side by
    // side.
    if (!key.empty()) {
        std::erase_if(attached_, [&](const Attached& entry) { return entry.key == key; });
    }
    Attached entry{key, std::move(animation), ++serials, nullptr, now};
    if (std::holds_alternative<FadeTransition>(entry.animation)) {
        // Taken once the old entry with this key is gone, so that entry is not part of the frozen
        // look.
        entry.before = snapshot();
    }
    // End and serial are read now because the entry is moved away below.
    const double end = activeEnd(timingOf(entry.animation));
    const std::uint64_t serial = entry.serial;
    attached_.push_back(std::move(entry));
    editLook();
    // Comes last, so that carries already finds the serial when the timeline hears of it.
    timeline.added(shared_from_this(), serial, end);
}

void Layer::removeAnimation(const std::string& key) {
    // An empty key removes all animations that were added without one.
    const auto removed = std::erase_if(attached_, [&](const Attached& entry) { return entry.key == key; });
    if (removed > 0) {
        editLook();
    }
}

void Layer::removeAllAnimations() {
    if (!attached_.empty()) {
        attached_.clear();
        editLook();
    }
}

// The pointer leads into attached_ and must not be kept across adding or removing animations. An
// empty key finds nothing.
const Animation* Layer::animation(const std::string& key) const {
    for (const Attached& entry : attached_) {
        if (!key.empty() && entry.key == key) {
            return &entry.animation;
        }
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const Attached& entry : attached_) {
        if (!entry.key.empty()) {
            keys.push_back(entry.key);
        }
    }
    return keys;
}

bool Layer::carries(std::uint64_t serial) const {
    return std::any_of(attached_.begin(), attached_.end(),
                       [&](const Attached& entry) { return entry.serial == serial; });
}

// Counts no edit, because cycleTime already yields nothing for an ended animation that is removed
// on completion.
void Layer::detachFinished(double now) {
    std::erase_if(attached_, [&](const Attached& entry) {
        const Timing& timing = timingOf(entry.animation);
        return timing.removedOnCompletion && activeEnd(timing) <= now + detail::timeEpsilon;
    });
}

Presentation Layer::presented(double t) const {
    // Starts from the stored values and applies entries in the order they were added, so a later
    // one replaces or adds to an earlier one. Fades are left out.
    Presentation look{position_, opacity_, zPosition_, contents_};
    for (const Attached& entry : attached_) {
        if (const auto* keyframes = std::get_if<KeyframeAnimation>(&entry.animation)) {
            applyKeyframes(look, *keyframes, t, true, false);
        } else if (const auto* group = std::get_if<AnimationGroup>(&entry.animation)) {
            const auto at = detail::cycleTime(*group, t, true, false);
            if (!at) {
                continue;
            }
            // Children run on the group's cycle time. Passing heldEnd lets those that end with the
            // group keep their last value.
            for (const KeyframeAnimation& child : group->animations) {
                applyKeyframes(look, child, at->time, false, at->heldEnd);
            }
        }
    }
    return look;
}

double Layer::nextChange(double t) const {
    return nextLookChange(t, false);
}

double Layer::nextOpacityChange(double t) const {
    return nextLookChange(t, true);
}

double Layer::nextLookChange(double t, bool opacityOnly) const {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Steps that change nothing are skipped one after the other; past this
    // many the next step counts, so that a long run of hidden steps stays cheap.
    constexpr int lookAhead = 64;
    // Each later step is compared with the look at t, not with the step before it.
    const Presentation start = presented(t);
    double from = t;
    for (int step = 0; step < lookAhead; ++step) {
        double next = infinity;
        double fadeNext = infinity;
        for (const Attached& entry : attached_) {
            if (std::holds_alternative<FadeTransition>(entry.animation)) {
                // A fade's progress is not part of the look: every step counts.
                if (!opacityOnly) {
                    fadeNext = std::min(fadeNext, detail::nextChange(entry.animation, from, true));
                }
            } else if (!opacityOnly || drives(entry.animation, KeyPath::opacity)) {
                next = std::min(next, detail::nextChange(entry.animation, from, true));
            }
        }
        // A fade that comes first ends the search at once, and with nothing finite left the result
        // is infinity.
        if (fadeNext <= next || !std::isfinite(next)) {
            return std::min(next, fadeNext);
        }
        const Presentation look = presented(next);
        const bool same = opacityOnly ? drawnOpacity(look) == drawnOpacity(start) : sameLook(look, start);
        // The second test ends a search that no longer moves forward in time.
        if (!same || next <= from) {
            return next;
        }
        from = next;
    }
    // Gives up with the last step checked, which showed no change: the caller may wake too early,
    // but does not miss a change.
    return from;
}

LayerRef Layer::makeEmpty() const {
    return make();
}

// Writes the fields directly, so copying counts no edits. Animations keep their serials, but fades
// are left out, so a frozen look does not carry frozen looks of its own.
void Layer::copyLookInto(Layer& copy) const {
    copy.bounds_ = bounds_;
    copy.position_ = position_;
    copy.anchorPoint_ = anchorPoint_;
    copy.zPosition_ = zPosition_;
    copy.contents_ = contents_;
    copy.magnificationFilter_ = magnificationFilter_;
    copy.minificationFilter_ = minificationFilter_;
    copy.backgroundColor_ = backgroundColor_;
    copy.opacity_ = opacity_;
    copy.hidden_ = hidden_;
    copy.masksToBounds_ = masksToBounds_;
    copy.compositing_ = compositing_;
    copy.filters_ = filters_;
    copy.name_ = name_;
    for (const Attached& entry : attached_) {
        if (!std::holds_alternative<FadeTransition>(entry.animation)) {
            copy.attached_.push_back({entry.key, entry.animation, entry.serial, nullptr, 0});
        }
    }
}

LayerRef Layer::snapshot() const {
    LayerRef copy = makeEmpty();
    copyLookInto(*copy);
    for (const LayerRef& sublayer : sublayers_) {
        LayerRef child = sublayer->snapshot();
        // Linked by hand, because addSublayer would count an edit for each copied layer.
        child->superlayer_ = copy;
        copy->sublayers_.push_back(std::move(child));
    }
    // The mask is copied too, so the live mask stays with its owner.
    if (mask_) {
        copy->mask_ = mask_->snapshot();
        copy->mask_->maskOwner_ = copy;
    }
    return copy;
}

std::shared_ptr<GradientLayer> GradientLayer::make() {
    return std::make_shared<GradientLayer>(Token{});
}

void GradientLayer::setColors(std::vector<Color> colors) {
    assign(colors_, std::move(colors));
}
void GradientLayer::setLocations(std::vector<double> locations) {
    assign(locations_, std::move(locations));
}
void GradientLayer::setStartPoint(Point point) {
    assign(startPoint_, point);
}
void GradientLayer::setEndPoint(Point point) {
    assign(endPoint_, point);
}

// Gives the copy the gradient type that the cast in copyLookInto depends on.
LayerRef GradientLayer::makeEmpty() const {
    return make();
}

void GradientLayer::copyLookInto(Layer& copy) const {
    Layer::copyLookInto(copy);
    auto& gradient = static_cast<GradientLayer&>(copy);
    gradient.colors_ = colors_;
    gradient.locations_ = locations_;
    gradient.startPoint_ = startPoint_;
    gradient.endPoint_ = endPoint_;
}

}  // namespace kestrovan::layers
