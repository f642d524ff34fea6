#pragma once

// Drawing a layer tree into an image, headless and deterministic.
//
// The root's bounds fill the picture, its bottom-left corner at the bottom-left
// pixel; rows of the result run from the top. Each layer draws, in its bounds,
// its background colour, then its image (or gradient), then its sublayers back
// to front (ordered by presented zPosition, ties in sublayer order). Opacity
// multiplies down the tree; pixels are premultiplied sRGB blended source-over,
// or added with clamping for additive layers. Pixel edges fall where a pixel's
// centre crosses a layer's edge.

#include "layers/Geometry.h"
#include "layers/Layer.h"
#include "raster/Image.h"

#include <cstdint>
#include <memory>

namespace kestrovan::layers {

// The picture of `root` at media time t, round(pixelsPerPoint × bounds) pixels,
// over `background`. None when either side rounds below one pixel or the
// picture would be unreasonably large.
raster::ImageRef render(const Layer& root, double t, double pixelsPerPoint, Color background);

// The earliest time after t at which the picture of `root` can change by
// animation alone; infinity when it will not change until the tree does. A
// hidden layer's subtree never counts; for one that is clear (opacity 0) only
// its opacity counts, the time it can leave 0.
double nextChange(const Layer& root, double t);

// What of a picture stays from one frame to the next (kept in Render.cpp).
struct StillPart;

// Draws a tree frame after frame, but only when the picture can have changed:
// the tree or any animation was edited (setting a value a layer already has
// is no edit), the time reached the next change (see nextChange), or time
// went back.
class FrameRenderer {
public:
    raster::ImageRef frame(const LayerRef& root, double t, double pixelsPerPoint, Color background);

    // Whether the last `frame` call drew, and how many calls drew in all.
    bool drewLastFrame() const { return drewLast_; }
    std::uint64_t framesDrawn() const { return drawn_; }
    // When the picture of the last drawn frame can next change by itself.
    double nextChange() const { return next_; }

private:
    std::weak_ptr<const Layer> root_;
    // What stays from this picture to the next; none when the whole tree
    // can change.
    std::shared_ptr<StillPart> still_;
    double stillAt_ = 0;
    raster::ImageRef image_;
    std::uint64_t revision_ = 0;
    double pixelsPerPoint_ = 0;
    Color background_;
    double drawnAt_ = 0;
    double next_ = 0;
    bool drewLast_ = false;
    std::uint64_t drawn_ = 0;
};

}  // namespace kestrovan::layers
