// The running game's coordinator over the headless services: the panel's
// open and close rules, the strip's scene and status item, placement reports,
// the game's start and the exit save.

#include "app/AppCoordinator.h"
#include "app/HeadlessServices.h"

#include "base/AtomicFile.h"
#include "core/SaveStore.h"
#include "layers/Timeline.h"
#include "platform/MemoryUserDefaults.h"
#include "raster/Png.h"
#include "scene/StageProbe.h"
#include "support/TempFolder.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace kestrovan {
namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().lexically_relative(folder).string()] = bytes.str();
        }
    }
    return files;
}

class Coordinator : public ::testing::Test {
protected:
    void start(std::optional<DebugStage> debugStage = std::nullopt, std::optional<DebugLand> debugLand = std::nullopt) {
        app.reset();
        scope.reset();
        shell = std::make_unique<HeadlessServices>();
        settings = std::make_shared<DisplaySettings>(defaults);
        AppServices services = shell->services(settings, folder.path());
        services.debugStage = debugStage;
        services.debugLand = debugLand;
        timeline = std::make_unique<layers::Timeline>([this] { return shell->uptime; });
        scope = std::make_unique<layers::Timeline::Scope>(*timeline);
        app = std::make_unique<AppCoordinator>(std::move(services));
        shell->settle();
    }
    void TearDown() override {
        app.reset();
        scope.reset();
    }
    void newGame() {
        app->controller()->startNewGame(HeroClass::warrior);
        shell->panelState->onNewGame();
    }
    // The probe reports the placement it has, with these flags.
    void report(bool known, bool tall) { app->probe().onChange(*app->probe().result(), known, tall); }
    void advance(double seconds) { shell->advance(seconds); }

    // The exit save as the program's handler runs it from exit(), checked
    // there: the process has no later point to look at the file.
    static void saveAtExit() {
        exiting->app->saveWithoutDisplay();
        const std::optional<SaveFile> save = SaveStore(exiting->folder.path()).peek();
        if (save && save->rest.balance > 0 && save->rest == exiting->app->controller()->rest()) {
            std::cerr << "the rest span is in the save\n";
        }
        std::filesystem::remove_all(exiting->folder.path());
    }
    static inline Coordinator* exiting = nullptr;
    static constexpr GameController::Field allFields[] = {
        GameController::Field::engine,        GameController::Field::rest,        GameController::Field::mana,
        GameController::Field::agentStatuses, GameController::Field::runEndDates, GameController::Field::appearance,
        GameController::Field::snapshot,      GameController::Field::message};

    testing::TempFolder folder;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<DisplaySettings> settings;
    std::unique_ptr<HeadlessServices> shell;
    std::unique_ptr<layers::Timeline> timeline;
    std::unique_ptr<layers::Timeline::Scope> scope;
    std::unique_ptr<AppCoordinator> app;
};

TEST_F(Coordinator, FirstLaunchPlacesTheStripAndWaitsForTheClassChoiceBeforeTheClockRuns) {
    start();
    ASSERT_TRUE(app->stripFrame());
    EXPECT_EQ(*app->stripFrame(), (Rect{850, 1080 - 6 - 35, 220, 35}));
    EXPECT_TRUE(shell->strip->isOnScreen());
    EXPECT_EQ(shell->hotspot->frame, *app->stripFrame());
    ASSERT_TRUE(app->scene());
    EXPECT_GT(shell->strip->framesShown, 0);
    EXPECT_FALSE(app->controller()->engine());
    EXPECT_FALSE(app->clock().running());

    newGame();
    EXPECT_TRUE(app->clock().running());
    EXPECT_TRUE(app->sceneLive());
    const std::int64_t shown = shell->strip->framesShown;
    advance(3);
    EXPECT_GT(app->controller()->engine()->state.run.ticks, 0);
    EXPECT_GT(shell->strip->framesShown, shown);

    // The strip shows the battle at the screen's pixels, not a black box; the
    // picture is kept beside the test for review.
    ASSERT_TRUE(shell->strip->frame);
    const raster::Image& picture = *shell->strip->frame;
    EXPECT_EQ(picture.width(), 220);
    EXPECT_EQ(picture.height(), 35);
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t* pixel = picture.row(y) + 4 * static_cast<std::size_t>(x);
            lit += pixel[0] + pixel[1] + pixel[2] > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, picture.width() * picture.height() / 4);
    const auto review = std::filesystem::current_path() / "coordinator";
    std::filesystem::create_directories(review);
    EXPECT_FALSE(writeFileAtomically(review / "strip-after-3s.png", raster::encodePng(picture)));
}

