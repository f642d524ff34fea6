#pragma once

// The baker: one frame of character rows becomes the sprite image with a
// one-pixel outline, shaded from a height field so every material reads as a
// lit, rounded form; a soft glow image for glowing characters; and the edge
// pixels the scene uses for rim lights. Everything here is a pure function of
// its arguments and the constant colour tables.

#include "hibit/ArtFile.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "hibit/Ramp.h"
#include "raster/Image.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

// An art pixel: x to the right, y downward from the top-left corner of the art.
struct ArtPixel {
    int x = 0;
    int y = 0;

    friend bool operator==(const ArtPixel&, const ArtPixel&) = default;
};

// One baked frame. Art pixel (x, y) is image pixel (x + 1, y + 1) and glow
// pixel (x + 5, y + 5): the image has a margin of 1 for the outline, the glow
// a further Ramps::glowPadding on every side.
struct BakedFrame {
    raster::ImageRef image;  // (width + 2) x (height + 2)
    PixelBuffer pixels;      // the same picture, straight alpha
    // The unblurred glow colours, (width + 10) x (height + 10); absent when
    // nothing in the frame glows.
    std::optional<PixelBuffer> glowRaw;
    // The blurred glow; null when glowRaw is absent or the image could not be made.
    raster::ImageRef glow;
    int width = 0;  // of the art, without the outline
    int height = 0;
    // The body's left and right edge pixels, top row first, left to right.
    std::vector<ArtPixel> rimLeft;
    std::vector<ArtPixel> rimRight;
    BakeMode mode = BakeMode::shade;
};

struct HiBitBaker {
    HiBitBaker() = delete;

    static RGBA hurtOutline();
    static RGBA paleTint();

    struct Offset {
        int dx = 0;
        int dy = 0;
        double distance = 0;
    };
    // Every (dx, dy) within -4...4 closer than 5 to the centre, nearest first (69).
    static const std::vector<Offset>& offsets();

    // The colour tables as lists indexed by ASCII code, for the bake's inner loops.
    struct Tables {
        std::array<std::optional<Ramp>, 128> materials;
        std::array<std::optional<RGBA>, 128> flat;
        std::array<std::optional<RGBA>, 128> flatGlow;
        std::array<std::optional<RGBA>, 128> flatOutline;
        std::array<std::optional<RGBA>, 128> fx;
        std::array<std::optional<RGBA>, 128> fxGlow;

        static const Tables& shared();
    };

    // The largest art side baked; larger rows give no frame.
    static constexpr int maxSide = 4096;

    // Bakes rows of characters (top to bottom, one character a pixel). The
    // remap recolours material letters (an entry for a lower-case letter or
    // for a character without a built-in ramp has no effect). A byte outside
    // ASCII is read as ".". None for no rows, an empty first row, ragged rows,
    // a side above maxSide, or when the image cannot be made.
    static std::optional<BakedFrame> bake(const std::vector<std::string>& rows, BakeMode mode,
                                          const ArtRemap& remap = {});

    // A soft glow of the buffer: three box blurs each way, boosted where thin,
    // with the source laid over at 35 %.
    static PixelBuffer blurredGlow(const PixelBuffer& buffer);

    // The frame's rim pixels of one side in `color`, all else transparent.
    static raster::ImageRef rimMask(const BakedFrame& frame, RimLight::Side side, RGBA color);

    // The painted pixels of the glowing characters alone (a white frame's own
    // image), or none for a frame that does not glow.
    static raster::ImageRef emissive(const BakedFrame& frame);
};

}  // namespace kestrovan
