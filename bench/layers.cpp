// A busy strip: 440 x 78 points drawn at 2 pixels a point, about forty layers
// (sky, backdrop, animated motion strips, a masked sun, sprites with looping
// frames, additive glows, a tinted hero, pools, vignette and bars). Measures
// the time to draw one frame and how many frames of one media second a host
// polling at 60 Hz actually has to draw.
//
// With KESTROVAN_LAYERS_STILL=<file.pam> the first frame is also written there.

#include "layers/Layer.h"
#include "layers/Render.h"
#include "layers/Timeline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace kestrovan;
using namespace kestrovan::layers;
using raster::ImageRef;

// A layer tree is built once per benchmark by strip() and then drawn again and again at advancing
// media times. Small lambdas give each pixel's colour, art() turns them into images, and add() and
// sprite() hang those images in the tree. loopOf() supplies the frame loops that make successive
// times look different. Positions are worked out in art pixels and multiplied by this constant, so
// a 220 x 39 image covers the 440 x 78 strip exactly.
constexpr double scale = 2;  // points per art pixel

// Deterministic pixel art: a function of the pixel gives its straight colour.
template <typename Paint>
ImageRef art(int width, int height, Paint paint) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = paint(x, y);
            const std::uint32_t a = c & 0xff;
            // Colours are packed as red, green, blue, alpha from the high byte down, and are
            // stored premultiplied. 0xfff4c080 has alpha 128 and becomes the bytes 128, 122, 96,
            // 128, each division rounding down.
            auto channel = [&](int shift) { return static_cast<std::uint8_t>(((c >> shift) & 0xff) * a / 255); };
            bytes.insert(bytes.end(), {channel(24), channel(16), channel(8), static_cast<std::uint8_t>(a)});
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

// The same pixel and seed give the same value in every run, so the drawing work does not vary. The
// casts come before the multiplications because unsigned overflow wraps, where signed overflow
// would be undefined. Callers test a remainder: % 97 == 0 picks about one pixel in 97.
std::uint32_t hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A round-ish body with a face that shifts with the frame.
ImageRef creature(int width, int height, std::uint32_t body, int frame, int seed) {
    return art(width, height, [=](int x, int y) -> std::uint32_t {
        // Pixel centres are mapped to the range -1 to 1, so r is 1 on the ellipse that touches the
        // image's edges. At width 12, columns 0 and 11 give -0.92 and 0.92. Odd frames move the
        // ellipse by one row.
        const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
        const double dy = (y + 0.5 - height / 2.0 - (frame % 2)) / (height / 2.0);
        const double r = dx * dx + dy * dy;
        if (r > 1) {
            return 0;
        }
        if (r > 0.8) {
            return 0x120a1cff;
        }
        // The two eyes: in a 12 x 16 body they are in row 5 at columns 4 and 8, and the first
        // moves to column 5 on odd frames.
        if (y == height / 3 && (x == width / 3 + frame % 2 || x == 2 * width / 3)) {
            return 0xffffffff;
        }
        // The OR sets bits and cannot carry into the next channel: 0xc0c8e0ff becomes 0xe0e8e0ff.
        // The seed does not depend on the frame, so the speckles stay in place while the body
        // moves.
        return (hash(x, y, seed) % 7 == 0) ? (body | 0x202020ff) : body;
    });
}

// The colour's own alpha is dropped and replaced by one that falls from the centre to nothing at
// the ellipse's edge.
ImageRef glowOf(int width, int height, std::uint32_t color) {
    return art(width, height, [=](int x, int y) -> std::uint32_t {
        const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
        const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
        // Corners lie further than 1 from the centre, and the clamp keeps them at zero; squaring a
        // negative value would light them up again. Halfway out v is 0.5, which gives alpha 40.
        const double v = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy));
        return (color & 0xffffff00) | static_cast<std::uint32_t>(v * v * 160);
    });
}

// Returns the new layer so that a caller can go on setting it up in the same statement. Contents
// stay null for plain colours and for layers that only group others.
LayerRef add(const LayerRef& parent, Rect frame, ImageRef contents = nullptr) {
    LayerRef layer = Layer::make();
    layer->setFrame(frame);
    layer->setContents(std::move(contents));
    layer->setMagnificationFilter(Filter::nearest);
    layer->setMinificationFilter(Filter::nearest);
    parent->addSublayer(layer);
    return layer;
}

