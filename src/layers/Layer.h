#pragma once

// A layer of the picture tree: a rectangle with an optional background colour
// and image, drawn under its sublayers. Layers have identity (they are shared
// and compared by pointer) and are used on the main thread only.
//
// Geometry is y-up. A layer's `frame` in its superlayer is its `bounds` size
// placed so that `anchorPoint` (in units of the size, (0.5, 0.5) the centre)
// lies at `position`. The image (`contents`) is stretched over the bounds with
// its top row at the top edge.
//
// What a layer shows at media time t is its model values with its animations
// applied (see `presented`); the model values themselves never change by
// animation.

#include "layers/Animation.h"
#include "layers/Geometry.h"
#include "raster/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::layers {

class Layer;
using LayerRef = std::shared_ptr<Layer>;

enum class Filter { linear, nearest };
enum class Compositing { sourceOver, addition };

// A named colour matrix over unpremultiplied colour in linear light: the new
// red is rVector · (r, g, b, a), and so on; alpha stays. Set its vectors with
// `setFilterVector("filters.<name>.inputRVector", ...)`.
struct ColorMatrix {
    std::string name;
    Vector4 rVector{1, 0, 0, 0};
    Vector4 gVector{0, 1, 0, 0};
    Vector4 bVector{0, 0, 1, 0};
    friend bool operator==(const ColorMatrix&, const ColorMatrix&) = default;
};

// What a layer shows at one moment: its model values under its animations.
struct Presentation {
    Point position;
    double opacity = 1;
    double zPosition = 0;
    raster::ImageRef contents;
};

// Counts every change to any layer's model or animations, so that a renderer
// can tell that nothing changed since it last drew.
std::uint64_t modelRevision();

class Layer : public std::enable_shared_from_this<Layer> {
protected:
    struct Token {};

public:
    explicit Layer(Token) {}
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static LayerRef make();

    // Tree. A layer has at most one superlayer; adding it elsewhere moves it.
    // Changes that would make a layer its own ancestor (also through masks)
    // are refused and return false.
    LayerRef superlayer() const { return superlayer_.lock(); }
    const std::vector<LayerRef>& sublayers() const { return sublayers_; }
    bool addSublayer(LayerRef layer);
    bool insertSublayer(LayerRef layer, std::size_t index);
    // Refused when `sibling` is not a sublayer of this layer.
    bool insertSublayerAbove(LayerRef layer, const LayerRef& sibling);
    void removeFromSuperlayer();

    // Geometry.
    Rect bounds() const { return bounds_; }
    void setBounds(Rect bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchorPoint);
    Rect frame() const;
    // Sets the bounds size and the position that put the frame there.
    void setFrame(Rect frame);
    // Orders siblings back to front; equal values keep the order of the sublayers.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    // Look.
    const raster::ImageRef& contents() const { return contents_; }
    void setContents(raster::ImageRef image);
    Filter magnificationFilter() const { return magnificationFilter_; }
    void setMagnificationFilter(Filter filter);
    Filter minificationFilter() const { return minificationFilter_; }
    void setMinificationFilter(Filter filter);
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // A hidden layer draws nothing of itself or its sublayers.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    // The mask's alpha (placed in this layer's coordinates) multiplies this
    // layer and its sublayers; outside the mask nothing shows. A mask has no
    // superlayer: setting one takes it out of its superlayer.
    const LayerRef& mask() const { return mask_; }
    bool setMask(LayerRef mask);
    Compositing compositing() const { return compositing_; }
    void setCompositing(Compositing compositing);
    // Colour matrices applied, in order, to this layer's own image.
    const std::vector<ColorMatrix>& filters() const { return filters_; }
    void setFilters(std::vector<ColorMatrix> filters);
    // "filters.<name>.inputRVector" (or G, B): false when no such filter or vector.
    bool setFilterVector(std::string_view keyPath, Vector4 value);
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Animations. Adding under a key that is in use replaces that animation;
    // an empty key never replaces. Throws std::invalid_argument for an
    // animation that cannot play (see detail::validate).
    void addAnimation(Animation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // The layer's copy (with its begin time filled in), or none.
    const Animation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // Whether any animation is attached, keyed or not.
    bool hasAnimations() const { return !attached_.empty(); }

    // The layer's look at media time t. Per key path, in the order the
    // animations were added: start from the model value; a non-additive
    // animation replaces it, an additive one adds to it.
    Presentation presented(double t) const;

    // The earliest time after t at which one of this layer's own animations
    // can change what it shows; infinity when none will. Steps that leave
    // the look as it was (a value overridden by a later animation on the
    // same key path, a keyframe equal to the one before) do not count.
    double nextChange(double t) const;
    // The earliest time after t at which this layer's presented opacity, as
    // drawn (clamped to 0...1), can differ from what it is at t; infinity
    // when it will not change until the model does.
    double nextOpacityChange(double t) const;

    // For the timeline and the compositor: the attached animations in the
    // order they were added.
    struct Attached {
        std::string key;
        Animation animation;
        std::uint64_t serial = 0;
        // For a fade: the layer's subtree as it was when the fade was added.
        LayerRef before;
        double capturedAt = 0;
    };
    const std::vector<Attached>& attached() const { return attached_; }
    bool carries(std::uint64_t serial) const;
    // Drops the animations that ended by `now` and go on completion.
    void detachFinished(double now);

    // For a renderer that keeps part of a picture: the model revision of the
    // last edit of this layer's own look (a property, an animation, its mask)
    // or of its place in the tree, and of the last change to its list of
    // sublayers; 0 for never.
    std::uint64_t lookEdited() const { return lookEdited_; }
    std::uint64_t sublayersEdited() const { return sublayersEdited_; }

protected:
    virtual LayerRef makeEmpty() const;
    virtual void copyLookInto(Layer& copy) const;
    // Sets a field of the look; an edit only when the value differs.
    template <typename T>
    void assign(T& field, T value);

private:
    // The earliest time after t at which the presented look (or only its
    // opacity) can differ from the look at t.
    double nextLookChange(double t, bool opacityOnly) const;
    bool isAncestorOrSelf(const Layer* layer) const;
    bool adopt(const LayerRef& layer);
    // Counts an edit of the look; `sublayer` was just placed in the list.
    void editLook();
    void placed(Layer& sublayer);
    // A copy of this subtree with its animations, except fades.
    LayerRef snapshot() const;

    std::weak_ptr<Layer> superlayer_;
    std::weak_ptr<Layer> maskOwner_;
    std::vector<LayerRef> sublayers_;
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    raster::ImageRef contents_;
    Filter magnificationFilter_ = Filter::linear;
    Filter minificationFilter_ = Filter::linear;
    std::optional<Color> backgroundColor_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    LayerRef mask_;
    Compositing compositing_ = Compositing::sourceOver;
    std::vector<ColorMatrix> filters_;
    std::string name_;
    std::vector<Attached> attached_;
    std::uint64_t lookEdited_ = 0;
    std::uint64_t sublayersEdited_ = 0;
};

// A layer that draws a linear gradient over its bounds instead of an image.
// Points are in the unit square of the bounds, y-up: (0, 0) bottom left.
// Without locations the colours are spread evenly.
class GradientLayer : public Layer {
public:
    explicit GradientLayer(Token token) : Layer(token) {}
    static std::shared_ptr<GradientLayer> make();

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point point);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point point);

protected:
    LayerRef makeEmpty() const override;
    void copyLookInto(Layer& copy) const override;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

}  // namespace kestrovan::layers
