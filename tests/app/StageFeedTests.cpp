/*
 * Checks a feed that stands between the game's controller and a stage, using a stage that writes
 * down each call as a line of text. The fixture makes a controller with a fixed dice roll and an
 * environment whose clock and reduce-motion setting the tests hold. A panel feed is taken through
 * land, attach, rest and listen in that order, after which ticks of the controller reach the stage
 * by themselves; a strip feed never listens and is handed its batches through play. The tests then
 * compare the exact order of the recorded calls, so adding, dropping or moving a call in the feed
 * fails them. The last test draws a real panel picture instead.
 */
#include "app/StageFeed.h"
#include "backdrop/LandPalettes.h"
#include "backdrop/LandStill.h"
#include "game/GameFixtures.h"
#include "game/MonotonicClock.h"
#include "hibit/ArtLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Records what the feed asks of its scene, one line a call.
struct RecordingScene final : Stage {
    // Emptied by take(), so each check sees just the calls made since the last one. The two lists
    // below are not emptied by it and grow until a test clears them.
    std::vector<std::string> calls;
    std::vector<std::vector<SceneCommand>> batches;
    // The exact time of each batch. The line in calls has it cut to a whole number, so 42.08 and
    // 42.0 would both read "apply at 42".
    std::vector<double> playedAt;

    static std::string flag(bool b) { return b ? "true" : "false"; }
    void setReduceMotion(bool reduceMotion) override { calls.push_back("reduceMotion " + flag(reduceMotion)); }
    void setAppearance(const Appearance& appearance) override {
        // Only the size is written down, so two appearances of the same size look alike in the
        // calls.
        calls.push_back("appearance " + std::to_string(appearance.size()));
    }
    void setLand(const LandStill&, bool animated) override { calls.push_back("land " + flag(animated)); }
    void setSky(const std::optional<SkyRender>& render, bool animated) override {
        calls.push_back("sky " + (render ? std::to_string(render->revision) : std::string("none")) + " " +
                        flag(animated));
    }
    void sync(const GameState&, bool resting) override { calls.push_back("sync " + flag(resting)); }
    // Badges equal to a default value read "clear", which tells a stage being emptied from one
    // being given the state's badges.
    void setBadges(const Badges& badges) override { calls.push_back(badges == Badges{} ? "clear" : "badges"); }
    void setRunning(bool running) override { calls.push_back("running " + flag(running)); }
    void apply(const std::vector<SceneCommand>& commands, double now) override {
        calls.push_back("apply at " + std::to_string(static_cast<int>(now)));
        batches.push_back(commands);
        playedAt.push_back(now);
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    // What the feed never asks of a stage.
    const layers::LayerRef& layer() const override { return root; }
    void showUnknownHero() override { calls.push_back("unknown hero"); }
    bool skyEnabled() const override { return false; }
    StripShape stripShape() const override { return {}; }
    void setStripShape(StripShape) override { calls.push_back("strip shape"); }
    std::optional<double> bossReadySince() const override { return std::nullopt; }
    void carryOver(const Stage*) override { calls.push_back("carry over"); }
    void setSpecialClock(SpecialGate::Clock) override { calls.push_back("special clock"); }
    // layer() hands out a reference, so the layer has to live as long as the scene.
    layers::LayerRef root = layers::Layer::make();
};

SkyRender sky(std::int64_t revision, bool fade) {
    SkyRender render;
    render.revision = revision;
    render.fade = fade;
    return render;
}

std::optional<PanelLandChange> land(std::int64_t revision, bool fromBatch) {
    // Baked once, without palettes, and shared by each call. The recording stage ignores the
    // picture, so only the revision and the fromBatch flag matter to these tests.
    static const std::shared_ptr<const LandStill> still = LandStill::bake(nullptr, Land::forest);
    return PanelLandChange{LandChange{Land::forest, fromBatch, revision}, still};
}

// Members are destroyed in reverse order, so the feed, declared last, lets go of its pointer
// before the scene, the controller and the observer it works with. Keep it below them.
struct FeedFixture : ::testing::Test {
    StageFeed::Environment environment;
    std::shared_ptr<GameController> controller;
    std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
    bool reduceMotion = false;
    std::function<void()> motionObserver;
    int motionObserversRemoved = 0;
    std::shared_ptr<StageFeed> feed;

