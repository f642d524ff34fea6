/*
 * Draws one fixed scene at a fixed time and compares a hash of its bytes with a stored number, so
 * a change in the rendered pixels fails the test. The scene is built bottom up from plain,
 * gradient, image, masked, filtered and additively blended layers, with one running animation.
 * Time is passed to the render call as a number, so the result does not depend on the real clock.
 */
#include "LayersTestSupport.h"

#include "layers/Render.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kestrovan::layers {
namespace {

using testing::layerAt;
using testing::ManualClock;

// Takes one byte at a time, xor first and then multiply, so the order of the bytes matters as well
// as their values. The product wraps modulo 2 to the 64th, which is defined for unsigned integers.
// Empty input returns the starting value.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// A small pixel-art image: an outlined disc of one colour.
raster::ImageRef disc(int size, raster::Pixel fill) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0;
            const double dy = y + 0.5 - size / 2.0;
            // Squared distance from the centre over the squared radius, which needs no square
            // root. With size 8, pixel (0,0) gives 24.5 / 16 = 1.53 and stays transparent, (1,1)
            // gives 0.78 and is outline, (3,3) gives 0.03 and is fill.
            const double r = (dx * dx + dy * dy) / (size * size / 4.0);
            const raster::Pixel p = r > 1 ? raster::Pixel{} : r > 0.6 ? raster::Pixel{18, 10, 28, 255} : fill;
            bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return raster::Image::make(size, size, std::move(bytes));
}

// Every kind of drawing in one small scene, pinned so that a change to how
// any of it draws shows up.
TEST(SceneHash, ABusySceneDrawsTheSameEveryTime) {
    ManualClock clock;
    Timeline timeline{clock.clock()};
    Timeline::Scope scope{timeline};
    const LayerRef root = layerAt({0, 0, 64, 24});
    root->setBackgroundColor(Color{0.1, 0.1, 0.25, 1});
    root->setMasksToBounds(true);

    const auto sky = GradientLayer::make();
    sky->setFrame({0, 8, 64, 16});
    sky->setColors({{0.9, 0.5, 0.3, 1}, {0.2, 0.2, 0.5, 0}});
    root->addSublayer(sky);

    const LayerRef sun = layerAt({40, 10, 12, 12});
    sun->setContents(disc(6, {255, 230, 150, 255}));
    sun->setMagnificationFilter(Filter::nearest);
    const LayerRef skyline = layerAt({0, 0, 64, 24});
    skyline->setContents(raster::Image::make(2, 1, {0, 0, 0, 255, 0, 0, 0, 0}));
    skyline->setMagnificationFilter(Filter::nearest);
    sun->setMask(skyline);
    root->addSublayer(sun);

    const LayerRef hero = layerAt({8, 2, 16, 16});
    hero->setContents(disc(8, {200, 210, 240, 255}));
    hero->setMagnificationFilter(Filter::nearest);
    hero->setFilters({ColorMatrix{"tint", {0.5, 0, 0, 0}, {0, 0.4, 0, 0}, {0, 0, 0.9, 0}}});
    root->addSublayer(hero);

    const LayerRef spirit = layerAt({28, 10, 8, 8});
    spirit->setContents(disc(4, {255, 150, 70, 255}));
    spirit->setMagnificationFilter(Filter::nearest);
    const LayerRef glow = layerAt({-4, -4, 16, 16});
    glow->setContents(disc(8, {120, 60, 20, 255}));
    glow->setCompositing(Compositing::addition);
    glow->setOpacity(0.7);
    spirit->addSublayer(glow);
    spirit->setZPosition(1);
    root->addSublayer(spirit);
    // Four values over 4/12 s from time 1, so the render at 1 + 2/12 falls half way through the
    // first pass.
    KeyframeAnimation bob;
    bob.keyPath = "position.y";
    bob.values = std::vector<double>{0, 1, 2, 1};
    bob.additive = true;
    bob.duration = 4.0 / 12;
    bob.repeatCount = repeatForever;
    bob.beginTime = 1;
    spirit->addAnimation(bob, "loop");

    const LayerRef ground = layerAt({0, 0, 64, 3});
    ground->setBackgroundColor(Color{0.25, 0.18, 0.12, 1});
    ground->setOpacity(0.9);
    root->addSublayer(ground);

    const auto image = render(*root, 1 + 2.0 / 12, 2, {0, 0, 0, 1});
    ASSERT_TRUE(image);
    // A deliberate change to the drawing needs a new number here. A mismatch tells only that some
    // byte differs, not which one.
    EXPECT_EQ(fnv1a(image->bytes()), 7127972963476561773u);
    // Composed premultiplied through and through: the checking maker takes the bytes as they are.
    EXPECT_TRUE(raster::Image::make(image->width(), image->height(), image->bytes()));
}

}  // namespace
}  // namespace kestrovan::layers
