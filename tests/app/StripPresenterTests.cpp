#include "app/HeadlessGame.h"
#include "app/ShellFakes.h"
#include "app/StripPresenter.h"

#include "layers/Render.h"
#include "layers/Timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

constexpr double frame = 1.0 / 60;

// A square whose opacity halves at `change`.
layers::LayerRef changingAt(double change) {
    layers::LayerRef root = layers::Layer::make();
    root->setFrame({0, 0, 4, 4});
    root->setBackgroundColor(layers::Color{1, 1, 1, 1});
    layers::KeyframeAnimation half;
    half.keyPath = "opacity";
    half.values = std::vector<double>{0.5};
    half.beginTime = change;
    half.duration = 1;
    root->addAnimation(half, "half");
    return root;
}

// On a timeline counted in frames the strip is asked back when the clock
// reaches the frame that shows the next change, however far into its frame
// the clock was when the picture was drawn, and never sooner than a frame on.
TEST(StripPresenter, AsksForThePictureAtTheFrameThatShowsTheNextChange) {
    double clock = 600 * frame + 0.004;
    layers::Timeline timeline([&] { return clock; }, nullptr, frame);
    layers::Timeline::Scope scope(timeline);
    FakeStripWindow strip;
    StripPresenter presenter(strip, [&] { return timeline.now(); });
    struct Case {
        double change;
        double wait;
    };
    const Case cases[] = {
        {603 * frame, 3 * frame - 0.004},          // on a frame's start
        {603 * frame + 0.003, 4 * frame - 0.004},  // inside a frame: the next one
        {600 * frame + 0.01, frame - 0.004},       // in the current frame: the next one
        {601 * frame + 0.001, 2 * frame - 0.004},
    };
    for (const Case& c : cases) {
        presenter.setRoot(changingAt(c.change), 1);
        EXPECT_NEAR(strip.nextChange, c.wait, 1e-9) << c.change;
    }
}

// Frame after frame of a game under way, the sky following the sun, the
// strip's picture is the whole tree drawn at that moment: drawing only what
// can change from what stays leaves nothing out and keeps nothing back.
TEST(StripPresenter, EachPictureOfAGameIsTheWholeTreeDrawnAtItsMoment) {
    HeadlessGame game({.heroClass = HeroClass::mage, .seed = 5});
    int differing = 0;
    for (int step = 1; step <= 25 * 60; ++step) {
        game.advanceTo(HeadlessGame::start + step / 60.0);
        const raster::ImageRef shown = game.frame();
        const raster::ImageRef whole =
            layers::render(*game.scene().layer(), game.timeline().now(), 1, layers::Color{0, 0, 0, 1});
        ASSERT_TRUE(shown && whole);
        if (!(*shown == *whole)) {
            ADD_FAILURE() << "the picture at " << game.timeline().now() << " is not the whole drawing";
            if (++differing == 3) {
                return;
            }
        }
    }
}

}  // namespace
}  // namespace kestrovan