TEST_F(Coordinator, HoverOpensAfterADelayWithoutFocusAndLeavingClosesAfterAnother) {
    start();
    // Leaving before the delay cancels the open.
    shell->hotspot->hoverBegan();
    EXPECT_EQ(shell->panel->prepared, 1) << "the panel gets ready while the pointer rests";
    advance(0.2);
    shell->hotspot->hoverEnded();
    advance(0.5);
    EXPECT_FALSE(shell->panel->isOpen());

    shell->hotspot->hoverBegan();
    // The dwell lasts its 0.3 s: not over a moment before.
    advance(0.29);
    EXPECT_FALSE(shell->panel->isOpen());
    advance(0.02);
    ASSERT_TRUE(shell->panel->isOpen());
    EXPECT_FALSE(shell->panel->isKey());
    EXPECT_TRUE(shell->panelState->isOpen());

    // A click on the hotspot makes the shown panel key.
    shell->hotspot->clicked();
    EXPECT_TRUE(shell->panel->isKey());

    shell->hotspot->hoverEnded();
    advance(0.35);
    EXPECT_TRUE(shell->panel->isOpen());
    advance(0.1);
    EXPECT_FALSE(shell->panel->isOpen());
    EXPECT_FALSE(shell->panelState->isOpen());
}

// Opened from the menu (or a second launch) the panel maps already taking
// the keyboard: a window that maps refusing it and asks for it a moment later
// loses it again to the window that had it under some window managers
// (fluxbox). A hover still opens it without.
TEST_F(Coordinator, ThePanelOpenedFromTheMenuMapsTakingTheKeyboard) {
    start();
    shell->tray->openPanel();
    ASSERT_TRUE(shell->panel->isOpen());
    EXPECT_TRUE(shell->panel->isKey());
    EXPECT_EQ(shell->panel->shownWithKeyboard, std::vector<bool>{true});

    shell->panel->close();
    shell->panelState->setIsOpen(false);
    shell->hotspot->hoverBegan();
    advance(0.35);
    ASSERT_TRUE(shell->panel->isOpen());
    EXPECT_EQ(shell->panel->shownWithKeyboard, (std::vector<bool>{true, false}));
}

// A window manager may take the keyboard from the panel the menu opened and
// hand it back a moment later (openbox as the menu's grab ends): the panel
// stays open. A loss that lasts closes it after the delay; a pointer that
// left closes it though the keyboard comes back.
TEST_F(Coordinator, APanelThatHasTheKeyboardBackInTimeStaysOpen) {
    start();
    shell->tray->openPanel();
    shell->panel->resignedKey();
    advance(0.2);
    shell->panel->becameKey();
    advance(1);
    EXPECT_TRUE(shell->panel->isOpen());

    shell->panel->resignedKey();
    advance(0.45);
    EXPECT_FALSE(shell->panel->isOpen());

    shell->tray->openPanel();
    shell->panel->hoverChanged(true);
    shell->panel->hoverChanged(false);
    shell->panel->resignedKey();
    shell->panel->becameKey();
    advance(0.45);
    EXPECT_FALSE(shell->panel->isOpen());
}

