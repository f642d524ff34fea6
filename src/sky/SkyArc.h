#pragma once

// The sun and the moon on their shallow arc over a land's skyline: where they
// stand for a sky moment, how high over this land's horizon, drawn as small
// pixel discs with a soft glow into a 220 x 39 canvas, faded where the skyline
// hides them, and cut to the number band (the rows from a little above the
// horizon line, row 36, to the bottom of the canvas).

#include "hibit/ArtLibrary.h"
#include "hibit/PixelBuffer.h"
#include "hibit/RGBA.h"
#include "raster/Image.h"
#include "sky/SkyArt.h"
#include "sky/SkyMoment.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan::SkyArc {

// How high the bodies ride over a land: rows above the horizon line of a body
// standing on the horizon, rows above it at the top of the arc, and rows per
// degree by which a body drops below `horizonUp` (the sun per degree below
// the horizon, the moon per degree of the sun above it).
struct Profile {
    double horizonUp = 3;
    double maxUp = 9;
    double sink = 0;
    friend bool operator==(const Profile&, const Profile&) = default;
};

struct Sun {
    double x = 0;
    double elevation = 0;
    friend bool operator==(const Sun&, const Sun&) = default;
};

struct Moon {
    double x = 0;
    double sunElevation = 0;
    friend bool operator==(const Moon&, const Moon&) = default;
};

struct Objects {
    // None when every byte is 0.
    raster::ImageRef image;
    // Premultiplied bytes of the band, rows from `top`.
    std::vector<std::uint8_t> bytes;
    int width = 220;
    int height = 3;
    int top = 36;
    double sunFraction = 0;
    double sunTowerFraction = 0;
    double sunOpacity = 0;
    double moonFraction = 0;
    double moonTowerFraction = 0;
    double moonOpacity = 0;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// width x height x 4 premultiplied doubles, rows from the top.
using Canvas = std::vector<double>;

struct Body {
    Canvas canvas;
    // The disc's pixels, also those outside the canvas.
    std::vector<PixelPoint> disc;
};

inline constexpr std::array<std::string_view, 5> moonRows{".LLL.", "LLLLs", "LcLLs", "LLLcs", ".Lss."};
// The colour of a moon pattern character, or none for one not drawn.
std::optional<RGBA> moonColor(char c);
inline constexpr std::string_view moonGlow = "#8fa0ff";

// The band is kept to 0...36 wherever it is used: the rows above the horizon
// line that the canvas has.
int clampBand(int band);

// The columns of the sun and the moon for a visible width, or none when the
// body has no place on the arc.
std::optional<double> sunX(const SkyMoment& moment, double visibleWidth);
std::optional<double> moonX(const SkyMoment& moment, double visibleWidth);

// The centre row of each body for a profile.
int sunRow(double elevation, const Profile& profile);
int moonRow(double sunElevation, const Profile& profile);

// The moon's strength from the sun: 0 while the sun is 2 degrees or more up,
// 1 once it is 6 degrees down.
double moonFactor(double sunElevation);

Body sunLayer(const Sun& sun, int width, int height, const Profile& profile);
Body moonLayer(const Moon& moon, int width, int height, const Profile& profile);
void addGlow(Canvas& canvas, int width, int height, std::span<const PixelPoint> pixels, RGBA color, double sigma,
             double alpha);

// The first canvas row of the band: 36 - band, the band kept to 0...36.
int top(int band);

Objects image(const SkyMoment& moment, double visibleWidth, const SkyArt::Mask& mask, int band, const Profile& profile);

// The idle frames the number band is measured from: per sprite its anchor y
// and height, and for every frame its baked pixels and vertical offset.
struct BandFrame {
    PixelBuffer pixels;
    std::int64_t dy = 0;
};
struct BandSprite {
    std::int64_t anchorY = 0;
    std::int64_t height = 0;
    std::vector<BandFrame> frames;
};

// One more than the lowest reach of the frames above the canvas's horizon
// band, kept to 0...36; 1 without frames.
int numberBand(std::span<const BandSprite> sprites);

// The "idle" animations of the named sprites from the library, every frame
// baked with no remap and its own mode (the silhouette for what is missing).
// On the library's thread.
std::vector<BandSprite> bandSprites(ArtLibrary& library, std::span<const std::string> sprites);

}  // namespace kestrovan::SkyArc
