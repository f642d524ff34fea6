/*
 * Drives two scene views over separate but equal games and compares the pictures they hold, so a
 * difference can only come from what was done to one of them. Both read one hand-set clock: a test
 * sets the time, draws both views, and may tick only the played game in between. Frame and texture
 * counters show when drawing was skipped, and a real window is used where textures or on-screen
 * colours matter.
 */
#include "base/Resources.h"
#include "layers/Timeline.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelTestSupport.h"
#include "panel/SceneView.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrovan {
namespace {

ArtLibrary& sceneLibrary() {
    // One library serves both views and outlives each test, because the inputs hold only a plain
    // pointer to it.
    static ArtLibrary library(resourceRoot() / "Art");
    return library;
}

// Two live views over two copies of one game, on one fake media clock.
struct TwoScenes {
    // Declared before the timeline, whose lambda reads it through `this`; that capture also means
    // the struct must stay where it was built. The views come last, so they are destroyed before
    // the clock, timeline and controllers they were started with.
    double t = 100;
    layers::Timeline timeline{[this] { return t; }};
    layers::Timeline::Scope scope{timeline};
    std::shared_ptr<GameController> played = fixtures::controllerOf(fixtures::panelGame());
    std::shared_ptr<GameController> idle = fixtures::controllerOf(fixtures::panelGame());
    SceneView playedView;
    SceneView idleView;

    explicit TwoScenes(bool resting = false) {
        testing::guiApplication();
        StageFeed::Environment environment;
        environment.now = [this] { return t; };
        playedView.start(inputs(played, resting), environment, timeline);
        idleView.start(inputs(idle, resting), environment, timeline);
    }

    static SceneInputs inputs(const std::shared_ptr<GameController>& controller, bool resting) {
        SceneInputs inputs;
        inputs.controller = controller;
        inputs.library = &sceneLibrary();
        inputs.appearance = controller->appearance();
        inputs.resting = resting;
        return inputs;
    }

    void drawAt(double time) {
        // The clock moves before either view draws, so both frames belong to the same moment.
        t = time;
        playedView.drawFrame();
        idleView.drawFrame();
    }