TEST_F(Coordinator, ThePointerOverThePanelOrAnOverlayHoldsItOpen) {
    start();
    shell->hotspot->clicked();
    ASSERT_TRUE(shell->panel->isOpen());
    EXPECT_TRUE(shell->panel->isKey());

    // Into the panel within the close delay.
    shell->hotspot->hoverBegan();
    shell->hotspot->hoverEnded();
    advance(0.2);
    shell->panel->hoverChanged(true);
    advance(1);
    EXPECT_TRUE(shell->panel->isOpen());

    // An overlay keeps it open after the pointer left; closing the overlay
    // with Escape schedules the close again.
    shell->panelState->overlay = true;
    shell->panel->hoverChanged(false);
    advance(1);
    EXPECT_TRUE(shell->panel->isOpen());
    EXPECT_TRUE(shell->panel->closeOverlay());
    advance(0.5);
    EXPECT_FALSE(shell->panel->isOpen());

    // Escape without an overlay closes at once.
    shell->hotspot->clicked();
    EXPECT_FALSE(shell->panel->closeOverlay());
    shell->panel->onEscape();
    EXPECT_FALSE(shell->panel->isOpen());
}

// What the edition's Check for Updates entry does where no check can run:
// the panel opens, key, on the Settings tab's edition page; nothing once stopped.
TEST_F(Coordinator, TheEditionsSettingsPageOpensThePanelOnIt) {
    start();
    app->openSettingsExtra();
    EXPECT_TRUE(shell->panelState->settingsExtraShown);
    EXPECT_TRUE(shell->panel->isOpen());
    EXPECT_TRUE(shell->panel->isKey());

    shell->panel->onEscape();
    ASSERT_FALSE(shell->panel->isOpen());
    app->stop();
    app->openSettingsExtra();
    EXPECT_FALSE(shell->panel->isOpen());
}

TEST_F(Coordinator, ATallWindowRefusesThePanelForTenSecondsAndTwoMoreAfterItGoes) {
    start();
    shell->hotspot->clicked();
    ASSERT_TRUE(shell->panel->isOpen());
    // Appearing while open closes the panel.
    report(false, true);
    EXPECT_FALSE(shell->panel->isOpen());
    advance(9.9);
    shell->hotspot->clicked();
    EXPECT_FALSE(shell->panel->isOpen());
    advance(0.2);
    shell->hotspot->clicked();
    EXPECT_TRUE(shell->panel->isOpen());
    shell->panel->onEscape();

    // A window that goes within the ten seconds blocks for two more.
    report(false, false);
    report(false, true);
    advance(3);
    report(false, false);
    advance(1.9);
    shell->hotspot->clicked();
    EXPECT_FALSE(shell->panel->isOpen());
    advance(0.2);
    shell->hotspot->hoverBegan();
    advance(0.31);
    EXPECT_TRUE(shell->panel->isOpen());
}

