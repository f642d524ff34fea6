/*
 * Paints the sun and the moon as pixel art on a 220 by 39 canvas and cuts out the band of rows
 * around the horizon. `image` takes each body's column from the moment's times or the sun's hour
 * angle and its row from the sun's elevation, paints it on a layer of its own, and measures how
 * much of its disc the mask leaves open. That measure sets the opacity with which the layer goes
 * onto the shared canvas, sun first and moon over it. Canvases hold four doubles per pixel, colour
 * premultiplied by alpha. `bandSprites` and `numberBand` work apart from this, deriving a band
 * height from sprite frames.
 */
#include "sky/SkyArc.h"

#include "sky/StaticArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovan::SkyArc {

namespace {

constexpr int canvasWidth = 220;
constexpr int canvasHeight = 39;
constexpr int horizon = 36;

// Halves go up for negative values too: -1.5 gives -1, where std::round would give -2.
int roundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// Keeps 12 pixels free at either end: at width 220, fraction 0 gives 12, 0.5 gives 110 and 1 gives
// 208. Fractions outside 0 to 1 run into those margins and stop at the edges.
double arcX(double fraction, double width) {
    const double x = 12 + (width - 24) * fraction;
    // Written as a negation so that NaN, as from 0/0 when sunrise equals sunset, also ends at 0.
    if (!(x >= 0)) {
        return 0;
    }
    return x >= width ? width : x;
}

RGBA mixColor(RGBA a, RGBA b, double t) {
    return {roundToByte(a.r + t * (b.r - a.r)), roundToByte(a.g + t * (b.g - a.g)), roundToByte(a.b + t * (b.b - a.b)),
            255};
}

void setPixel(Canvas& canvas, int width, int height, int x, int y, RGBA c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    double* p = canvas.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    p[0] = c.r / 255.0;
    p[1] = c.g / 255.0;
    p[2] = c.b / 255.0;
    p[3] = 1;
}

// Source-over for premultiplied layers: the layer's colour is scaled by the opacity alone, not by
// its alpha again. The layer must be at least as large as the canvas, since both are read at the
// same index.
void over(Canvas& canvas, const Canvas& layer, double opacity) {
    if (!(opacity > 0)) {
        return;
    }
    for (std::size_t i = 0; i + 3 < canvas.size(); i += 4) {
        const double a = opacity * layer[i + 3];
        if (!(a > 0)) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            canvas[i + c] = opacity * layer[i + c] + (1 - a) * canvas[i + c];
        }
        canvas[i + 3] = a + (1 - a) * canvas[i + 3];
    }
}

struct Visibility {
    double fraction = 0;
    double towerFraction = 0;
    double fade = 0;
};

// Only mask pixels of exactly 255 count as open. The first fade factor rises as the open share
// goes from 30% to 60%; the second falls to 0 once towers cover 20% of the disc, however open the
// rest is. An empty disc returns zeros, which avoids dividing by zero.
Visibility visibility(std::span<const PixelPoint> disc, const SkyArt::Mask& mask) {
    Visibility v;
    if (disc.empty()) {
        return v;
    }
    int open = 0;
    int tower = 0;
    for (const PixelPoint& p : disc) {
        open += mask.alpha(p.x, p.y) == 255 ? 1 : 0;
        tower += mask.tower(p.x, p.y) ? 1 : 0;
    }
    const double n = static_cast<double>(disc.size());
    v.fraction = open / n;
    v.towerFraction = tower / n;
    v.fade = smoothstep((v.fraction - 0.3) / 0.3) * (1 - smoothstep(v.towerFraction / 0.2));
    return v;
}

}  // namespace

std::optional<RGBA> moonColor(char c) {
    switch (c) {
        case 'L':
            return RGBA::hex("#e6e2ff");
        case 'c':
            return RGBA::hex("#b9b3ea");
        case 's':
            return RGBA::hex("#9d97d6");
        default:
            return std::nullopt;
    }
}