    FeedFixture() {
        GameState state(HeroClass::warrior, 9);
        state.run.gold = 1e6;
        // Nothing here runs by itself: the wall time stands still and the dice roll is always 5,
        // so batches come from the tests' own calls to tick.
        controller = std::make_shared<GameController>(
            nullptr, std::make_shared<ManualMonotonicClock>(), [] { return fixtures::at(fixtures::baseTime); },
            start_state::Run{fixtures::saveOf(std::move(state)), std::nullopt}, std::nullopt,
            GameRandomness{[] { return 5u; }, SinkID::random});
        environment.reduceMotion = [this] { return reduceMotion; };
        // Stands in for the desktop's notice of a changed setting. The observer is kept so that a
        // test can fire it by hand, and the function handed back is what the feed calls to end the
        // watch; the count shows that it did so once.
        environment.observeReduceMotion = [this](std::function<void()> observer) {
            motionObserver = std::move(observer);
            return std::function<void()>([this] {
                motionObserver = nullptr;
                ++motionObserversRemoved;
            });
        };
        // 42 seconds are exactly 504 steps of a twelfth, so rounding down to a step leaves the
        // time as it is and batches read "apply at 42".
        environment.now = [] { return 42.0; };
        feed = StageFeed::make(StageFeed::panel, controller, environment);
    }

    // A feed of the strip's kind instead, on a stage of its own.
    std::shared_ptr<StageFeed> stripFeed(const std::shared_ptr<RecordingScene>& stage) {
        // The strip does not listen to the controller, so a tick alone never reaches its stage.
        // The calls of its opening are thrown away here, and tests see only what they cause.
        auto strip = StageFeed::make(StageFeed::strip, controller, environment);
        strip->attach(stage, std::nullopt);
        strip->show(false, true);
        stage->take();
        return strip;
    }

    void start(bool resting = false, bool restLoops = false, std::optional<PanelLandChange> landChange = {},
               std::optional<SkyRender> render = {}) {
        // The land is set before there is a stage, so it makes no call yet; attach hands it over.
        // Listening comes last, when the stage is already built and no batch can arrive ahead of
        // its first sync.
        feed->setLand(landChange);
        feed->attach(scene, render);
        feed->showResting(resting, restLoops);
        feed->listen();
    }
};

TEST_F(FeedFixture, StartingBuildsTheStageAndEveryBatchReachesItUntilStop) {
    // The first five calls come from attach and the last four from showResting. The sky asks for a
    // fade but is given without one, since the stage has nothing older to fade from.
    start(false, false, land(3, true), sky(7, true));
    // A land present at the start is never animated.
    EXPECT_EQ(scene->take(),
              (std::vector<std::string>{"land false", "sky 7 false", "appearance 0", "carry over", "reduceMotion false",
                                        "appearance 0", "sync false", "clear", "running true"}));
    controller->tick(1);
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"apply at 42"}));

    feed->stop();
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"running false"}));
    EXPECT_EQ(feed->stage(), nullptr);
    EXPECT_EQ(motionObserversRemoved, 1);
    // The controller goes on running after the stop, so a sink left behind would show up as
    // another "apply" line.
    controller->tick(3);
    EXPECT_TRUE(scene->calls.empty());
    // Nothing needs the scene any more.
    feed->setResting(true, false);
    feed->setSky(sky(8, false));
    EXPECT_TRUE(scene->calls.empty());
}

// A batch is played from the start of the art's step (a twelfth of a
// second) that media time is in, and the stage's own clock says the same,
// so a batch that the game's timer fires a few frames into a step begins in
// step with the loops already running.
TEST_F(FeedFixture, BatchesAndTheStagesClockKeepToTheArtsSteps) {
    const double step = 1.0 / 12;
    struct Case {
        double now;
        double played;
    };
    // Compared for exact equality. Four frames of sixty are 0.0667 s, still short of the 0.0833 s
    // step, so the time falls back to 42. The reading a billionth below step 506 must stay as it
    // is: plain rounding down would send it back a whole step, to 505.
    const Case cases[] = {
        {42.0, 42.0},                            // on a step
        {42.0 + 2.0 / 60, 42.0},                 // two frames of sixty into it
        {42.0 + 4.0 / 60, 42.0},                 // the step's last frame
        {505 * step, 505 * step},                // a step that is no whole second
        {506 * step - 1e-9, 506 * step - 1e-9},  // a step as a clock of frames may give it
        {0.01, 0.0},
    };
    double now = 0;
    environment.now = [&now] { return now; };
    // The fixture's feed was made with the clock fixed at 42, so a new one is needed for the
    // changed clock to be used.
    feed = StageFeed::make(StageFeed::panel, controller, environment);
    start();
    const std::function<double()> clock = feed->stageClock();
    for (const Case& c : cases) {
        now = c.now;
        // With the old time gone, a size of one proves that this tick played exactly one batch.
        scene->playedAt.clear();
        controller->tick(1);
        ASSERT_EQ(scene->playedAt.size(), 1u);
        EXPECT_EQ(scene->playedAt.front(), c.played) << "at " << c.now;
        EXPECT_EQ(clock(), c.played) << "at " << c.now;
    }
}