TEST_F(Coordinator, ThePanelStepsAsideForThePickerAndComesBackOnlyWithAnAnchor) {
    start();
    shell->hotspot->clicked();
    // The agents' folder picker, then the panel's own save dialog.
    using Hook = std::function<void()> PanelStateLink::*;
    for (const auto& [began, ended] :
         {std::pair<Hook, Hook>{&PanelStateLink::onConnectBegan, &PanelStateLink::onConnectEnded},
          std::pair<Hook, Hook>{&PanelStateLink::onDialogBegan, &PanelStateLink::onDialogEnded}}) {
        PanelStateLink& state = *shell->panelState;
        (state.*began)();
        EXPECT_FALSE(shell->panel->isOpen());
        EXPECT_TRUE(shell->panelState->isOpen());
        // Neither hover nor click opens it while the picker is up.
        shell->hotspot->clicked();
        EXPECT_FALSE(shell->panel->isOpen());

        shell->mouse = Point{900, 1000};
        (state.*ended)();
        EXPECT_TRUE(shell->panel->isOpen());
        EXPECT_TRUE(shell->panel->isKey());
        // The pointer was over the panel: leaving the hotspot does not close it.
        shell->hotspot->hoverEnded();
        advance(1);
        EXPECT_TRUE(shell->panel->isOpen());
    }

    // Back with the pointer far from the panel (it went to the picker), the
    // panel closes as after any leave, unless the pointer comes back.
    for (const bool comesBack : {true, false}) {
        shell->panelState->onConnectBegan();
        shell->mouse = Point{5, 5};
        shell->panelState->onConnectEnded();
        EXPECT_TRUE(shell->panel->isOpen());
        if (comesBack) {
            shell->panel->hoverChanged(true);
        }
        advance(0.5);
        EXPECT_EQ(shell->panel->isOpen(), comesBack);
    }
    shell->hotspot->clicked();

    // With the strip gone and no tray item to hang from, the panel closes instead.
    shell->panelState->onConnectBegan();
    app->probe().onChange(PlacementResult::hidden(HiddenReason::tooShort), false, false);
    shell->panelState->onConnectEnded();
    EXPECT_FALSE(shell->panel->isOpen());
    EXPECT_FALSE(shell->panelState->isOpen());
}

TEST_F(Coordinator, ThePanelKeepsItsTopEdgeWhenItsContentGrows) {
    start();
    shell->hotspot->clicked();
    const Rect before = shell->panel->frame();
    // It hangs from the strip's bottom.
    EXPECT_EQ(before.maxY(), app->stripFrame()->y);
    EXPECT_EQ(before.width, 460);
    shell->panelState->onHeightChange(300);
    EXPECT_EQ(shell->panel->frame().maxY(), before.maxY());
    EXPECT_EQ(shell->panel->frame().height, 300);
}

TEST_F(Coordinator, TheNotchNoticeIsSetOnceAndNeverAgainOnceSeen) {
    start();
    report(true, false);
    EXPECT_EQ(shell->panelState->notice(), AppMessage::notchAppNote());
    EXPECT_FALSE(settings->notchNoteShown());

    shell->hotspot->clicked();
    EXPECT_TRUE(settings->notchNoteShown());
    shell->panel->onEscape();
    EXPECT_FALSE(shell->panelState->notice());

    report(true, false);
    EXPECT_FALSE(shell->panelState->notice());

    // Nor after a restart.
    app->stop();
    app.reset();
    start();
    report(true, false);
    EXPECT_FALSE(shell->panelState->notice());
}

// A notice of the program's own (its settings file was set aside) shows
// until the panel that showed it closes, and is not the note about another
// application.
TEST_F(Coordinator, TheProgramsNoticeGoesWhenThePanelThatShowedItCloses) {
    start();
    const AppMessage setAside = AppMessage::settingsSetAside("/home/u/.config/Kestrovan/defaults.json.broken-1");
    shell->panelState->setNotice(setAside);
    report(true, false);
    EXPECT_EQ(shell->panelState->notice(), setAside);
    shell->hotspot->clicked();
    shell->panel->onEscape();
    EXPECT_FALSE(shell->panelState->notice());
    EXPECT_FALSE(settings->notchNoteShown());
}

TEST_F(Coordinator, TheMenuShowsTheNoticeAndCountsItAsSeen) {
    start();
    report(true, false);
    EXPECT_EQ(shell->tray->message(), AppMessage::notchAppNote().text());
    EXPECT_TRUE(settings->notchNoteShown());
}