int clampBand(int band) {
    return std::clamp(band, 0, horizon);
}

// With both events known this always gives a column, even at night, when the fraction leaves 0 to
// 1; `image` hides the sun by elevation instead. Without them, hour angles -90 to 90 span the arc
// and anything beyond has no column.
std::optional<double> sunX(const SkyMoment& moment, double visibleWidth) {
    const auto& events = moment.events;
    if (events.sunrise && events.sunset) {
        return arcX((moment.date - *events.sunrise) / (*events.sunset - *events.sunrise), visibleWidth);
    }
    const double h = moment.sun.hourAngle;
    if (std::abs(h) <= 90) {
        return arcX((h + 90) / 180, visibleWidth);
    }
    return std::nullopt;
}

std::optional<double> moonX(const SkyMoment& moment, double visibleWidth) {
    if (moment.nightProgress) {
        return arcX(*moment.nightProgress, visibleWidth);
    }
    if (moment.dayProgress) {
        return std::nullopt;
    }
    // Without either progress value the moon is placed opposite the sun. An hour angle of 170
    // becomes 350, wraps to -10 and gives fraction 80/180, just left of the middle.
    double b = moment.sun.hourAngle + 180;
    if (b >= 180) {
        b -= 360;
    }
    if (std::abs(b) <= 90) {
        return arcX((b + 90) / 180, visibleWidth);
    }
    return std::nullopt;
}

// Above the horizon the climb slows towards `maxUp`, reached at 12 degrees: at 6, k is 0.5 and
// three quarters of the rise is done. Below it the sun drops by `sink` rows per degree. Both
// branches meet at `horizonUp` when e is 0. Rows count downwards, hence the subtraction.
int sunRow(double e, const Profile& p) {
    double up = 0;
    if (e >= 0) {
        const double k = 1 - std::min(e / 12, 1.0);
        up = p.horizonUp + (p.maxUp - p.horizonUp) * (1 - k * k);
    } else {
        up = p.horizonUp + e * p.sink;
    }
    return roundHalfUp(horizon - up);
}

// Mirrors `sunRow`: e is still the sun's elevation, so the moon stands highest once the sun is 12
// degrees down and sinks as the sun rises.
int moonRow(double e, const Profile& p) {
    double up = 0;
    if (e <= 0) {
        const double k = 1 - std::min(e / -12, 1.0);
        up = p.horizonUp + (p.maxUp - p.horizonUp) * (1 - k * k);
    } else {
        up = p.horizonUp - e * p.sink;
    }
    return roundHalfUp(horizon - up);
}

// The ramp's input is 0 with the sun at 2 degrees and 1 at -6, so the moon comes in through dusk;
// at -2 it is 0.5.
double moonFactor(double sunElevation) {
    return smoothstep((2 - sunElevation) * 0.125);
}

// Adds a blurred copy of the pixels to what is already on the canvas, each channel capped at 1.
// Pixels off the canvas are dropped first and shed no glow.
void addGlow(Canvas& canvas, int width, int height, std::span<const PixelPoint> pixels, RGBA color, double sigma,
             double alpha) {
    std::vector<PixelPoint> kept;
    for (const PixelPoint& p : pixels) {
        if (p.x >= 0 && p.y >= 0 && p.x < width && p.y < height) {
            kept.push_back(p);
        }
    }
    if (kept.empty()) {
        return;
    }
    int minX = kept[0].x, maxX = kept[0].x, minY = kept[0].y, maxY = kept[0].y;
    for (const PixelPoint& p : kept) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Three sigmas of margin leave the blur room to fade out. For the whole sun disc, 7 pixels
    // wide with sigma 1.3, the pad is 4 and the local canvas 15 wide. It may reach past the real
    // canvas, so the copy back checks bounds.
    const int pad = static_cast<int>(std::ceil(3 * sigma));
    const int lw = maxX - minX + 2 * pad + 1;
    const int lh = maxY - minY + 2 * pad + 1;
    const int ox = minX - pad;
    const int oy = minY - pad;
    Canvas local(static_cast<std::size_t>(lw) * lh * 4, 0.0);
    for (const PixelPoint& p : kept) {
        setPixel(local, lw, lh, p.x - ox, p.y - oy, color);
    }
    StaticArt::gaussianBlur(local, lw, lh, sigma);
    for (int y = 0; y < lh; ++y) {
        for (int x = 0; x < lw; ++x) {
            const int cx = ox + x;
            const int cy = oy + y;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) {
                continue;
            }
            const double* l = local.data() + (static_cast<std::size_t>(y) * lw + x) * 4;
            double* c = canvas.data() + (static_cast<std::size_t>(cy) * width + cx) * 4;
            for (int k = 0; k < 4; ++k) {
                c[k] = std::min(c[k] + alpha * l[k], 1.0);
            }
        }
    }
}