// Steps are frame lengths in twelfths of a second, one for each image, and phase is in seconds.
// The steps must add up to more than zero, since the total is a divisor.
KeyframeAnimation loopOf(std::vector<ImageRef> frames, std::vector<int> steps, double begin, double phase) {
    KeyframeAnimation loop;
    loop.keyPath = "contents";
    int total = 0;
    for (int s : steps) {
        loop.keyTimes.push_back(total);
        total += s;
    }
    // The end of the last frame is a key time too, so there is one more than there are frames.
    // Steps {4, 2, 4, 2} give 0, 4, 6, 10, 12, which become 0, 0.33, 0.5, 0.83, 1 over a duration
    // of 1 s.
    loop.keyTimes.push_back(total);
    for (double& k : loop.keyTimes) {
        k /= total;
    }
    loop.values = std::move(frames);
    loop.duration = total / 12.0;
    loop.beginTime = begin;
    loop.repeatCount = repeatForever;
    loop.timeOffset = phase;
    loop.preferredFrameRate = 12;
    return loop;
}

// The root is what a caller uses to place the whole sprite in depth; the body carries the frame
// loop and the tint.
struct Sprite {
    LayerRef root;
    LayerRef body;
};

// A sprite as the stage builds one: root, shadow, offset with body, glow.
Sprite sprite(const LayerRef& actors, Point foot, int width, int height, std::uint32_t color, int seed,
              std::vector<int> steps, double phase, bool tinted) {
    Sprite s;
    s.root = Layer::make();
    // With the anchor at the origin and the position at the foot, everything below the root is
    // laid out relative to the foot.
    s.root->setAnchorPoint({0, 0});
    s.root->setPosition(foot);
    actors->addSublayer(s.root);
    add(s.root, {-2 * scale, -1 * scale, (width + 4) * scale, 3 * scale},
        art(width + 4, 3, [](int x, int y) { return (y == 1 || (x > 1 && x < 6)) ? 0x00000090u : 0u; }))
        ->setOpacity(0.6);
    const LayerRef offset = add(s.root, {0, 0, 0, 0});
    offset->setAnchorPoint({0, 0});
    // Centred on the foot and rising from it: a 12 x 16 body gets x -12, width 24 and height 32
    // points.
    const Rect bodyFrame{-width / 2.0 * scale, 0, width * scale, height * scale};
    std::vector<ImageRef> frames;
    // One image per step keeps the two lists equal in length, as loopOf() needs. Steps must not be
    // empty, because the first image is also the body's initial contents.
    for (std::size_t f = 0; f < steps.size(); ++f) {
        frames.push_back(creature(width, height, color, static_cast<int>(f), seed));
    }
    s.body = add(offset, bodyFrame, frames[0]);
    if (tinted) {
        // The name given here is the one the key paths below use. Each vector keeps only its own
        // channel, scaled by 0.45, 0.5 and 0.8, which darkens the body and shifts it towards blue.
        s.body->setFilters({ColorMatrix{"tint"}});
        s.body->setFilterVector("filters.tint.inputRVector", {0.45, 0, 0, 0});
        s.body->setFilterVector("filters.tint.inputGVector", {0, 0.5, 0, 0});
        s.body->setFilterVector("filters.tint.inputBVector", {0, 0, 0.8, 0});
    }
    s.body->addAnimation(loopOf(frames, steps, 1, phase), "loop");
    const LayerRef glow = add(
        offset,
        {bodyFrame.x - 4 * scale, bodyFrame.y - 4 * scale, bodyFrame.width + 8 * scale, bodyFrame.height + 8 * scale},
        glowOf(width + 8, height + 8, color));
    glow->setCompositing(Compositing::addition);
    glow->setOpacity(0.8);
    return s;
}

