/*
 * Filters tracks by position and gathers a frame's pixels as premultiplied doubles until image()
 * turns them into bytes. paint blends with what is there, set overwrites it.
 */
#include "backdrop/MotionTrack.h"

#include <algorithm>

namespace kestrovan {

std::vector<MotionTrack> MotionTrack::visible(const std::vector<MotionTrack>& tracks, double width) {
    std::vector<MotionTrack> kept;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(kept),
                 [width](const MotionTrack& t) { return t.rect.x < width; });
    return kept;
}

// Negative sizes become 0, which leaves an empty buffer and puts every point outside.
MotionCanvas::MotionCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0.0) {}

void MotionCanvas::paint(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    double* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    const double keep = 1 - c.a;
    // The stored components already contain their alpha, so only the new colour is multiplied:
    // white at 0.5 over opaque black gives 0.5 with alpha 1.
    p[0] = c.r * c.a + p[0] * keep;
    p[1] = c.g * c.a + p[1] * keep;
    p[2] = c.b * c.a + p[2] * keep;
    p[3] = c.a + p[3] * keep;
}

void MotionCanvas::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    double* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    p[0] = c.r * c.a;
    p[1] = c.g * c.a;
    p[2] = c.b * c.a;
    p[3] = c.a;
}

raster::ImageRef MotionCanvas::image() const {
    return StaticArt::premultipliedImage(StaticArt::toBytes(pixels_), width_, height_);
}

}  // namespace kestrovan