Body sunLayer(const Sun& sun, int width, int height, const Profile& profile) {
    Body body;
    body.canvas.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0.0);
    const double t = smoothstep(sun.elevation / 22);
    const RGBA outer = mixColor(RGBA::hex("#ff5a2a"), RGBA::hex("#ffc93d"), t);
    const RGBA middle = mixColor(RGBA::hex("#ffa060"), RGBA::hex("#ffe98a"), t);
    const RGBA inner = mixColor(RGBA::hex("#ffe2b4"), RGBA::hex("#fffbe8"), t);
    const int cx = roundHalfUp(sun.x);
    const int cy = sunRow(sun.elevation, profile);
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const double d = std::hypot(dx, dy);
            // The 3.2 limit lets in (3, 1), at about 3.16, but not (3, 2), giving a round disc of
            // 37 pixels.
            if (d > 3.2) {
                continue;
            }
            setPixel(body.canvas, width, height, cx + dx, cy + dy, d < 1.5 ? inner : d < 2.5 ? middle : outer);
            // Pixels off the canvas stay in the disc, so `visibility` counts them in its total.
            body.disc.push_back({cx + dx, cy + dy});
        }
    }
    // Added after the disc, so it brightens the disc as well; its strength goes from 0.75 at the
    // horizon down to 0.5 for a high sun.
    addGlow(body.canvas, width, height, body.disc, outer, 1.3, 0.5 + 0.25 * (1 - t));
    return body;
}

Body moonLayer(const Moon& moon, int width, int height, const Profile& profile) {
    Body body;
    body.canvas.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0.0);
    const int cx = roundHalfUp(moon.x);
    const int cy = moonRow(moon.sunElevation, profile);
    // Runs parallel to `body.disc`: both grow together, and the last loop pairs them by index.
    std::vector<RGBA> colors;
    for (std::size_t i = 0; i < moonRows.size(); ++i) {
        for (std::size_t k = 0; k < moonRows[i].size(); ++k) {
            if (const auto c = moonColor(moonRows[i][k])) {
                body.disc.push_back({cx - 2 + static_cast<int>(k), cy - 2 + static_cast<int>(i)});
                colors.push_back(*c);
            }
        }
    }
    // The glow goes down before the disc, whose pixels then overwrite it and keep their exact
    // colours.
    addGlow(body.canvas, width, height, body.disc, RGBA::hex(moonGlow), 1.2, 0.35);
    for (std::size_t i = 0; i < body.disc.size(); ++i) {
        setPixel(body.canvas, width, height, body.disc[i].x, body.disc[i].y, colors[i]);
    }
    return body;
}

int top(int band) {
    return horizon - clampBand(band);
}