LayerRef strip() {
    LayerRef root = Layer::make();
    root->setFrame({0, 0, 440, 78});
    root->setBackgroundColor(Color{0, 0, 0, 1});
    root->setMasksToBounds(true);
    // This is 6 points, so the frames below that start at ground - 3 * scale start at 0.
    const double ground = 3 * scale;

    // Sky: colour above the canvas, then the 220 x 39 sky image.
    add(root, {0, ground + 36 * scale, 440, 78 - ground - 36 * scale})->setBackgroundColor(Color{0.05, 0.06, 0.2, 1});
    add(root, {0, ground - 3 * scale, 440, 78}, art(220, 39, [](int, int y) {
            // Runs from 20 in row 0 to 134 in row 38, so it stays within one byte and cannot spill
            // into the neighbouring channel when shifted.
            const auto v = static_cast<std::uint32_t>(20 + y * 3);
            return (v / 2 << 24) | (v / 2 << 16) | (v << 8) | 0xffu;
        }));
    const LayerRef stage = add(root, {0, 0, 440, 78});
    // The sun, masked by the skyline's tower mask.
    const LayerRef objects = add(stage, {0, ground - 3 * scale, 440, 18 * scale}, art(220, 18, [](int x, int y) {
                                     const double dx = x - 150.5, dy = y - 6.5;
                                     return dx * dx + dy * dy < 16 ? 0xffe9a0ffu : 0u;
                                 }));
    // Made without add() because a mask belongs to its layer and is not a sublayer. It is clear in
    // columns 147 to 151 and opaque elsewhere; the sun covers columns 147 to 154, so only 152 to
    // 154 remain visible.
    const LayerRef mask = Layer::make();
    mask->setFrame({0, 0, 440, 18 * scale});
    mask->setContents(art(220, 18, [](int x, int) { return (x > 146 && x < 152) ? 0u : 0x000000ffu; }));
    mask->setMagnificationFilter(Filter::nearest);
    objects->setMask(mask);
    // Far backdrop with a skyline, and the ground strip.
    add(stage, {0, ground - 3 * scale, 440, 78}, art(220, 39, [](int x, int y) -> std::uint32_t {
            const bool tower = (x >= 48 && x < 54 && y >= 15) || (x >= 118 && x < 125 && y >= 12) || y >= 28;
            if (!tower) {
                return hash(x, y, 1) % 97 == 0 ? 0xfff4c080u : 0u;
            }
            return hash(x, y, 2) % 23 == 0 ? 0xffb040ffu : 0x1a1430ffu;
        }));
    add(stage, {0, 0, 440, 6 * scale}, art(220, 6, [](int x, int y) -> std::uint32_t {
            if (y < 3) {
                return hash(x, y, 3) % 9 == 0 ? 0x3c8a3cffu : 0u;
            }
            return hash(x, y, 4) % 5 == 0 ? 0x5a4030ffu : 0x403020ffu;
        }));
    // Motion strips: drifting motes and a flickering torch.
    const LayerRef motion = add(stage, {0, ground - 3 * scale, 440, 78});
    motion->setMasksToBounds(true);
    std::vector<ImageRef> motes;
    for (int f = 0; f < 3; ++f) {
        // Each frame samples the same pattern three columns further on, so the motes move three
        // art pixels to the left per frame.
        motes.push_back(art(40, 8, [f](int x, int y) { return hash(x + f * 3, y, 5) % 31 == 0 ? 0xfff8d0c0u : 0u; }));
    }
    add(motion, {60 * scale, 20 * scale, 40 * scale, 8 * scale}, motes[0])
        ->addAnimation(loopOf(motes, {4, 4, 4}, 1, 0), "motion");
    const LayerRef torch = add(motion, {120 * scale, 26 * scale, 2 * scale, 3 * scale}, motes[1]);
    KeyframeAnimation drift;
    drift.keyPath = "position.x";
    drift.values = std::vector<double>{0, scale, 2 * scale, scale};
    drift.duration = 8.0 / 12;
    drift.repeatCount = repeatForever;
    // The values are offsets of 0 to 4 points added to the torch's own position; without this they
    // would replace it and put the torch at the strip's left edge.
    drift.additive = true;
    drift.beginTime = 1;
    torch->addAnimation(drift, "motion");

    // Pools, actors and effects.
    const LayerRef pools = add(stage, {0, 0, 440, 78});
    add(pools, {10 * scale, ground - 2 * scale, 36 * scale, 6 * scale}, glowOf(36, 6, 0xffb070ff))->setOpacity(0.22);
    add(pools, {40 * scale, ground - 2 * scale, 18 * scale, 5 * scale}, glowOf(18, 5, 0xff9a48ff))->setOpacity(0.14);
    const LayerRef actors = add(stage, {0, 0, 440, 78});
    sprite(actors, {24 * scale, ground}, 12, 16, 0xc0c8e0ff, 1, {3, 3, 3, 3}, 0, true).root->setZPosition(20);
    sprite(actors, {37 * scale, ground + 16 * scale}, 8, 8, 0xff9a48ff, 2, {2, 2, 2}, 0, false).root->setZPosition(19);
    // The phases here and below are whole twelfths of a second, like the steps, so the sprites'
    // frame changes still share one grid of twelve moments a second.
    sprite(actors, {120 * scale, ground}, 14, 12, 0x70c050ff, 3, {4, 2, 4, 2}, 1.0 / 12, false);
    sprite(actors, {150 * scale, ground}, 10, 10, 0xa060c0ff, 4, {3, 3}, 2.0 / 12, false);
    sprite(actors, {180 * scale, ground}, 16, 14, 0xd05050ff, 5, {6, 6}, 0, false);
    const LayerRef effects = add(stage, {0, 0, 440, 78});
    (void)effects;

    // Vignette and bars.
    const auto vignette = GradientLayer::make();
    vignette->setFrame({0, 0, 440, 78});
    vignette->setStartPoint({0, 0.5});
    vignette->setEndPoint({1, 0.5});
    // Colours pair with the locations below by index. The middle is fully clear from 0.06 to 0.82
    // of the width, about 26 to 361 points.
    vignette->setColors({{0, 0, 0, 0.92}, {0, 0, 0, 0.3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.75}});
    vignette->setLocations({0, 0.025, 0.06, 0.82, 1});
    root->addSublayer(vignette);
    const LayerRef hud = add(root, {0, 0, 440, 78});
    add(hud, {4, 70, 60, 3})->setBackgroundColor(Color{0.23, 0.06, 0.13, 1});
    // Drawn over the 60-point track from the same corner, so the bar reads as 70% full.
    add(hud, {4, 70, 42, 3})->setBackgroundColor(Color{0.9, 0.2, 0.3, 1});
    return root;
}