TEST_F(Coordinator, OnlyAChangedSizeScaleOrSkyRebuildsTheScene) {
    start();
    const std::int64_t builds = app->sceneBuilds();
    const std::int64_t refreshes = app->sceneRefreshes();
    const Rect frame = *app->stripFrame();

    // The same frame again does nothing at all; so does a nudge of 4 points.
    app->probe().refresh();
    app->probe().onChange(PlacementResult::frame(Rect{frame.x + 4, frame.y, frame.width, frame.height}, 1), false,
                          false);
    EXPECT_EQ(app->sceneBuilds(), builds);
    EXPECT_EQ(app->sceneRefreshes(), refreshes);

    // A move re-places the windows and keeps the scene.
    const Rect moved{frame.x + 20, frame.y, frame.width, frame.height};
    app->probe().onChange(PlacementResult::frame(moved, 1), false, false);
    EXPECT_EQ(shell->strip->placedFrame(), moved);
    EXPECT_EQ(shell->hotspot->frame, moved);
    EXPECT_EQ(app->sceneBuilds(), builds);

    // The scale alone rebuilds.
    app->probe().onChange(PlacementResult::frame(moved, 0.75), false, false);
    EXPECT_EQ(app->sceneBuilds(), builds + 1);

    // Turning the sun-following sky on rebuilds once, with sky layers.
    settings->setSkyFollowsSun(!settings->skyFollowsSun());
    EXPECT_EQ(app->sceneBuilds(), builds + 2);
    EXPECT_EQ(app->scene()->skyEnabled(), settings->skyFollowsSun());
}

TEST_F(Coordinator, TheStatusItemShowsOnlyWhenTheStripStaysMissing) {
    defaults->setBool("display.showStatusIcon", false);
    start();
    EXPECT_FALSE(shell->tray->visible);

    // Away for less than the delay: never shown.
    shell->strip->setFullscreenActive(true);
    advance(1);
    shell->strip->setFullscreenActive(false);
    advance(1);
    EXPECT_FALSE(shell->tray->visible);

    shell->strip->setFullscreenActive(true);
    advance(1.4);
    EXPECT_FALSE(shell->tray->visible);
    advance(0.2);
    EXPECT_TRUE(shell->tray->visible);
    // Hiding is immediate.
    shell->strip->setFullscreenActive(false);
    EXPECT_FALSE(shell->tray->visible);

    // Switching the strip off shows it at once.
    settings->setShowStrip(false);
    EXPECT_TRUE(shell->tray->visible);
    EXPECT_FALSE(shell->strip->isOnScreen());
    EXPECT_FALSE(app->stripFrame());
}

TEST_F(Coordinator, RestStopsTheClockAndTheLiveSceneAndFocusStartsThemAgain) {
    start();
    newGame();
    shell->idle->set(120);
    advance(Activity::pollInterval);
    EXPECT_FALSE(app->clock().running());
    EXPECT_FALSE(app->sceneLive());
    EXPECT_TRUE(shell->panelState->resting);
    EXPECT_TRUE(shell->panelState->restLoops);
    EXPECT_TRUE(testing::StageProbe(*app->scene()).running());

    // A pause from the menu stops the rest loops too.
    shell->tray->setPaused(true);
    EXPECT_TRUE(shell->tray->isPaused());
    EXPECT_TRUE(shell->panelState->paused);
    EXPECT_FALSE(testing::StageProbe(*app->scene()).running());

    shell->tray->setPaused(false);
    shell->idle->set(0);
    advance(Activity::pollInterval);
    EXPECT_TRUE(app->clock().running());
    EXPECT_TRUE(app->sceneLive());
    EXPECT_FALSE(shell->panelState->resting);
}