TEST_F(FeedFixture, AFeedDroppedWithoutStopLeavesNoSinkBehind) {
    start();
    scene->take();
    // The controller and the scene live on in the fixture. If the controller's sink kept the feed
    // alive, the stage would not be told to stop and the tick would add an "apply" line.
    feed.reset();
    controller->tick(2);
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"running false"}));
}

TEST_F(FeedFixture, ThePanelPlaysEveryEffectOfABatchAndTheStripSixWithItsBadges) {
    start();
    scene->take();
    const auto stripStage = std::make_shared<RecordingScene>();
    const auto strip = stripFeed(stripStage);
    GameEvents events;
    std::optional<GameState> after;
    // Catches the very batch and state that the panel's feed receives, so that the strip and the
    // two choreographers below work from the same input.
    controller->addSink([&](const GameEvents& e, const GameState& s) {
        events = e;
        after = s;
    });
    // A long batch of fighting holds far more than the strip's six effects.
    controller->tick(600);
    ASSERT_TRUE(after);
    strip->play(events, *after);
    const double maxHealth = controller->snapshot()->heroMaxHealth;
    const auto unlimited = Choreographer(std::numeric_limits<std::int64_t>::max()).commands(events, *after, maxHealth);
    const auto six = Choreographer(6).commands(events, *after, maxHealth);
    // Guards the test itself: if the batch held six effects or fewer, both limits would give the
    // same commands and the sizes below would prove nothing.
    EXPECT_GT(unlimited.size(), six.size());
    ASSERT_EQ(scene->batches.size(), 1u);
    EXPECT_EQ(scene->batches.front().size(), unlimited.size());
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"apply at 42"}));
    ASSERT_EQ(stripStage->batches.size(), 1u);
    EXPECT_EQ(stripStage->batches.front().size(), six.size());
    EXPECT_EQ(stripStage->take(), (std::vector<std::string>{"apply at 42", "badges"}));
}

// Both feeds get the same event by hand. The strip syncs after it has played the batch, and its
// badges come last; the panel stops at the batch.
TEST_F(FeedFixture, OnlyTheStripSyncsToTheNewRunAfterARebirth) {
    start();
    scene->take();
    const auto stripStage = std::make_shared<RecordingScene>();
    const auto strip = stripFeed(stripStage);
    const GameEvents rebirth{event::Rebirthed{3, HeroClass::mage}};
    const GameState state = controller->engine()->state;
    feed->play(rebirth, state);
    strip->play(rebirth, state);
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"apply at 42"}));
    EXPECT_EQ(stripStage->take(), (std::vector<std::string>{"apply at 42", "sync false", "badges"}));
}

TEST_F(FeedFixture, ANewStageStopsTheOldOneAndTakesItsCueLandAndSkyWithoutAnimation) {
    const auto first = std::make_shared<RecordingScene>();
    const auto strip = stripFeed(first);
    // Moving the revision makes no call on the stage. It only tells the feed how far the land has
    // come, ahead of the picture that setLand brings.
    strip->setLandRevision(4);
    strip->setLand(land(4, true));
    strip->setSky(sky(2, true));
    // Built before the land moved: the land is animated and the sky fades.
    EXPECT_EQ(first->take(), (std::vector<std::string>{"land true", "sky 2 true"}));

    const auto second = std::make_shared<RecordingScene>();
    // The feed remembers land 4 and gives it to the new stage itself; only the sky is passed in.
    // The old stage gets nothing but the order to stop.
    strip->attach(second, sky(3, true));
    EXPECT_EQ(first->take(), (std::vector<std::string>{"running false"}));
    EXPECT_EQ(second->take(), (std::vector<std::string>{"land false", "sky 3 false", "appearance 0", "carry over",
                                                        "reduceMotion false"}));
    // Built at the land reached: a sky fades again only once the land moves on,
    // even before its still is baked.
    strip->setSky(sky(4, true));
    strip->setLandRevision(5);
    strip->setSky(sky(5, true));
    EXPECT_EQ(second->take(), (std::vector<std::string>{"sky 4 false", "sky 5 true"}));
    controller->tick(1);
    EXPECT_TRUE(second->calls.empty()) << "the strip's batches come from its owner";
}