    // Ticks the played game until the hero attacks.
    bool playAnAttack() {
        bool attacked = false;
        // The sink captures a local by reference, so it has to be removed before this method
        // returns. Once true, the flag stays true through later batches of events, and the loop
        // gives up after 30 ticks, returning false.
        const SinkID sink = played->addSink([&](const GameEvents& events, const GameState&) {
            attacked = attacked || std::any_of(events.begin(), events.end(), [](const GameEvent& event) {
                           return std::holds_alternative<event::HeroAttacked>(event);
                       });
        });
        for (int tick = 0; tick < 30 && !attacked; ++tick) {
            played->tick(1);
        }
        played->removeSink(sink);
        return attacked;
    }
};

bool same(const raster::ImageRef& a, const raster::ImageRef& b) {
    // Compares the images themselves, so equal pictures from two renderers match; a missing
    // picture equals nothing, not even another missing one.
    return a && b && *a == *b;
}

TEST(SceneViewTest, AnAttackChangesTheFrameAndNothingElseDoes) {
    TwoScenes scenes;
    ASSERT_TRUE(scenes.playedView.picture());
    EXPECT_TRUE(same(scenes.playedView.picture(), scenes.idleView.picture()));

    // Drawn again at the same moment, once the start's completions have run,
    // nothing is drawn anew.
    scenes.playedView.drawFrame();
    const raster::ImageRef first = scenes.playedView.picture();
    const auto drawn = scenes.playedView.renderer().framesDrawn();
    scenes.playedView.drawFrame();
    EXPECT_EQ(scenes.playedView.picture(), first);
    EXPECT_EQ(scenes.playedView.renderer().framesDrawn(), drawn);

    // The same idle scene at the same later moment draws the same picture.
    scenes.drawAt(100.4);
    EXPECT_TRUE(same(scenes.playedView.picture(), scenes.idleView.picture()));

    // Only the played game is ticked, so the idle view remains the reference for the frame at
    // 100.7.
    ASSERT_TRUE(scenes.playAnAttack());
    scenes.drawAt(100.7);
    EXPECT_FALSE(same(scenes.playedView.picture(), scenes.idleView.picture()));
}

TEST(SceneViewTest, ARestingSceneWithoutLoopsIsNeverDrawnAgain) {
    TwoScenes scenes(true);
    ASSERT_TRUE(scenes.playedView.picture());
    // No finite time for the next change means the renderer has nothing left to animate.
    EXPECT_FALSE(std::isfinite(scenes.playedView.renderer().nextChange()));

    QQuickWindow window;
    scenes.playedView.setParentItem(window.contentItem());
    window.resize(438, 144);
    window.show();
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const int textures = scenes.playedView.texturesMade();
    EXPECT_EQ(textures, 1);
    const auto drawn = scenes.playedView.renderer().framesDrawn();

    // Time passes and the game goes on; the resting scene plays none of it.
    scenes.playAnAttack();
    scenes.drawAt(160);
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(scenes.playedView.renderer().framesDrawn(), drawn);
    EXPECT_EQ(scenes.playedView.texturesMade(), textures);

    // Turning the loops on starts the idle animation: frames change again.
    scenes.playedView.update([&] {
        SceneInputs inputs = TwoScenes::inputs(scenes.played, true);
        inputs.restLoops = true;
        return inputs;
    }());
    // Also accepts an update that has drawn nothing yet; the frame at 161 must then raise the
    // count.
    EXPECT_TRUE(std::isfinite(scenes.playedView.renderer().nextChange()) ||
                scenes.playedView.renderer().framesDrawn() == drawn);
    scenes.drawAt(161);
    EXPECT_GT(scenes.playedView.renderer().framesDrawn(), drawn);
    scenes.playedView.setParentItem(nullptr);
}

// The box shows the picture's own colours: its premultiplied red, green and
// blue land where the picture has them, a translucent one over black.
TEST(SceneViewTest, TheBoxShowsThePicturesColours) {
    testing::guiApplication();
    const int width = static_cast<int>(SceneHostView::boxWidth);
    const int height = static_cast<int>(SceneHostView::boxHeight);
    const std::vector<std::vector<std::uint8_t>> bands{
        {200, 10, 20, 255}, {30, 180, 40, 255}, {50, 60, 170, 255}, {100, 0, 50, 128}};
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Splits the width into four equal bands: at a width of 400, x = 99 gives 396 / 400 =
            // 0 and x = 100 gives band 1.
            const auto& band = bands[static_cast<std::size_t>(x * 4 / width)];
            bytes.insert(bytes.end(), band.begin(), band.end());
        }
    }
    SceneHostView host;
    host.show(raster::Image::make(width, height, std::move(bytes)));
    QQuickWindow window;
    // Black adds nothing beneath the translucent band, so its premultiplied 100, 0, 50 must appear
    // unchanged. Multiplying by the alpha of 128 a second time would show a red of about 50.
    window.setColor(Qt::black);
    host.setParentItem(window.contentItem());
    window.resize(width, height);
    window.show();
    const QImage shown = window.grabWindow();
    ASSERT_EQ(shown.size(), QSize(width, height));
    for (std::size_t band = 0; band < bands.size(); ++band) {
        // Samples the middle of each band, away from its edges: at a width of 400 that is x = 50,
        // 150, 250 and 350.
        const QColor colour = shown.pixelColor(static_cast<int>((2 * band + 1) * width / 8), height / 2);
        EXPECT_EQ(colour.red(), bands[band][0]) << band;
        EXPECT_EQ(colour.green(), bands[band][1]) << band;
        EXPECT_EQ(colour.blue(), bands[band][2]) << band;
    }
    host.setParentItem(nullptr);
}

TEST(SceneViewTest, StoppingRemovesTheSinkAndTheScene) {
    TwoScenes scenes;
    scenes.playedView.stop();
    EXPECT_EQ(scenes.playedView.feed(), nullptr);
    // The last picture outlives the stop, and neither an attack nor a later draw may replace it.
    const raster::ImageRef last = scenes.playedView.picture();
    scenes.playAnAttack();
    scenes.drawAt(101);
    EXPECT_EQ(scenes.playedView.picture(), last);
}

}  // namespace
}  // namespace kestrovan