// The desktop's reduce-motion setting reaches the strip's stage and a stage
// fed beside it as the panel's live battle is, when it starts and at once on
// every change, until that feed stops; a feed outliving the coordinator is
// harmless.
TEST_F(Coordinator, ReduceMotionReachesTheStripsStageAndThePanelsAlike) {
    start();
    newGame();
    shell->reduceMotion->set(true);
    const auto panelStage = std::make_shared<BattleScene>(
        StageFeed::panelScale, layers::Rect{0, 0, StageFeed::panelWidth, StageFeed::panelHeight}, *shell->library,
        false, [this] { return shell->uptime; });
    auto feed = StageFeed::make(StageFeed::panel, app->controller(), app->stageEnvironment());
    feed->attach(panelStage, std::nullopt);
    EXPECT_TRUE(testing::StageProbe(*panelStage).reduceMotion());
    EXPECT_TRUE(testing::StageProbe(*app->scene()).reduceMotion());

    shell->reduceMotion->set(false);
    EXPECT_FALSE(testing::StageProbe(*panelStage).reduceMotion());
    EXPECT_FALSE(testing::StageProbe(*app->scene()).reduceMotion());

    feed->stop();
    shell->reduceMotion->set(true);
    EXPECT_FALSE(testing::StageProbe(*panelStage).reduceMotion()) << "a stopped feed no longer follows";
    EXPECT_TRUE(testing::StageProbe(*app->scene()).reduceMotion());

    feed = StageFeed::make(StageFeed::panel, app->controller(), app->stageEnvironment());
    feed->attach(panelStage, std::nullopt);
    app.reset();
    feed->stop();
}

// Plays the strip's frames for `seconds` as its window would, each when the
// last one said the picture can change; gives how many were asked for.
int playFrames(HeadlessServices& shell, double seconds) {
    int frames = 0;
    for (double played = 0; std::isfinite(shell.strip->nextChange) && played + shell.strip->nextChange <= seconds;) {
        played += shell.strip->nextChange;
        shell.advance(shell.strip->nextChange);
        shell.strip->frameDue();
        ++frames;
    }
    return frames;
}

TEST_F(Coordinator, AStoppedRestArmsNoTimerAndAsksForNoFrameWhileAnIdleRestOnlyLoops) {
    start();
    newGame();
    shell->idle->set(120);
    advance(Activity::pollInterval);
    ASSERT_TRUE(app->activity().state().isRest(RestReason::idle));
    const int loopFrames = playFrames(*shell, 10);
    EXPECT_GT(loopFrames, 0) << "the rest loops play";
    EXPECT_LE(loopFrames, 80) << "at the loops' pace, at most 8 frames a second";
    EXPECT_EQ(shell->mainQueue->activeTimers(), 1u) << "the idle poll, to see the user come back";

    struct Stop {
        const char* name;
        std::function<void(bool)> set;
    };
    const auto post = [this](ActivityNotification on, ActivityNotification off) {
        return [this, on, off](bool value) { shell->activityNotifications->post(value ? on : off); };
    };
    const std::vector<Stop> stops{
        {"locked", post(ActivityNotification::screenIsLocked, ActivityNotification::screenIsUnlocked)},
        {"screens asleep", post(ActivityNotification::screensDidSleep, ActivityNotification::screensDidWake)},
        {"system asleep", post(ActivityNotification::willSleep, ActivityNotification::didWake)},
        {"paused", [this](bool value) { shell->tray->setPaused(value); }},
    };
    for (const Stop& stop : stops) {
        stop.set(true);
        EXPECT_FALSE(testing::StageProbe(*app->scene()).running()) << stop.name;
        // The status item's delay, when the strip went away, runs out.
        advance(StripPlacement::iconDelay);
        EXPECT_EQ(shell->mainQueue->activeTimers(), 0u) << stop.name;
        EXPECT_FALSE(std::isfinite(shell->strip->nextChange)) << stop.name << ": no frame is asked for";
        const int shown = shell->strip->framesShown;
        advance(600);
        EXPECT_EQ(shell->strip->framesShown, shown) << stop.name;
        EXPECT_EQ(shell->activityNotifications->screensWatched(), std::string(stop.name) == "screens asleep")
            << stop.name << ": the screens matter only when nothing else keeps the user away";

        stop.set(false);
        EXPECT_TRUE(testing::StageProbe(*app->scene()).running()) << stop.name << ": back to the idle rest";
        EXPECT_TRUE(shell->activityNotifications->screensWatched()) << stop.name;
        EXPECT_GT(playFrames(*shell, 1), 0) << stop.name;
    }

    shell->idle->set(0);
    advance(Activity::pollInterval);
    EXPECT_TRUE(app->activity().state().isFocus()) << "the idle poll came back with the idle rest";
}