// A mask counts as one layer, without anything below it, because it does not appear among the
// sublayers.
std::size_t countLayers(const Layer& layer) {
    std::size_t n = 1 + (layer.mask() ? 1 : 0);
    for (const auto& sublayer : layer.sublayers()) {
        n += countLayers(*sublayer);
    }
    return n;
}

void writeStill(const raster::Image& image, const char* path) {
    // Binary mode matters because the raw pixel bytes follow the text header directly, and a
    // newline translation would corrupt them.
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << image.width() << "\nHEIGHT " << image.height()
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(image.bytes().data()), static_cast<std::streamsize>(image.bytes().size()));
}

// Draws every frame, stepping through the loops.
void stripRender(benchmark::State& state) {
    Timeline timeline([] { return 1.0; });
    Timeline::Scope scope(timeline);
    const LayerRef root = strip();
    // Done before the timed loop, so neither this render nor the file writing enters the
    // measurement.
    if (const char* path = std::getenv("KESTROVAN_LAYERS_STILL")) {
        writeStill(*render(*root, 1.5, 2, {0, 0, 0, 1}), path);
    }
    // Starts at the loops' begin time. At 60 steps a second, five successive iterations fall
    // within each twelfth of a second.
    double t = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(render(*root, t, 2, {0, 0, 0, 1}));
        t += 1.0 / 60;
    }
    state.counters["layers"] = static_cast<double>(countLayers(*root));
}
BENCHMARK(stripRender)->Unit(benchmark::kMicrosecond);

// A host polling at 60 Hz for one media second: how many frames it draws.
void stripFramesPerMediaSecond(benchmark::State& state) {
    Timeline timeline([] { return 1.0; });
    Timeline::Scope scope(timeline);
    const LayerRef root = strip();
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        // A new renderer for each iteration starts the count from nothing, so the figure reported
        // is that of a single media second, from 2 up to but not including 3.
        FrameRenderer renderer;
        for (int i = 0; i < 60; ++i) {
            benchmark::DoNotOptimize(renderer.frame(root, 2 + i / 60.0, 2, {0, 0, 0, 1}));
        }
        drawn = renderer.framesDrawn();
    }
    state.counters["drawn_of_60"] = static_cast<double>(drawn);
}
BENCHMARK(stripFramesPerMediaSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