TEST_F(FeedFixture, SkyAndLandFollowTheirRevisions) {
    start(false, false, land(3, false), sky(1, false));
    scene->take();
    // The steps build on one another, so their order matters. A revision already applied is
    // ignored whatever its flags say. The stage was built at land 3, which is why sky 2 may not
    // fade; once land 4 has come, sky 3 may, and sky 4 does not because its own flag says no.
    const struct {
        std::function<void()> step;
        std::vector<std::string> calls;
    } steps[] = {
        {[&] { feed->setSky(sky(1, true)); }, {}},               // the same revision twice
        {[&] { feed->setSky(std::nullopt); }, {}},               // no render keeps the last sky
        {[&] { feed->setSky(sky(2, true)); }, {"sky 2 false"}},  // no new land yet: no fade
        {[&] { feed->setLand(land(3, true)); }, {}},             // applied already
        {[&] { feed->setLand(std::nullopt); }, {}},
        {[&] { feed->setLand(land(4, true)); }, {"land true"}},  // from play: animated
        {[&] { feed->setSky(sky(3, true)); }, {"sky 3 true"}},   // after a land change: fades
        {[&] { feed->setSky(sky(4, false)); }, {"sky 4 false"}},
        {[&] { feed->setLand(land(5, false)); }, {"land false"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].step();
        EXPECT_EQ(scene->take(), steps[i].calls);
    }
}

TEST_F(FeedFixture, RestRebuildsTheStageAndTheLoopsAloneOnlyRunOrStop) {
    start(true, false);
    EXPECT_EQ(scene->take(),
              (std::vector<std::string>{"sky none false", "appearance 0", "carry over", "reduceMotion false",
                                        "appearance 0", "sync true", "clear", "running false"}));
    // The stage runs unless it rests without loops. A change of rest sends appearance, sync,
    // badges and running again, while a change of loops alone sends just running, even if the
    // value stays true as in the fourth step. The same pair twice sends nothing.
    const struct {
        bool resting;
        bool loops;
        std::vector<std::string> calls;
    } steps[] = {
        {true, true, {"running true"}},
        {true, true, {}},
        {false, true, {"appearance 0", "sync false", "clear", "running true"}},
        {false, false, {"running true"}},
        {true, false, {"appearance 0", "sync true", "clear", "running false"}},
    };
    for (const auto& s : steps) {
        feed->setResting(s.resting, s.loops);
        EXPECT_EQ(scene->take(), s.calls) << s.resting << s.loops;
    }
}

TEST_F(FeedFixture, ReduceMotionFollowsTheDesktopWhileShown) {
    reduceMotion = true;
    start();
    const std::vector<std::string> opening = scene->take();
    EXPECT_NE(std::find(opening.begin(), opening.end(), "reduceMotion true"), opening.end());
    reduceMotion = false;
    // Calling an empty std::function throws, so the test ends here if the feed never registered
    // its observer.
    ASSERT_TRUE(motionObserver);
    // The observer carries no value: the feed has to read the environment's setting again to learn
    // that it is now false.
    motionObserver();
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"reduceMotion false"}));
    feed->stop();
    EXPECT_FALSE(motionObserver);
}

// Without a run there is no state to sync, so the opening lacks the second appearance and the sync
// that the other openings have. The one appearance left comes from attach.
TEST_F(FeedFixture, WithoutAGameTheStageOnlyClearsItsBadgesAndRuns) {
    controller = std::make_shared<GameController>(
        nullptr, std::make_shared<ManualMonotonicClock>(), [] { return fixtures::at(fixtures::baseTime); },
        start_state::ChooseClass{}, std::nullopt, GameRandomness{[] { return 5u; }, SinkID::random});
    feed = StageFeed::make(StageFeed::panel, controller, environment);
    start();
    // The hero of no known class is the strip's to ask for.
    EXPECT_EQ(scene->take(), (std::vector<std::string>{"sky none false", "appearance 0", "carry over",
                                                       "reduceMotion false", "clear", "running true"}));
}

TEST(PanelSceneStill, DrawsTheStageAtTwoPixelsAPoint) {
    ArtLibrary library(std::filesystem::path(KESTROVAN_RESOURCE_DIR) / "Art");
    const auto& palettes = LandPalettes::bundled();
    ASSERT_TRUE(palettes);
    const raster::ImageRef image =
        panelSceneStill(GameState(HeroClass::mage, 3), {}, library, false, LandStill::bake(&*palettes, Land::forest));
    ASSERT_TRUE(image);
    // At two pixels a point these are 438 by 144 points.
    EXPECT_EQ(image->width(), 876);
    EXPECT_EQ(image->height(), 288);
    // The land and the hero are drawn under a black sky, not a black box.
    int lit = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const raster::Pixel p = image->pixel(x, y);
            lit += std::max({p.r, p.g, p.b}) > 24 ? 1 : 0;
        }
    }
    // A pixel counts as lit if its brightest channel is above 24. Of the 252288 pixels more than
    // 21024 must be, which an almost empty picture cannot reach.
    EXPECT_GT(lit, image->width() * image->height() / 12);
}

}  // namespace
}  // namespace kestrovan