// Another program in full screen takes the strip off the screen, and its
// frames with it, until it leaves full screen; unless the settings keep it.
TEST_F(Coordinator, AnotherProgramInFullScreenTakesTheStripAwayUntilItEnds) {
    start();
    newGame();
    advance(1);
    ASSERT_TRUE(shell->strip->isOnScreen());
    const auto fullScreen = [this](bool on) {
        shell->windows->listing.fullScreen = on;
        shell->notices->windowsChanged();
    };
    fullScreen(true);
    EXPECT_FALSE(shell->strip->isOnScreen());
    EXPECT_FALSE(testing::StageProbe(*app->scene()).running()) << "the scene stops with it";
    fullScreen(false);
    EXPECT_TRUE(shell->strip->isOnScreen());
    EXPECT_TRUE(testing::StageProbe(*app->scene()).running());
    EXPECT_GT(playFrames(*shell, 1), 0);

    settings->setHideInFullscreen(false);
    fullScreen(true);
    EXPECT_TRUE(shell->strip->isOnScreen());
}

TEST_F(Coordinator, StopSavesOnceAndAfterwardsNothingRuns) {
    start();
    newGame();
    advance(2);
    shell->idle->set(120);
    advance(Activity::pollInterval);
    ASSERT_TRUE(app->controller()->restSpanOpen());
    advance(600);
    app->stop();
    // The open rest span is credited before the one save at exit.
    const std::optional<SaveFile> save = SaveStore(folder.path()).peek();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->rest, app->controller()->rest());
    EXPECT_GT(save->rest.balance, 0);
    const auto saved = contents(folder.path());
    EXPECT_FALSE(app->clock().running());

    // Nothing the parts report reaches the stopped game or writes again.
    shell->idle->set(0);
    shell->hotspot->clicked();
    advance(120);
    EXPECT_FALSE(shell->panel->isOpen());
    EXPECT_FALSE(app->clock().running());
    EXPECT_EQ(contents(folder.path()), saved);

    // Nor once the coordinator is gone.
    app.reset();
    shell->hotspot->hoverBegan();
    shell->panelState->onNewGame();
    shell->strip->setFullscreenActive(true);
    advance(5);
}

TEST_F(Coordinator, TheSaveWithoutADisplayIsTheOnlySaveAndTheGameCountsAsStopped) {
    start();
    newGame();
    advance(2);
    shell->idle->set(120);
    advance(Activity::pollInterval);
    ASSERT_TRUE(app->controller()->restSpanOpen());
    advance(600);
    app->openPanel(false);
    ASSERT_TRUE(shell->panel->isOpen());
    int told = 0;
    for (const auto field : allFields) {
        app->controller()->observe(field, [&told] { ++told; });
    }
    app->saveWithoutDisplay();
    // The open rest span is credited in the save, and no view is told of it:
    // nothing is shown any more.
    const std::optional<SaveFile> save = SaveStore(folder.path()).peek();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->game.totalTicks, app->controller()->engine()->state.totalTicks);
    EXPECT_EQ(save->rest, app->controller()->rest());
    EXPECT_GT(save->rest.balance, 0);
    EXPECT_EQ(told, 0);
    const auto saved = contents(folder.path());

    // No window is touched, and neither a stop nor the panel does anything afterwards.
    EXPECT_TRUE(shell->panel->isOpen());
    advance(5);
    app->closePanel();
    app->stop();
    EXPECT_TRUE(shell->panel->isOpen());
    EXPECT_EQ(contents(folder.path()), saved);
}