// The bodies are placed and masked in full canvas coordinates; the band only chooses which rows
// are kept. Fractions and opacity of a body that isn't drawn keep their defaults.
Objects image(const SkyMoment& moment, double visibleWidth, const SkyArt::Mask& mask, int band,
              const Profile& profile) {
    Objects objects;
    band = clampBand(band);
    const auto sx = sunX(moment, visibleWidth);
    const auto mx = moonX(moment, visibleWidth);
    const double e = moment.sun.elevation;
    Canvas canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight * 4, 0.0);
    if (sx && e > -4) {
        const Body sun = sunLayer({*sx, e}, canvasWidth, canvasHeight, profile);
        const Visibility v = visibility(sun.disc, mask);
        objects.sunFraction = v.fraction;
        objects.sunTowerFraction = v.towerFraction;
        objects.sunOpacity = v.fade;
        over(canvas, sun.canvas, objects.sunOpacity);
    }
    if (mx) {
        const double m = moonFactor(e);
        if (m > 0.01) {
            const Body moon = moonLayer({*mx, e}, canvasWidth, canvasHeight, profile);
            const Visibility v = visibility(moon.disc, mask);
            objects.moonFraction = v.fraction;
            objects.moonTowerFraction = v.towerFraction;
            objects.moonOpacity = m * v.fade;
            over(canvas, moon.canvas, objects.moonOpacity);
        }
    }
    objects.top = horizon - band;
    // The three extra rows are those from the horizon to the canvas bottom (36 + 3 = 39), so the
    // slice ends exactly there. Band 10 keeps rows 26 to 38.
    objects.height = band + 3;
    objects.width = canvasWidth;
    const std::size_t start = static_cast<std::size_t>(objects.top) * canvasWidth * 4;
    objects.bytes = StaticArt::toBytes(std::span<const double>(canvas).subspan(start));
    // A band with nothing painted in it gets no image, though its bytes and size are still set.
    if (std::any_of(objects.bytes.begin(), objects.bytes.end(), [](std::uint8_t b) { return b != 0; })) {
        objects.image = StaticArt::premultipliedImage(objects.bytes, objects.width, objects.height);
    }
    return objects;
}

// Takes the lowest value over all frames, so one low frame decides for every sprite. With pixel
// and sprite height 24, anchor 20, opaque top 6 and dy 1, the value is 24 + 20 - 24 - 1 - 6 - 1 =
// 12 and the band 13. A frame without opaque pixels counts as -dy; no frames at all give 1. The
// clamp keeps the result within 0 to 36, the range `clampBand` accepts.
int numberBand(std::span<const BandSprite> sprites) {
    std::optional<std::int64_t> lowest;
    for (const BandSprite& sprite : sprites) {
        for (const BandFrame& frame : sprite.frames) {
            std::int64_t value = -frame.dy;
            if (const auto bounds = frame.pixels.opaqueBounds()) {
                value = static_cast<std::int64_t>(frame.pixels.height) + sprite.anchorY - sprite.height - 1 -
                        bounds->y - frame.dy;
            }
            lowest = lowest ? std::min(*lowest, value) : value;
        }
    }
    if (!lowest) {
        return 1;
    }
    return static_cast<int>(std::clamp<std::int64_t>(*lowest, -1, horizon - 1) + 1);
}

// Pairs each baked idle frame with the `dy` of the same index in the animation; `numberBand` needs
// both.
std::vector<BandSprite> bandSprites(ArtLibrary& library, std::span<const std::string> sprites) {
    std::vector<BandSprite> out;
    for (const std::string& name : sprites) {
        const ArtAnimation& animation = library.animation(name, "idle");
        BandSprite sprite{animation.anchor.y, animation.height, {}};
        for (std::size_t j = 0; j < animation.frames.size(); ++j) {
            const BakedFrameRef frame = library.frame(name, "idle", static_cast<std::int64_t>(j));
            sprite.frames.push_back({frame->pixels, animation.frames[j].dy});
        }
        out.push_back(std::move(sprite));
    }
    return out;
}

}  // namespace kestrovan::SkyArc
