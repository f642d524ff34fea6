#include "LayersTestSupport.h"

#include "layers/Render.h"
#include "layers/SceneRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrovan::layers {
namespace {

using raster::Pixel;
using testing::layerAt;
using testing::ManualClock;
using testing::solid;

constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel green{0, 255, 0, 255};
constexpr Pixel blue{0, 0, 255, 255};
constexpr Pixel black{0, 0, 0, 255};
constexpr Color opaqueBlack{0, 0, 0, 1};

bool near(Pixel a, Pixel b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

::testing::AssertionResult pixelIs(const raster::ImageRef& image, int x, int y, Pixel want, int tolerance = 1) {
    if (!image) {
        return ::testing::AssertionFailure() << "no image";
    }
    const Pixel got = image->pixel(x, y);
    if (near(got, want, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g)
                                         << "," << int(got.b) << "," << int(got.a) << " not " << int(want.r) << ","
                                         << int(want.g) << "," << int(want.b) << "," << int(want.a);
}

// Polls a frame renderer at 60 Hz over [from, to): how many frames it drew,
// how many of those showed nothing new, and how many frames it handed out
// that differ from a fresh drawing.
struct Polled {
    int drawn = 0;
    int unchanged = 0;
    int stale = 0;
};

Polled poll(FrameRenderer& renderer, const LayerRef& root, double from, double to) {
    Polled p;
    raster::ImageRef previous;
    for (int i = 0; from + i / 60.0 < to - 1e-9; ++i) {
        const double t = from + i / 60.0;
        const auto image = renderer.frame(root, t, 1, opaqueBlack);
        if (!image || !(*image == *render(*root, t, 1, opaqueBlack))) {
            ++p.stale;
        }
        if (renderer.drewLastFrame()) {
            ++p.drawn;
            p.unchanged += previous && image && *image == *previous ? 1 : 0;
        }
        previous = image;
    }
    return p;
}

class RenderTest : public ::testing::Test {
protected:
    ManualClock clock;
    Timeline timeline{clock.clock()};
    Timeline::Scope scope{timeline};
    LayerRef root = layerAt({0, 0, 4, 4});

    raster::ImageRef draw(double t = 0, double ppp = 1) { return render(*root, t, ppp, opaqueBlack); }
};

TEST_F(RenderTest, TheTopOfTheTreeIsTheFirstRowAndImagesStandUpright) {
    // The upper half of the root (y-up), showing an image with a red top row.
    const LayerRef upper = layerAt({0, 2, 4, 2});
    upper->setContents(raster::Image::make(1, 2, {255, 0, 0, 255, 0, 255, 0, 255}));
    upper->setMagnificationFilter(Filter::nearest);
    root->addSublayer(upper);
    const auto image = draw(0, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 8);
    EXPECT_EQ(image->height(), 8);
    for (int x : {0, 7}) {
        EXPECT_TRUE(pixelIs(image, x, 0, red));
        EXPECT_TRUE(pixelIs(image, x, 1, red));
        EXPECT_TRUE(pixelIs(image, x, 2, green));
        EXPECT_TRUE(pixelIs(image, x, 3, green));
        EXPECT_TRUE(pixelIs(image, x, 4, black));
    }
}

TEST_F(RenderTest, SiblingsDrawByZPositionWithTiesInOrderAndHiddenSubtreesSkip) {
    const LayerRef a = layerAt({0, 0, 4, 4});
    const LayerRef b = layerAt({0, 0, 4, 4});
    const LayerRef c = layerAt({0, 0, 4, 4});
    const LayerRef inC = layerAt({0, 0, 2, 2});
    a->setBackgroundColor(Color{1, 0, 0, 1});
    b->setBackgroundColor(Color{0, 1, 0, 1});
    c->setBackgroundColor(Color{0, 0, 1, 1});
    inC->setBackgroundColor(Color{1, 1, 1, 1});
    a->setZPosition(1);
    c->setZPosition(1);
    root->addSublayer(a);
    root->addSublayer(b);
    root->addSublayer(c);
    c->addSublayer(inC);
    EXPECT_TRUE(pixelIs(draw(), 3, 0, blue));  // b, then a and c in their order
    EXPECT_TRUE(pixelIs(draw(), 0, 3, {255, 255, 255, 255}));
    c->setHidden(true);
    EXPECT_TRUE(pixelIs(draw(), 3, 0, red));
    EXPECT_TRUE(pixelIs(draw(), 0, 3, red));
    // An animated z position reorders as well.
    KeyframeAnimation lift;
    lift.keyPath = "zPosition";
    lift.values = std::vector<double>{11};
    lift.beginTime = 5;
    lift.duration = 1;
    b->addAnimation(lift, "dive");
    EXPECT_TRUE(pixelIs(draw(5.5), 3, 0, green));
    EXPECT_TRUE(pixelIs(draw(6), 3, 0, red));
}

TEST_F(RenderTest, OpacityMultipliesDownTheTreeAndSublayersFollowTheirParent) {
    const LayerRef parent = layerAt({0, 0, 2, 2});
    const LayerRef child = layerAt({0, 0, 1, 1});
    child->setBackgroundColor(Color{1, 1, 1, 1});
    parent->setOpacity(0.5);
    child->setOpacity(0.5);
    parent->addSublayer(child);
    root->addSublayer(parent);
    EXPECT_TRUE(pixelIs(draw(), 0, 3, {64, 64, 64, 255}));
    // Moving the parent by animation carries the child along.
    KeyframeAnimation move;
    move.keyPath = "position";
    move.values = std::vector<Point>{{3, 3}};
    move.beginTime = 1;
    move.duration = 1;
    parent->addAnimation(move, "move");
    const auto moved = draw(1);
    EXPECT_TRUE(pixelIs(moved, 2, 1, {64, 64, 64, 255}));
    EXPECT_TRUE(pixelIs(moved, 0, 3, black));
}

TEST_F(RenderTest, MasksToBoundsClipsTheSublayers) {
    const LayerRef box = layerAt({1, 1, 2, 2});
    const LayerRef wide = layerAt({-1, -1, 4, 4});
    wide->setBackgroundColor(Color{1, 0, 0, 1});
    box->addSublayer(wide);
    root->addSublayer(box);
    EXPECT_TRUE(pixelIs(draw(), 0, 0, red));
    box->setMasksToBounds(true);
    const auto clipped = draw();
    EXPECT_TRUE(pixelIs(clipped, 0, 0, black));
    EXPECT_TRUE(pixelIs(clipped, 3, 3, black));
    EXPECT_TRUE(pixelIs(clipped, 1, 1, red));
    EXPECT_TRUE(pixelIs(clipped, 2, 2, red));
}

TEST_F(RenderTest, AMaskMultipliesTheLayerAndItsSublayersByItsAlpha) {
    const LayerRef masked = layerAt({0, 0, 4, 4});
    masked->setBackgroundColor(Color{1, 0, 0, 1});
    const LayerRef inner = layerAt({0, 0, 4, 2});
    inner->setBackgroundColor(Color{0, 1, 0, 1});
    masked->addSublayer(inner);
    // Mask over the left three columns: opaque, half, clear; nothing outside it.
    const LayerRef mask = layerAt({0, 0, 3, 4});
    mask->setContents(raster::Image::make(3, 1, {0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0}));
    mask->setMagnificationFilter(Filter::nearest);
    ASSERT_TRUE(masked->setMask(mask));
    root->addSublayer(masked);
    const auto image = draw();
    EXPECT_TRUE(pixelIs(image, 0, 0, red));
    EXPECT_TRUE(pixelIs(image, 0, 3, green));
    EXPECT_TRUE(pixelIs(image, 1, 0, {128, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(image, 2, 0, black));
    EXPECT_TRUE(pixelIs(image, 3, 0, black));
    // A mask never sits in the tree, and cannot mask its own ancestor.
    EXPECT_FALSE(mask->superlayer());
    EXPECT_FALSE(inner->setMask(masked));
}

TEST_F(RenderTest, AdditiveLayersAddWithClamping) {
    root->setBackgroundColor(Color{100 / 255.0, 0, 0, 1});
    const LayerRef glow = layerAt({0, 0, 2, 4});
    glow->setContents(solid(1, 1, {200, 50, 0, 255}));
    glow->setCompositing(Compositing::addition);
    const LayerRef dim = layerAt({2, 0, 2, 4});
    dim->setContents(solid(1, 1, {200, 50, 0, 255}));
    dim->setCompositing(Compositing::addition);
    dim->setOpacity(0.5);
    root->addSublayer(glow);
    root->addSublayer(dim);
    const auto image = draw();
    EXPECT_TRUE(pixelIs(image, 0, 0, {255, 50, 0, 255}));
    EXPECT_TRUE(pixelIs(image, 3, 0, {200, 25, 0, 255}));
}

TEST_F(RenderTest, TintMultipliesTheLayersOwnImageInLinearLight) {
    const auto linear = [](double c) { return std::pow((c + 0.055) / 1.055, 2.4); };
    const LayerRef body = layerAt({0, 0, 2, 4});
    body->setContents(raster::Image::make(1, 2, {255, 255, 255, 255, 128, 128, 128, 128}));
    body->setFilters({ColorMatrix{"tint"}});
    ASSERT_TRUE(body->setFilterVector("filters.tint.inputRVector", {linear(0.5), 0, 0, 0}));
    ASSERT_TRUE(body->setFilterVector("filters.tint.inputGVector", {0, linear(0.5), 0, 0}));
    ASSERT_TRUE(body->setFilterVector("filters.tint.inputBVector", {0, 0, linear(0.5), 0}));
    EXPECT_FALSE(body->setFilterVector("filters.tint.inputAVector", {}));
    EXPECT_FALSE(body->setFilterVector("filters.glow.inputRVector", {}));
    const LayerRef emissive = layerAt({2, 0, 2, 4});
    emissive->setContents(body->contents());
    body->setBackgroundColor(Color{0, 0, 1, 1});
    root->addSublayer(body);
    root->addSublayer(emissive);
    const auto image = draw();
    EXPECT_TRUE(pixelIs(image, 0, 0, {128, 128, 128, 255}));  // white under a 0.5 tint
    EXPECT_TRUE(pixelIs(image, 0, 3, {64, 64, 191, 255}));    // half-clear white comes out half-clear 0.5 over blue
    EXPECT_TRUE(pixelIs(image, 3, 0, {255, 255, 255, 255}));  // no tint on the other layer
}

TEST_F(RenderTest, FadeTransitionCrossFadesFromTheLookWhenItWasAdded) {
    const LayerRef far = layerAt({0, 0, 4, 4});
    far->setContents(solid(1, 1, black));
    root->setBackgroundColor(Color{0, 0, 1, 1});
    root->addSublayer(far);
    clock.now = 10;
    FadeTransition fade;
    fade.duration = 1.5;
    fade.preferredFrameRate = 24;
    far->addAnimation(fade, "transition");
    far->setContents(solid(1, 1, {255, 255, 255, 255}));
    EXPECT_TRUE(pixelIs(draw(10), 0, 0, black));
    EXPECT_TRUE(pixelIs(draw(10.75), 0, 0, {128, 128, 128, 255}));
    EXPECT_TRUE(pixelIs(draw(11.5), 0, 0, {255, 255, 255, 255}));
    EXPECT_NEAR(nextChange(*root, 10.75), 10.75 + 1.0 / 24, 1e-9);
}

TEST_F(RenderTest, GradientsRunBetweenUnitPointsYUp) {
    const auto gradient = GradientLayer::make();
    gradient->setFrame({0, 0, 4, 4});
    gradient->setColors({{0, 0, 0, 1}, {1, 1, 1, 1}});
    gradient->setStartPoint({0.5, 1});  // black at the top
    gradient->setEndPoint({0.5, 0});
    root->addSublayer(gradient);
    const auto vertical = draw();
    EXPECT_TRUE(pixelIs(vertical, 0, 0, {32, 32, 32, 255}));
    EXPECT_TRUE(pixelIs(vertical, 0, 3, {223, 223, 223, 255}));
    gradient->setColors({{1, 0, 0, 0}, {1, 0, 0, 0.5}, {1, 0, 0, 1}});
    gradient->setLocations({0, 0.75, 1});
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    const auto horizontal = draw();
    EXPECT_TRUE(pixelIs(horizontal, 0, 0, {21, 0, 0, 255}));  // an eighth of the way to 0.5
    EXPECT_TRUE(pixelIs(horizontal, 3, 0, {191, 0, 0, 255}));
    // Far larger than the picture: only the part that shows is drawn.
    gradient->setFrame({-100000, 0, 200000, 4});
    EXPECT_TRUE(pixelIs(draw(), 2, 0, {85, 0, 0, 255}));  // the middle: two thirds of the way to 0.5
}

TEST_F(RenderTest, PictureSizeRoundsAndRefusesEmptyOrHugePictures) {
    const struct {
        double width, height, ppp;
        int w, h;
    } cases[] = {
        {4, 4, 1, 4, 4}, {1.5, 1, 1, 2, 1},          {440, 78, 2, 880, 156}, {0.4, 10, 1, 0, 0},
        {4, 4, 0, 0, 0}, {4, 4, std::nan(""), 0, 0}, {1e6, 1e6, 1, 0, 0},
    };
    for (const auto& c : cases) {
        root->setBounds({0, 0, c.width, c.height});
        const auto image = render(*root, 0, c.ppp, opaqueBlack);
        if (c.w == 0) {
            EXPECT_FALSE(image) << c.width << " x " << c.height;
        } else {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width(), c.w);
            EXPECT_EQ(image->height(), c.h);
        }
    }
}

TEST_F(RenderTest, FrameRendererDrawsOnlyWhenThePictureCanHaveChanged) {
    const auto frameA = solid(1, 1, red);
    const auto frameB = solid(1, 1, green);
    const auto frameC = solid(1, 1, blue);
    const LayerRef sprite = layerAt({0, 0, 4, 4});
    sprite->setContents(frameA);
    root->addSublayer(sprite);
    KeyframeAnimation loop;
    loop.keyPath = "contents";
    loop.values = std::vector<raster::ImageRef>{frameA, frameA, frameB, frameC};
    loop.keyTimes = {0, 0.25, 0.5, 0.75, 1};
    loop.duration = 4.0 / 12;
    loop.repeatCount = repeatForever;
    loop.beginTime = 1;
    sprite->addAnimation(loop, "loop");

    FrameRenderer renderer;
    raster::ImageRef previous;
    int drawn = 0;
    for (int i = 0; i <= 60; ++i) {
        const double t = 1 + i / 60.0;
        const auto image = renderer.frame(root, t, 1, opaqueBlack);
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, *render(*root, t, 1, opaqueBlack)) << "stale picture at " << t;
        if (renderer.drewLastFrame()) {
            ++drawn;
            EXPECT_TRUE(!previous || !(*image == *previous)) << "drew an unchanged picture at " << t;
        }
        previous = image;
    }
    EXPECT_EQ(drawn, 1 + 9);  // the first frame, then three changes in each of three cycles
    // A model change draws at once.
    renderer.frame(root, 2, 1, opaqueBlack);
    EXPECT_FALSE(renderer.drewLastFrame());
    sprite->setOpacity(0.5);
    renderer.frame(root, 2, 1, opaqueBlack);
    EXPECT_TRUE(renderer.drewLastFrame());
}

TEST_F(RenderTest, WhatCannotShowDoesNotWakeTheRenderer) {
    constexpr double never = std::numeric_limits<double>::infinity();
    constexpr double step = 1.0 / 12;
    const LayerRef outer = layerAt({0, 0, 4, 4});
    const LayerRef inner = layerAt({0, 0, 4, 4});
    const LayerRef sprite = layerAt({0, 0, 4, 4});
    root->addSublayer(outer);
    outer->addSublayer(inner);
    inner->addSublayer(sprite);
    KeyframeAnimation loop;
    loop.keyPath = "contents";
    loop.values = std::vector<raster::ImageRef>{solid(1, 1, red), solid(1, 1, green)};
    loop.duration = 2 * step;
    loop.repeatCount = repeatForever;
    loop.beginTime = 0;
    sprite->addAnimation(loop, "loop");
    // Clear from 2 until it rises at 4; removed at 5.
    KeyframeAnimation rise;
    rise.keyPath = "opacity";
    rise.values = std::vector<double>{0, 0, 1};
    rise.duration = 3;

    EXPECT_NEAR(nextChange(*root, 1.01), 1 + step, 1e-9);
    inner->setHidden(true);
    EXPECT_EQ(nextChange(*root, 1.01), never);
    inner->setHidden(false);
    inner->setOpacity(0);
    EXPECT_EQ(nextChange(*root, 1.01), never);

    rise.beginTime = 2;
    inner->addAnimation(rise, "fade");
    // On the clear layer itself, then on an ancestor of it.
    const struct {
        double t;
        double next;
    } onLayer[] = {{1.01, 4}, {2.5, 4}, {4.01, 4 + step}, {4.99, 5}, {5.01, never}},
      onAncestor[] = {{6.5, 8}, {8.01, 8 + step}, {9.01, never}};
    for (const auto& c : onLayer) {
        const double next = nextChange(*root, c.t);
        EXPECT_TRUE(next == c.next || std::abs(next - c.next) < 1e-9) << c.t << ": " << next;
    }
    inner->removeAllAnimations();
    inner->setOpacity(1);
    outer->setOpacity(0);
    rise.beginTime = 6;
    outer->addAnimation(rise, "fade");
    for (const auto& c : onAncestor) {
        const double next = nextChange(*root, c.t);
        EXPECT_TRUE(next == c.next || std::abs(next - c.next) < 1e-9) << c.t << ": " << next;
    }

    // Drawn at 60 Hz: the first frame, the rise, eleven steps of the loop, the fall.
    FrameRenderer renderer;
    const Polled p = poll(renderer, root, 7, 10);
    EXPECT_EQ(p.drawn, 1 + 1 + 11 + 1);
    EXPECT_EQ(p.unchanged, 0);
    EXPECT_EQ(p.stale, 0);
}

// The still groups the renderer draws apart: an additive glow with an ember
// inside at `glowAt`, and a window at `windowAt` whose mask shows its left
// half, with a pane over the whole of it.
struct StillGroups {
    LayerRef glow;
    LayerRef ember;
    LayerRef window;
    LayerRef shape;
    LayerRef pane;
};

StillGroups stillGroups(Rect glowAt, Rect windowAt) {
    StillGroups groups{layerAt(glowAt), layerAt({1, 1, 2, 2}), layerAt(windowAt),
                       layerAt({0, 0, windowAt.width / 2, windowAt.height}),
                       layerAt({0, 0, windowAt.width, windowAt.height})};
    groups.glow->setCompositing(Compositing::addition);
    groups.ember->setBackgroundColor(Color{0.5, 0.2, 0, 0.5});
    groups.glow->addSublayer(groups.ember);
    groups.shape->setBackgroundColor(Color{1, 1, 1, 1});
    groups.window->setMask(groups.shape);
    groups.pane->setBackgroundColor(Color{0.9, 0.9, 0.2, 0.7});
    groups.window->addSublayer(groups.pane);
    return groups;
}

// Frame after frame the renderer starts from the part of the picture that
// cannot change by itself, yet hands out what a whole drawing shows: a sprite
// that rises past still layers, a still group with a looping layer inside, a
// masked layer, a cross-fade, an edit of a still layer, and time going back.
TEST_F(RenderTest, FramesDrawnFromTheirStillPartAreTheWholeDrawing) {
    root = layerAt({0, 0, 12, 6});
    const LayerRef backdrop = layerAt({0, 0, 12, 6});
    backdrop->setContents(raster::Image::make(2, 1, {40, 60, 90, 255, 90, 60, 40, 255}));
    const LayerRef hill = layerAt({0, 0, 12, 2});
    hill->setBackgroundColor(Color{0.2, 0.5, 0.1, 1});
    hill->setZPosition(1);
    const auto [glow, ember, window, shape, through] = stillGroups({1, 1, 4, 4}, {6, 0, 6, 6});
    const LayerRef sprite = layerAt({2, 1, 3, 3});
    sprite->setContents(solid(1, 1, red));
    for (const LayerRef& layer : {backdrop, hill, glow, window, sprite}) {
        root->addSublayer(layer);
    }

    // The sprite's frames loop; it rises over the hill and sinks again.
    KeyframeAnimation frames;
    frames.keyPath = "contents";
    frames.values = std::vector<raster::ImageRef>{solid(1, 1, red), solid(1, 1, {255, 255, 0, 200})};
    frames.duration = 2.0 / 12;
    frames.repeatCount = repeatForever;
    frames.beginTime = 0;
    sprite->addAnimation(frames, "frames");
    KeyframeAnimation rise;
    rise.keyPath = "zPosition";
    rise.values = std::vector<double>{-1, 2, -1};
    rise.duration = 1;
    rise.beginTime = 0.5;
    sprite->addAnimation(rise, "rise");
    FrameRenderer renderer;
    EXPECT_EQ(poll(renderer, root, 0, 2).stale, 0);

    // A looping layer inside the still glow, then inside the masked window.
    KeyframeAnimation flicker;
    flicker.keyPath = "opacity";
    flicker.values = std::vector<double>{1, 0.3, 1};
    flicker.duration = 0.25;
    flicker.repeatCount = repeatForever;
    flicker.beginTime = 2;
    ember->addAnimation(flicker, "flicker");
    EXPECT_EQ(poll(renderer, root, 2, 2.5).stale, 0);
    ember->removeAllAnimations();
    KeyframeAnimation slide;
    slide.keyPath = "position.x";
    slide.values = std::vector<double>{3, 6, 3};
    slide.duration = 0.5;
    slide.beginTime = 2.5;
    through->addAnimation(slide, "slide");
    EXPECT_EQ(poll(renderer, root, 2.5, 3).stale, 0);

    // The hill cross-fades to another colour; edited while the sprite plays.
    clock.now = 3;
    FadeTransition fade;
    fade.duration = 0.5;
    hill->addAnimation(fade, "transition");
    hill->setBackgroundColor(Color{0.6, 0.3, 0.1, 1});
    EXPECT_EQ(poll(renderer, root, 3, 3.75).stale, 0);
    backdrop->setOpacity(0.6);
    EXPECT_EQ(poll(renderer, root, 3.75, 4).stale, 0);

    // Back in time: the still part of a later moment does not hold (the
    // window's layer slides again).
    EXPECT_EQ(poll(renderer, root, 2.4, 3.1).stale, 0);
}

// The still part outlives edits of the layers drawn after it, but never an
// edit of one of its own layers: of a layer's look, of anything inside a
// group drawn apart (a sublayer, the mask, the last sublayer going), or of
// the parent a layer hangs from even when the layers come in the same order.
TEST_F(RenderTest, EditsOfTheStillLayersAreDrawnAtOnce) {
    root = layerAt({0, 0, 12, 6});
    const LayerRef backdrop = layerAt({0, 0, 12, 6});
    backdrop->setBackgroundColor(Color{0.2, 0.3, 0.5, 1});
    const auto [glow, ember, window, shape, pane] = stillGroups({0, 0, 4, 4}, {4, 0, 4, 6});
    const LayerRef shelf = layerAt({8, 2, 4, 4});
    const LayerRef box = layerAt({0, 0, 1, 1});
    box->setBackgroundColor(Color{0, 1, 0, 1});
    shelf->addSublayer(box);
    // The sprite's frames loop: the still part ends where it is drawn.
    const LayerRef sprite = layerAt({2, 3, 2, 2});
    KeyframeAnimation frames;
    frames.keyPath = "contents";
    frames.values = std::vector<raster::ImageRef>{solid(1, 1, red), solid(1, 1, blue)};
    frames.duration = 2.0 / 12;
    frames.repeatCount = repeatForever;
    frames.beginTime = 0;
    sprite->addAnimation(frames, "frames");
    for (const LayerRef& layer : {backdrop, glow, window, shelf, sprite}) {
        root->addSublayer(layer);
    }
    FrameRenderer renderer;
    ASSERT_EQ(poll(renderer, root, 0, 0.25).stale, 0);

    double t = 0.25;
    const auto pollAfter = [&](const char* edit) {
        EXPECT_EQ(poll(renderer, root, t, t + 0.25).stale, 0) << "after " << edit;
        t += 0.25;
    };
    sprite->setPosition({4, 4});
    pollAfter("moving the sprite");
    root->addSublayer(layerAt({2, 2, 1, 1}));
    pollAfter("a layer drawn after the still part");
    ember->setBackgroundColor(Color{0.1, 0.6, 0.2, 0.5});
    pollAfter("an edit inside the additive group");
    shape->setPosition({2, 4});
    pollAfter("moving the mask");
    pane->removeFromSuperlayer();
    pollAfter("taking a sublayer out of the masked group");
    ember->removeFromSuperlayer();
    pollAfter("taking the additive group's last sublayer");
    root->insertSublayerAbove(box, shelf);
    pollAfter("hanging a layer from another parent in the same order");
    backdrop->setOpacity(0.5);
    pollAfter("an edit of the first still layer");
}

TEST_F(RenderTest, FrameRendererDrawsAfterEachEditEvenOneThatShowsNothing) {
    const LayerRef shown = layerAt({0, 0, 2, 2});
    shown->setContents(solid(1, 1, red));
    const LayerRef clear = layerAt({2, 0, 2, 2});
    clear->setOpacity(0);
    const LayerRef under = layerAt({0, 0, 1, 1});
    under->setBackgroundColor(Color{0, 1, 0, 1});
    clear->addSublayer(under);
    root->addSublayer(shown);
    root->addSublayer(clear);
    FrameRenderer renderer;
    const auto first = renderer.frame(root, 1, 1, opaqueBlack);
    EXPECT_TRUE(renderer.drewLastFrame());

    // Setting what a layer has already is no edit.
    shown->setContents(shown->contents());
    shown->setFrame(shown->frame());
    clear->setOpacity(0);
    renderer.frame(root, 1, 1, opaqueBlack);
    EXPECT_FALSE(renderer.drewLastFrame());

    // The renderer knows edits by the tree's revision alone: moving a layer
    // that cannot show draws once, the same picture.
    under->setPosition({1.5, 1.5});
    const auto moved = renderer.frame(root, 1, 1, opaqueBlack);
    EXPECT_TRUE(renderer.drewLastFrame());
    EXPECT_EQ(*moved, *first);
    renderer.frame(root, 1.5, 1, opaqueBlack);
    EXPECT_FALSE(renderer.drewLastFrame());
}

TEST_F(RenderTest, NearestMagnificationDrawsEachImagePixelAsABlock) {
    // Opaque, clear and half-covered pixels, over a background they blend with.
    const std::vector<Pixel> pixels{red, {}, {0, 128, 0, 128}, {0, 0, 90, 180}, {255, 255, 255, 255}, black};
    auto imageOf = [&](int k) {
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < 2 * k; ++y) {
            for (int x = 0; x < 3 * k; ++x) {
                const Pixel p = pixels[static_cast<std::size_t>(y / k * 3 + x / k)];
                bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
            }
        }
        return raster::Image::make(3 * k, 2 * k, std::move(bytes));
    };
    root->setBounds({0, 0, 40, 20});
    root->setBackgroundColor(Color{0.2, 0.4, 0.6, 1});
    const LayerRef layer = Layer::make();
    layer->setMagnificationFilter(Filter::nearest);
    root->addSublayer(layer);
    const struct {
        int k;         // image pixels a side of each block
        double ppp;    // picture pixels per point
        Point origin;  // where the layer stands, in points
        double opacity;
    } cases[] = {
        {2, 1, {3, 5}, 1}, {4, 1, {7, 1}, 0.6}, {4, 2, {1.5, 2}, 1}, {3, 1, {5, 3}, 0.8}, {8, 0.5, {2, 4}, 1},
    };
    for (const auto& c : cases) {
        layer->setFrame({c.origin.x, c.origin.y, 3 * c.k / c.ppp, 2 * c.k / c.ppp});
        layer->setOpacity(c.opacity);
        layer->setContents(imageOf(1));
        const auto magnified = render(*root, 0, c.ppp, opaqueBlack);
        layer->setContents(imageOf(c.k));  // already at the picture's size
        const auto drawnAsIs = render(*root, 0, c.ppp, opaqueBlack);
        ASSERT_TRUE(magnified && drawnAsIs);
        EXPECT_EQ(*magnified, *drawnAsIs) << c.k << " at " << c.ppp << " pixels a point, opacity " << c.opacity;
    }
}

TEST_F(RenderTest, SceneStillTakesTheLayerOffItsParentAndDrawsItAtTheGivenTime) {
    const LayerRef parent = layerAt({0, 0, 50, 50});
    const LayerRef scene = layerAt({30, 20, 2, 2});
    parent->addSublayer(scene);
    const LayerRef top = layerAt({0, 1, 2, 1});
    top->setBackgroundColor(Color{1, 0, 0, 1});
    scene->addSublayer(top);
    KeyframeAnimation blink;
    blink.keyPath = "opacity";
    blink.values = std::vector<double>{0};
    blink.beginTime = 5;
    blink.duration = 1;
    top->addAnimation(blink, "blink");

    // No pixel: nothing happens to the tree.
    const LayerRef thin = layerAt({0, 0, 0.4, 10});
    parent->addSublayer(thin);
    EXPECT_FALSE(SceneRender::image(thin, 1, 0, opaqueBlack));
    EXPECT_EQ(thin->superlayer(), parent);

    const auto still = SceneRender::image(scene, 2, 1, opaqueBlack);
    EXPECT_FALSE(scene->superlayer());
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width(), 4);
    EXPECT_TRUE(pixelIs(still, 0, 0, red));
    EXPECT_TRUE(pixelIs(still, 3, 1, red));
    EXPECT_TRUE(pixelIs(still, 0, 2, black));
    EXPECT_TRUE(pixelIs(SceneRender::image(scene, 2, 5.5, opaqueBlack), 0, 0, black));
    clock.now = 5.5;
    EXPECT_TRUE(pixelIs(SceneRender::image(scene, 2, std::nullopt, opaqueBlack), 0, 0, black));
}

}  // namespace
}  // namespace kestrovan::layers
