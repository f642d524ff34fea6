#pragma once

// A motion track: one small animated strip of a land's backdrop (fireflies,
// mist, the sea, the lighthouse lamp, torch flames), baked once with the far
// layer as small images with their placement and timing. The stage runs all
// tracks of a land from one common start; a track's loop lags it by `phase`
// steps of 1/12 second and shows its frames without blending.

#include "hibit/FrameTiming.h"
#include "hibit/PixelBuffer.h"
#include "raster/Image.h"
#include "sky/StaticArt.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

struct MotionTrack {
    // Frames shown one after another in the rect.
    struct Contents {
        std::vector<raster::ImageRef> frames;
        friend bool operator==(const Contents&, const Contents&) = default;
    };
    // One image moved right by offsets[i] land pixels during frame i.
    struct Position {
        raster::ImageRef image;
        std::vector<int> offsets;
        friend bool operator==(const Position&, const Position&) = default;
    };
    using Kind = std::variant<Contents, Position>;

    // Unique within its land.
    std::string id;
    Kind kind;
    // Land pixels of the far layer, y down; x may be negative.
    PixelRect rect;
    FrameTiming timing{1, 1};
    // Steps by which this track's loop lags the common start.
    int phase = 0;
    // The land palette's slot whose alpha is the track's opacity; none for an
    // always opaque track.
    std::optional<std::string> alphaSlot;

    // The tracks whose rect starts left of `width`, in order.
    static std::vector<MotionTrack> visible(const std::vector<MotionTrack>& tracks, double width);

    // Images compare as objects: two bakes of the same track are not equal.
    friend bool operator==(const MotionTrack&, const MotionTrack&) = default;
};

// The painting surface of one track frame: premultiplied doubles 0...1, four a
// pixel, rows from the top, transparent at first.
class MotionCanvas {
public:
    MotionCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<double>& pixels() { return pixels_; }
    const std::vector<double>& pixels() const { return pixels_; }

    // Source-over; nothing outside the canvas.
    void paint(int x, int y, Color color);
    // Replaces the pixel with the colour, premultiplied.
    void set(int x, int y, Color color);

    // Every component times 255, halves away from zero, clamped.
    raster::ImageRef image() const;

private:
    int width_;
    int height_;
    std::vector<double> pixels_;
};

}  // namespace kestrovan