// When the display goes away the process ends in exit(), which destroys the
// statics made after the exit save's handler was registered before it runs
// the handler: the save must reach none of them, such as the interface's text
// catalogue a view read first while the game went on.
TEST_F(Coordinator, TheSaveWithoutADisplayHoldsWhenExitRunsItAfterTheLaterStaticsAreGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start();
            newGame();
            advance(2);
            shell->idle->set(120);
            advance(Activity::pollInterval);
            advance(600);
            exiting = this;
            std::atexit(&Coordinator::saveAtExit);
            // A view that reads its text when the game changes, first now.
            const auto read = [] { static_cast<void>(UIText::text(UIText::Key::battleRest)); };
            app->controller()->observe(GameController::Field::snapshot, read);
            read();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the rest span is in the save");
}

TEST_F(Coordinator, AMissingServiceIsRefusedAtConstructionByName) {
    const struct {
        const char* name;
        std::function<void(AppServices&)> drop;
    } cases[] = {
        {"panelState", [](AppServices& s) { s.panelState.reset(); }},
        {"idle", [](AppServices& s) { s.idle.reset(); }},
        {"library", [](AppServices& s) { s.library.reset(); }},
        {"bakeStill", [](AppServices& s) { s.bakeStill = nullptr; }},
        {"skyCycle", [](AppServices& s) { s.skyCycle.reset(); }},
        {"tray", [](AppServices& s) { s.tray.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessServices twins;
        AppServices services = twins.services(std::make_shared<DisplaySettings>(defaults), folder.path());
        c.drop(services);
        try {
            AppCoordinator refused(std::move(services));
            ADD_FAILURE() << "built without it";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("'") + c.name + "'"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(contents(folder.path()).empty()) << "nothing was written";
    }
}

TEST_F(Coordinator, ADebugStagePinsTheStageAndLeavesTheSaveUntouched) {
    start();
    newGame();
    advance(2);
    app->stop();
    app.reset();
    const auto saved = contents(folder.path());
    ASSERT_FALSE(saved.empty());

    start(DebugStage(25));
    ASSERT_TRUE(app->controller()->engine());
    EXPECT_EQ(app->controller()->engine()->state.run.stage, 25);
    advance(5);
    app->stop();
    EXPECT_EQ(contents(folder.path()), saved);
}

TEST_F(Coordinator, AStripMovedByTheSystemIsPutBackAtMostOnceASecond) {
    start();
    const Rect placed = *app->stripFrame();
    const int places = shell->strip->placeCount;
    const auto nudge = [&](double dx) {
        shell->strip->place(Rect{placed.x + dx, placed.y, placed.width, placed.height}, 0);
        shell->strip->moved();
        shell->settle();
    };
    // A move of 4 points or less is left alone.
    nudge(4);
    EXPECT_EQ(shell->strip->placeCount, places + 1);
    // A storm of moves re-probes once, which puts the strip back.
    for (int i = 0; i < 5; ++i) {
        nudge(50);
        advance(0.1);
    }
    EXPECT_EQ(shell->strip->placeCount, places + 1 + 5 + 1);
    EXPECT_EQ(shell->strip->placedFrame(), (Rect{placed.x + 50, placed.y, placed.width, placed.height}));
    advance(1);
    nudge(50);
    EXPECT_EQ(shell->strip->placedFrame(), placed);
}

TEST_F(Coordinator, ACyclingDebugLandMovesOnEveryTenSeconds) {
    start(std::nullopt, DebugLand{Land::forest, true});
    EXPECT_EQ(app->landTracker().land, Land::forest);
    ASSERT_TRUE(shell->panelState->landChange);
    EXPECT_EQ(shell->panelState->landChange->change.land, Land::forest);
    advance(DebugLand::interval);
    EXPECT_EQ(app->landTracker().land, DebugLand::next(Land::forest));
    EXPECT_EQ(shell->panelState->landChange->change.land, DebugLand::next(Land::forest));
    EXPECT_TRUE(shell->panelState->landChange->change.fromBatch);
}

}  // namespace
}  // namespace kestrovan
