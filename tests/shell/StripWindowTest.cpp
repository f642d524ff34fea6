#include "XDesktop.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtScreenSource.h"
#include "desktop/ScreenSpace.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"
#include "placement/Placement.h"
#include "placement/PlacementProbe.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtStripWindow.h"
#include "shell/X11Session.h"
#include "support/OtherProgramWindow.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <unistd.h>

#include <csignal>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrovan {
namespace {

using testing::xdotool;

constexpr double resting = std::numeric_limits<double>::infinity();

// Runs Qt's events past the strip's check of where the window manager put it,
// made this long after it is shown or placed.
bool pastThePositionCheck() {
    return testing::timersPast(300);
}

// Whether every probe of `shot` has its colour.
struct Probe {
    int x, y;
    QRgb rgb;
};
bool shows(const QImage& shot, const std::vector<Probe>& probes) {
    for (const auto& probe : probes) {
        if (!shot.valid(probe.x, probe.y) || shot.pixel(probe.x, probe.y) != probe.rgb) {
            return false;
        }
    }
    return true;
}

// The strip's rectangle on the private screen, from the placement rules.
Rect stripFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect monitor = screen->geometry();
    const QRect work = screen->availableGeometry();
    QRect top = monitor;
    top.setTop(work.top());
    PlacementInput input;
    input.screenFrame = fromQt(QRectF(top), monitor);
    input.menuBarHeight = work.top() - monitor.top();
    input.backingScale = screen->devicePixelRatio();
    const PlacementResult result = place(input);
    EXPECT_TRUE(result.placed());
    return result.placed() ? result.placed()->rect : Rect{};
}

// A frame with parts that tell where each pixel came from: a red left half,
// a blue right half, a green band at the bottom and a white column at x = 110.
raster::ImageRef testFrame(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
            const bool band = y >= height - 6;
            const bool column = x == 110;
            p[0] = column ? 255 : (!band && x < width / 2) ? 220 : 0;
            p[1] = column ? 255 : band ? 200 : 0;
            p[2] = column ? 255 : (!band && x >= width / 2) ? 230 : 0;
            p[3] = 255;
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

struct Events {
    int began = 0;
    int ended = 0;
    int clicked = 0;
    std::vector<bool> visibility;
    std::optional<Point> menuAt;
};

void wire(QtStripWindow& strip, QtHotspotWindow& hotspot, Events& events) {
    strip.onVisibilityChange = [&](bool visible) { events.visibility.push_back(visible); };
    hotspot.hoverBegan = [&] { ++events.began; };
    hotspot.hoverEnded = [&] { ++events.ended; };
    hotspot.clicked = [&] { ++events.clicked; };
    hotspot.menuRequested = [&](Point at) { events.menuAt = at; };
}

// Wires the strip's callbacks into `events` and shows it where the rules
// put it, with its rounded shape and the test frame; gives that place.
Rect show(QtStripWindow& strip, QtHotspotWindow& hotspot, Events& events) {
    wire(strip, hotspot, events);
    const Rect frame = stripFrame();
    strip.place(frame, 0);
    strip.setShape(StripShape::forPlacement(frame.height, false));
    hotspot.setFrame(frame);
    strip.showFrame(testFrame(220, 35), resting);
    strip.orderFront();
    hotspot.orderFront();
    return frame;
}

// The placement probe over this display's screens and windows, as the game runs it.
struct LiveProbe {
    QtScreenSource screens;
    X11WindowSource windows;
    X11DesktopNotices notices;
    QtMainQueue queue;
    QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    PlacementProbe probe{screens, windows, notices, queue, [this] { return clock.elapsed() / 1000.0; }, getpid()};
};

class StripOnDisplay : public ::testing::TestWithParam<bool> {};

// With and without a window manager the strip sits where the rules put it, on
// every workspace, without the focus; its pixels are the frame; the pointer
// reaches the hotspot's callbacks.
TEST_P(StripOnDisplay, showsTheFramePlacedAndUnfocusedAndTakesThePointer) {
    KESTROVAN_NEEDS_DISPLAY();
    const bool withWindowManager = GetParam();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, withWindowManager);
    QtStripWindow strip;
    QtHotspotWindow hotspot(strip);
    Events events;
    const Rect frame = show(strip, hotspot, events);
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed(); }));
    ASSERT_TRUE(pastThePositionCheck());

    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).rect == QRect(850, 6, 220, 35); }));
    EXPECT_EQ(strip.placedFrame(), frame);
    EXPECT_EQ(strip.escalation().step(), PositionEscalation::Step::managed);
    EXPECT_TRUE(strip.isOnScreen());
    EXPECT_EQ(events.visibility, std::vector<bool>{true});
    EXPECT_FALSE(strip.isActive());
    EXPECT_NE(testing::focusedWindow(), strip.winId());
    const std::string states = testing::output("xprop", {"-id", QString::number(strip.winId()), "_NET_WM_STATE"});
    // Openbox keeps only the states it knows, and has no sticky state.
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
        EXPECT_NE(states.find(state), std::string::npos) << state << " in " << states;
    }
    if (withWindowManager) {
        EXPECT_NE(testing::activeWindow(), strip.winId());
        // No struts: the work area is the whole screen still.
        EXPECT_EQ(testing::output("xprop", {"-root", "_NET_WORKAREA"}).substr(0, 42),
                  "_NET_WORKAREA(CARDINAL) = 0, 0, 1920, 1080");
        // On every workspace.
        xdotool({"set_desktop", "2"});
        EXPECT_TRUE(testing::waitFor([] { return testing::output("xdotool", {"get_desktop"}) == "2"; }));
        ASSERT_TRUE(testing::windowManagerCaughtUp()) << "the manager has shown and hidden what the workspace asks";
        EXPECT_TRUE(testing::xGeometry(strip).viewable);
        xdotool({"set_desktop", "0"});
    } else {
        EXPECT_NE(states.find("_NET_WM_STATE_STICKY"), std::string::npos) << states;
    }

    const std::vector<Probe> probes = {
        {20, 10, qRgb(220, 0, 0)},
        {200, 10, qRgb(0, 0, 230)},
        {60, 31, qRgb(0, 200, 0)},
        {110, 15, qRgb(255, 255, 255)},
        {150, 31, qRgb(0, 200, 0)},
        // Cut away by the rounded corners: the bare root shows, black.
        {0, 0, qRgb(0, 0, 0)},
        {219, 34, qRgb(0, 0, 0)},
    };
    const QImage shot =
        testing::screenshotShowing(QRect(850, 6, 220, 35), withWindowManager ? "strip-openbox.png" : "strip-bare.png",
                                   [&](const QImage& shown) { return shows(shown, probes); });
    ASSERT_EQ(shot.size(), QSize(220, 35));
    for (const auto& probe : probes) {
        EXPECT_EQ(shot.pixel(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
    }

    xdotool({"mousemove", "900", "20"});
    EXPECT_TRUE(testing::waitFor([&] { return events.began == 1; }));
    xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([&] { return events.clicked == 1; }));
    xdotool({"mousemove", "300", "600"});
    EXPECT_TRUE(testing::waitFor([&] { return events.ended == 1; }));
    EXPECT_FALSE(events.menuAt);
    EXPECT_NE(testing::focusedWindow(), strip.winId()) << "a click must not give the strip the focus";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StripOnDisplay, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "bare"; });

// Frames are asked for only at their next change and only while the strip is
// on screen; full screen orders the strip out unless it may float over it.
TEST(StripWindowTest, asksForFramesOnlyWhileOnScreenAndHidesForFullScreen) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStripWindow strip;
    int due = 0;
    std::vector<bool> visibility;
    strip.frameDue = [&] { ++due; };
    strip.onVisibilityChange = [&](bool visible) { visibility.push_back(visible); };
    strip.place(stripFrame(), 0);

    strip.showFrame(testFrame(220, 35), 0.05);
    ASSERT_TRUE(testing::timersPast(50));
    EXPECT_EQ(due, 0) << "not on screen yet";
    strip.orderFront();
    EXPECT_TRUE(testing::waitFor([&] { return due == 1; }));

    strip.showFrame(testFrame(220, 35), resting);
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(due, 1) << "a resting picture asks for nothing";

    strip.showFrame(testFrame(220, 35), 0.1);
    strip.setFullscreenActive(true);
    EXPECT_FALSE(strip.isOnScreen());
    ASSERT_TRUE(testing::timersPast(100));
    EXPECT_EQ(due, 1) << "nothing is drawn for a hidden strip";
    EXPECT_TRUE(testing::waitFor([&] { return !testing::xGeometry(strip).viewable; }));

    strip.setHideInFullscreen(false);
    EXPECT_TRUE(strip.isOnScreen());
    EXPECT_TRUE(testing::waitFor([&] { return due == 2; })) << "the overdue frame comes at once";
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).viewable; }));

    // A frame handed over while on screen is painted at once.
    std::vector<std::uint8_t> green(220 * 35 * 4, 0);
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 180;
        green[i + 3] = 255;
    }
    // The paints of the showing are done: its exposure heard, and the update
    // Qt asks for a few milliseconds after.
    ASSERT_TRUE(testing::xEventsHandled());
    ASSERT_TRUE(testing::timersPast(20));
    const int painted = strip.paintCount();
    const raster::ImageRef greenFrame = raster::Image::make(220, 35, std::move(green));
    strip.showFrame(greenFrame, resting);
    EXPECT_EQ(strip.paintCount(), painted + 1) << "painted before showFrame returns";
    EXPECT_EQ(testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-second-frame.png",
                                         [](const QImage& shown) { return shown.pixel(100, 20) == qRgb(0, 180, 0); })
                  .pixel(100, 20),
              qRgb(0, 180, 0));
    EXPECT_EQ(strip.paintCount(), painted + 1) << "one frame, one paint";

    // The scene had nothing new when its frame came due: the same picture
    // again costs no paint, and the next frame is never asked for early (an
    // early one would find the old picture and need a second frame at once).
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer waited;
        waited.start();
        const int before = due;
        strip.showFrame(greenFrame, 0.12);
        ASSERT_TRUE(testing::waitFor([&] { return due == before + 1; }));
        EXPECT_GE(waited.elapsed(), 120) << "round " << round;
    }
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(strip.paintCount(), painted + 1) << "nothing new, nothing painted";

    strip.setSessionLocked(true);
    strip.setSessionLocked(true);
    strip.setSessionLocked(false);
    strip.orderOut();
    strip.stopObserving();
    strip.orderFront();
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, true, false, true, false}));
}

// A window manager that puts the strip elsewhere makes it a dock, placed again.
TEST(StripWindowTest, movedAwayAfterMappingItBecomesADockInPlace) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStripWindow strip;
    const Rect frame = stripFrame();
    strip.place(frame, 0);
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed(); }));
    // Stands for a window manager that moved the new window.
    xdotool({"windowmove", QString::number(strip.winId()), "40", "400"});
    ASSERT_TRUE(testing::waitFor([&] { return strip.escalation().step() == PositionEscalation::Step::dock; }));
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed(); }));
    ASSERT_TRUE(pastThePositionCheck());
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).rect == QRect(850, 6, 220, 35); }));
    const auto types = X11Session::windowTypes(strip);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_DOCK") << "the type a window manager reads first";
    EXPECT_FALSE(strip.escalation().gaveUp());

    // Moved later, the strip reports it and waits to be placed again.
    int moves = 0;
    strip.moved = [&] { ++moves; };
    xdotool({"windowmove", QString::number(strip.winId()), "40", "400"});
    EXPECT_TRUE(testing::waitFor([&] { return moves >= 1; }));
    ASSERT_TRUE(pastThePositionCheck());
    EXPECT_EQ(testing::xGeometry(strip).rect, QRect(40, 400, 220, 35));
    EXPECT_EQ(strip.escalation().step(), PositionEscalation::Step::dock);
    EXPECT_EQ(strip.placedFrame(), (Rect{40, 1080 - 435, 220, 35})) << "the placement it has";
}

// Hidden and shown again before the window manager has let the window go
// (held here, as a busy one is for a moment), the strip still comes back
// with its states: the manager drops the states of a window it withdraws,
// and withdrawing it after the new map took them from the strip (xfwm4, on
// a strip shown anew for it, left it on one workspace).
TEST(StripWindowTest, shownAgainBeforeTheManagerLetItGoItKeepsItsStates) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    QtStripWindow strip;
    strip.place(stripFrame(), 0);
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).rect == QRect(850, 6, 220, 35); }));
    ASSERT_TRUE(pastThePositionCheck());
    const QString id = QString::number(strip.winId());
    const auto states = [&] { return testing::output("xprop", {"-id", id, "_NET_WM_STATE"}); };
    ASSERT_NE(states().find("_NET_WM_STATE_ABOVE"), std::string::npos) << states();

    ::kill(openbox->pid(), SIGSTOP);
    strip.orderOut();
    strip.orderFront();
    ASSERT_TRUE(testing::xEventsHandled());
    ::kill(openbox->pid(), SIGCONT);
    EXPECT_TRUE(testing::waitFor([&] {
        const testing::XGeometry at = testing::xGeometry(strip);
        return at.viewable && at.rect == QRect(850, 6, 220, 35);
    })) << "shown again in its place";
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
        EXPECT_NE(states().find(state), std::string::npos) << state << " in " << states();
    }
    EXPECT_EQ(testing::output("xprop", {"-id", id, "_NET_WM_DESKTOP"}), "_NET_WM_DESKTOP(CARDINAL) = 4294967295");
}

// A window manager in the middle of its start: it has taken the root's map
// requests and drops them until it is ready, then maps what it is asked to.
class StartingManager {
public:
    StartingManager() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &redirect);
        xcb_flush(connection_);
    }
    ~StartingManager() { xcb_disconnect(connection_); }
    StartingManager(const StartingManager&) = delete;
    StartingManager& operator=(const StartingManager&) = delete;

    // Handles the requests that came so far; before `ready` it drops them.
    void serve(bool ready) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_MAP_REQUEST) {
                ++requests;
                if (ready) {
                    xcb_map_window(connection_, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                }
            }
            std::free(event);
        }
        xcb_flush(connection_);
    }
    int requests = 0;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// The map request that reaches a manager still starting is lost: the strip
// asks again until it is shown.
TEST(StripWindowTest, aMapRequestLostToAStartingManagerIsMadeAgain) {
    KESTROVAN_NEEDS_DISPLAY();
    StartingManager manager;
    QtStripWindow strip;
    strip.place(stripFrame(), 0);
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] {
        manager.serve(false);
        return manager.requests > 0;
    }));
    EXPECT_FALSE(testing::xGeometry(strip).viewable);
    EXPECT_TRUE(testing::waitFor([&] {
        manager.serve(true);
        return testing::xGeometry(strip).viewable;
    })) << "asked "
        << manager.requests << " times";
    EXPECT_TRUE(strip.isOnScreen());
}

// A window manager that starts with the session takes over the display just
// as the strip is mapped, a little before or after it: every time, the strip
// ends up shown in its place.
TEST(StripWindowTest, aWindowManagerStartingAsTheStripIsMappedStillShowsIt) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("openbox")) {
        GTEST_SKIP() << "openbox is not installed";
    }
    const Rect frame = stripFrame();
    // Openbox sets its theme on the root at the end of its start. A manager
    // ended by force leaves its properties on the root, naming a window that
    // is gone: the window must still name itself.
    const auto managerRunning = [] {
        return testing::windowManagerRuns() &&
               testing::output("xprop", {"-root", "_OB_THEME"}).find("_OB_THEME(UTF8_STRING)") != std::string::npos;
    };
    // Milliseconds from the manager's start to the strip's show; below 0 the strip comes first.
    for (const int lead : {-10, 0, 10, 20}) {
        testing::Child manager;
        const auto startManager = [&manager] {
            if (auto started =
                    testing::spawnReportingLine({"sh", "-c", "echo started >&{fd}; exec openbox --sm-disable"})) {
                manager = std::move(started->first);
            }
        };
        auto strip = std::make_unique<QtStripWindow>();
        strip->place(frame, 0);
        if (lead < 0) {
            strip->orderFront();
            QTest::qWait(-lead);
            startManager();
        } else {
            startManager();
            QTest::qWait(lead);
            strip->orderFront();
        }
        ASSERT_TRUE(testing::waitFor(managerRunning)) << lead;
        const auto shownInPlace = [&] {
            const testing::XGeometry at = testing::xGeometry(*strip);
            return at.viewable && at.rect == QRect(850, 6, 220, 35);
        };
        EXPECT_TRUE(testing::waitFor(shownInPlace)) << "the manager started " << lead << " ms before the strip";
        strip.reset();
        manager.stop();
        // The next round's manager is told from this one only once this one is gone.
        ASSERT_TRUE(testing::waitFor([] { return !testing::windowManagerRuns(); })) << lead;
    }
}

// One colour over its whole area: what lies behind the strip.
class Backdrop final : public QRasterWindow {
public:
    explicit Backdrop(QColor colour) : colour_(colour) { setFlags(Qt::FramelessWindowHint); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour_); }

private:
    QColor colour_;
};

// Under a compositor the strip shows its picture, not a box, its rounded
// corners clear over what lies behind it, and it still takes the pointer.
TEST(StripWindowTest, underACompositorShowsThePictureWithClearCornersAndTakesThePointer) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("picom")) {
        GTEST_SKIP() << "picom is not installed";
    }
    // No settings file: the system's may add shadows and fading.
    testing::DesktopProgram picom("picom --backend xrender --config /dev/null",
                                  [] { return X11Session::compositorRunning(); });
    ASSERT_TRUE(picom.running());
    const QRgb behind = qRgb(40, 120, 200);
    Backdrop backdrop{QColor(behind)};
    backdrop.setGeometry(800, 0, 320, 80);
    backdrop.show();
    ASSERT_TRUE(testing::waitFor([&] { return backdrop.isExposed(); }));

    QtStripWindow strip;
    QtHotspotWindow hotspot(strip);
    Events events;
    show(strip, hotspot, events);
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed(); }));

    const std::vector<Probe> probes = {
        {20, 10, qRgb(220, 0, 0)},
        {200, 10, qRgb(0, 0, 230)},
        {110, 15, qRgb(255, 255, 255)},
        {60, 31, qRgb(0, 200, 0)},
        {0, 0, behind},
        {219, 0, behind},
        {0, 34, behind},
        {219, 34, behind},
    };
    // Taken once the compositor has drawn the strip.
    const QImage shot = testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-compositor.png",
                                                   [&](const QImage& shown) { return shows(shown, probes); });
    ASSERT_EQ(shot.size(), QSize(220, 35));
    for (const auto& probe : probes) {
        EXPECT_EQ(shot.pixel(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
    }

    xdotool({"mousemove", "1000", "30"});
    EXPECT_TRUE(testing::waitFor([&] { return events.began == 1; }));
    xdotool({"click", "1"});
    xdotool({"click", "3"});
    EXPECT_TRUE(testing::waitFor([&] { return events.clicked == 1 && events.menuAt; }));
    EXPECT_EQ(*events.menuAt, (Point{1000, 1080 - 30}));
    xdotool({"mousemove", "300", "600"});
    EXPECT_TRUE(testing::waitFor([&] { return events.ended == 1; }));
}

// i3's restart makes new frames over every window there is, the strip that
// places itself among them: it goes back on top, takes the pointer and counts
// itself on screen again.
TEST(StripWindowTest, afterI3RestartsTheStripIsOnTopAndTakesThePointer) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("i3") || !testing::onPath("i3-msg")) {
        GTEST_SKIP() << "i3 is not installed";
    }
    testing::DesktopProgram i3("i3 -c /dev/null", testing::windowManagerAnnounced);
    ASSERT_TRUE(i3.running());
    // Tiled over the whole screen.
    const QRgb behind = qRgb(40, 120, 200);
    Backdrop backdrop{QColor(behind)};
    backdrop.setGeometry(0, 0, 800, 600);
    backdrop.show();
    ASSERT_TRUE(testing::waitFor([&] { return testing::xGeometry(backdrop).rect.width() > 1800; }));

    QtStripWindow strip;
    QtHotspotWindow hotspot(strip);
    Events events;
    show(strip, hotspot, events);
    EXPECT_EQ(strip.escalation().step(), PositionEscalation::Step::bypass) << "from the start under i3";
    ASSERT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));
    EXPECT_EQ(testing::xGeometry(strip).rect, QRect(850, 6, 220, 35));

    // Back when i3 has made and mapped its new frames and answers again.
    ASSERT_TRUE(testing::restartI3(backdrop.winId()));
    EXPECT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));
    const QImage shot =
        testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-i3-restarted.png", [](const QImage& shown) {
            return shown.pixel(20, 10) == qRgb(220, 0, 0) && shown.pixel(200, 10) == qRgb(0, 0, 230);
        });
    EXPECT_EQ(shot.pixel(20, 10), qRgb(220, 0, 0)) << "the strip's picture, not the tiled window";
    EXPECT_EQ(shot.pixel(200, 10), qRgb(0, 0, 230));
    xdotool({"mousemove", "900", "20"});
    EXPECT_TRUE(testing::waitFor([&] { return events.began >= 1; })) << "the pointer reaches the strip";
    xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([&] { return events.clicked == 1; }));
}

// i3 started after the strip was shown takes it over as one of its windows
// (a hover there makes it the active one): the strip leaves it and places
// itself, where it was.
TEST(StripWindowTest, i3StartedAfterTheStripIsLeftToPlaceItself) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("i3")) {
        GTEST_SKIP() << "i3 is not installed";
    }
    QtStripWindow strip;
    strip.place(stripFrame(), 0);
    strip.showFrame(testFrame(220, 35), resting);
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));
    ASSERT_TRUE(pastThePositionCheck());
    EXPECT_EQ(strip.escalation().step(), PositionEscalation::Step::managed);

    testing::DesktopProgram i3("i3 -c /dev/null", testing::windowManagerAnnounced);
    ASSERT_TRUE(i3.running());
    EXPECT_TRUE(testing::waitFor([&] { return strip.escalation().step() == PositionEscalation::Step::bypass; }));
    EXPECT_TRUE(testing::waitFor([&] {
        const testing::XGeometry at = testing::xGeometry(strip);
        return at.viewable && at.rect == QRect(850, 6, 220, 35);
    }));
    EXPECT_TRUE(testing::waitFor([&] {
        return testing::output("xprop", {"-root", "_NET_CLIENT_LIST"})
                   .find(QString::number(strip.winId(), 16).toStdString()) == std::string::npos;
    })) << "i3 manages it no more";
    EXPECT_TRUE(strip.isOnScreen());
}

// A window manager taking over from another finds the strip with the states
// the old one left. Openbox keeps "every workspace" in _NET_WM_DESKTOP alone
// and drops the sticky state; xfwm4, finding 0xFFFFFFFF without that state,
// puts the window on its last workspace. The strip stays sticky and shown on
// whichever workspace is current.
TEST(StripWindowTest, afterXfwm4ReplacesOpenboxTheStripIsOnEveryWorkspace) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("xfwm4")) {
        GTEST_SKIP() << "xfwm4 is not installed";
    }
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    QtStripWindow strip;
    QtHotspotWindow hotspot(strip);
    Events events;
    show(strip, hotspot, events);
    ASSERT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));
    ASSERT_TRUE(pastThePositionCheck());
    const std::string openboxFrame = testing::parentWindow(strip.winId());

    // Running at once: openbox still announces itself until xfwm4 has taken over.
    testing::DesktopProgram xfwm4("sh " KESTROVAN_SHELL_TEST_DIR "/xfce-desktop.sh --no-panel --replace",
                                  testing::windowManagerAnnounced);
    ASSERT_TRUE(xfwm4.running());
    ASSERT_TRUE(testing::waitFor([] { return testing::windowManagerName() == "Xfwm4"; }));
    ASSERT_TRUE(testing::waitFor([] {
        return testing::output("xprop", {"-root", "_NET_NUMBER_OF_DESKTOPS"}) ==
               "_NET_NUMBER_OF_DESKTOPS(CARDINAL) = 4";
    }));
    // xfwm4 has taken the strip over: it lies in a frame of xfwm4's.
    ASSERT_TRUE(testing::waitFor([&] {
        const std::string frame = testing::parentWindow(strip.winId());
        return !frame.empty() && frame != openboxFrame && frame.find("root window") == std::string::npos;
    }));
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    const QString id = QString::number(strip.winId());
    EXPECT_TRUE(testing::waitFor([&] {
        return testing::output("xprop", {"-id", id, "_NET_WM_STATE"}).find("_NET_WM_STATE_STICKY") != std::string::npos;
    }));
    EXPECT_EQ(testing::output("xprop", {"-id", id, "_NET_WM_DESKTOP"}), "_NET_WM_DESKTOP(CARDINAL) = 4294967295");
    for (const char* workspace : {"0", "3", "1", "0"}) {
        SCOPED_TRACE(std::string("workspace ") + workspace);
        xdotool({"set_desktop", workspace});
        ASSERT_TRUE(testing::waitFor([&] { return testing::output("xdotool", {"get_desktop"}) == workspace; }));
        EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).viewable; }));
        EXPECT_EQ(testing::xGeometry(strip).rect, QRect(850, 6, 220, 35));
        EXPECT_EQ(testing::screenshotShowing(QRect(850, 6, 220, 35),
                                             std::string("strip-xfwm4-replaced-") + workspace + ".png",
                                             [](const QImage& shown) { return shown.pixel(20, 10) == qRgb(220, 0, 0); })
                      .pixel(20, 10),
                  qRgb(220, 0, 0));
        EXPECT_TRUE(strip.isOnScreen());
    }
}

// Under openbox and under fluxbox (which lists windows in the order they were
// made, not as they are stacked) the strip is shown once in its place, and an
// ordinary window made after it at the top edge lies under it: it is no tall
// window over the top centre.
class StripUnderManager : public ::testing::TestWithParam<std::string> {};

TEST_P(StripUnderManager, isShownOnceInPlaceAndANewWindowAtTheTopLiesUnderIt) {
    KESTROVAN_NEEDS_DISPLAY();
    const std::string manager = GetParam();
    std::optional<testing::Openbox> openbox;
    std::optional<testing::DesktopProgram> other;
    if (manager == "openbox") {
        KESTROVAN_WINDOW_MANAGER(openbox, true);
    } else {
        if (!testing::onPath(manager)) {
            GTEST_SKIP() << manager << " is not installed";
        }
        other.emplace(manager, testing::windowManagerAnnounced);
        ASSERT_TRUE(other->running());
    }
    QtStripWindow strip;
    const Rect frame = stripFrame();
    strip.place(frame, 0);
    strip.showFrame(testFrame(220, 35), resting);
    strip.orderFront();
    const WId first = strip.winId();
    ASSERT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));
    ASSERT_TRUE(pastThePositionCheck());
    EXPECT_EQ(strip.winId(), first) << "never made again after it was seen";
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).rect == QRect(850, 6, 220, 35); }));
    EXPECT_EQ(strip.escalation().step(),
              manager == "fluxbox" ? PositionEscalation::Step::dock : PositionEscalation::Step::managed);

    LiveProbe live;
    PlacementProbe& probe = live.probe;
    probe.start();
    EXPECT_FALSE(probe.tallWindowOverTop());
    testing::OtherProgramWindow window(0, 0, 1210, 700);
    ASSERT_TRUE(testing::waitFor([&] {
        for (const WindowInfo& info : live.windows.windows().windows) {
            if (info.pid == static_cast<std::int32_t>(testing::OtherProgramWindow::pid)) {
                return true;
            }
        }
        return false;
    }));
    window.activate();
    // The manager has dealt with the request: raised the window, and made it
    // active if it would (fluxbox may not).
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    probe.refresh();
    EXPECT_FALSE(probe.tallWindowOverTop());
    EXPECT_EQ(testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-over-new-window-" + manager + ".png",
                                         [](const QImage& shown) { return shown.pixel(20, 10) == qRgb(220, 0, 0); })
                  .pixel(20, 10),
              qRgb(220, 0, 0))
        << "the strip lies over the new window";
}

// Two monitors under xfwm4, the strip on the left (primary) one: a window
// full screen there hides the strip, and it stays hidden while the user works
// on the other monitor; a window full screen on the other monitor alone
// leaves it shown.
TEST(StripWindowTest, onTwoMonitorsOnlyAFullScreenWindowOnItsOwnHidesTheStrip) {
    if (!testing::twoMonitorDesktop(KESTROVAN_SHELL_TEST_DIR "/two-monitors.conf")) {
        GTEST_SKIP() << "Xorg with its dummy driver could not be started";
    }
    testing::application();
    if (!testing::onPath("xfwm4")) {
        GTEST_SKIP() << "xfwm4 is not installed";
    }
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    testing::DesktopProgram xfwm4("sh " KESTROVAN_SHELL_TEST_DIR "/xfce-desktop.sh --no-panel",
                                  testing::windowManagerAnnounced);
    ASSERT_TRUE(xfwm4.running());

    QtStripWindow strip;
    strip.place(stripFrame(), 0);
    strip.showFrame(testFrame(220, 35), resting);
    LiveProbe live;
    PlacementProbe& probe = live.probe;
    // As the game does: the strip leaves the screen while a window fills its monitor.
    probe.onChange = [&](const PlacementResult&, bool, bool) { strip.setFullscreenActive(probe.fullScreen()); };
    probe.start();
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] { return strip.isOnScreen(); }));

    testing::OtherProgramWindow film(300, 300, 640, 360);
    testing::OtherProgramWindow work(2300, 300, 640, 360);
    ASSERT_TRUE(testing::waitFor([&] { return film.framed() && work.framed(); })) << "xfwm4 takes both windows in";
    const auto frame = [](const testing::OtherProgramWindow& window) { return testing::xGeometry(window.id()).rect; };
    // As a click on it in a task list does (xfwm4 may keep a program's own
    // request for a moment it knows nothing of).
    const auto activated = [](const testing::OtherProgramWindow& window) { return testing::madeActive(window.id()); };
    // Measured now, not when the notice of the change comes.
    const auto stripShown = [&] {
        probe.refresh();
        return strip.isOnScreen() && testing::xGeometry(strip).viewable;
    };

    film.setFullScreen(true);
    ASSERT_TRUE(activated(film));
    ASSERT_TRUE(testing::waitFor([&] { return frame(film) == QRect(0, 0, 1920, 1080); }))
        << "the film fills the left monitor";
    EXPECT_TRUE(testing::waitFor([&] { return !stripShown(); })) << "the film hides the strip";

    ASSERT_TRUE(activated(work));
    // What xfwm4 does for it done, and heard.
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_FALSE(stripShown()) << "the film still fills the strip's monitor";

    film.setFullScreen(false);
    EXPECT_TRUE(testing::waitFor(stripShown)) << "the film's end brings the strip back";

    work.setFullScreen(true);
    ASSERT_TRUE(testing::waitFor([&] { return frame(work) == QRect(1920, 0, 1920, 1080); }))
        << "the work fills the right monitor";
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_TRUE(stripShown()) << "full screen on the other monitor";
    EXPECT_EQ(testing::xGeometry(strip).rect, QRect(850, 6, 220, 35));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StripUnderManager, ::testing::Values("openbox", "fluxbox"),
                         [](const auto& info) { return info.param; });

TEST(PositionEscalationTest, triesDockThenBypassOnceEachThenStays) {
    PositionEscalation escalation;
    const Rect wanted{850, 1039, 220, 35};
    EXPECT_EQ(escalation.check(wanted, wanted.offsetBy(4, -4)), std::nullopt) << "within the threshold";
    EXPECT_EQ(escalation.check(wanted, wanted.offsetBy(0, -30)), PositionEscalation::Step::dock);
    EXPECT_EQ(escalation.check(wanted, wanted), std::nullopt);
    EXPECT_EQ(escalation.check(wanted, wanted.offsetBy(10, 0)), PositionEscalation::Step::bypass);
    EXPECT_FALSE(escalation.gaveUp());
    EXPECT_EQ(escalation.check(wanted, wanted.offsetBy(10, 0)), std::nullopt);
    EXPECT_TRUE(escalation.gaveUp());
    EXPECT_EQ(escalation.check(wanted, wanted.offsetBy(10, 0)), std::nullopt);
    EXPECT_EQ(escalation.step(), PositionEscalation::Step::bypass);
}

// What was asked is in points, where the server has the window in device
// pixels: at a fractional scale the manager's rounding may leave an edge a
// pixel off, which is no move; a real move still is.
TEST(PositionEscalationTest, comparesInDevicePixelsAndForgivesThePixelOfRounding) {
    const Rect wanted{743, 4, 220, 35};  // at 1.5: 1114.5 rounds to 1115, 330 wide
    struct Case {
        const char* name;
        double ratio;
        Rect actual;
        bool moved;
    };
    const std::vector<Case> cases{
        {"where Qt asked", 1.5, {1115, 6, 330, 53}, false},
        {"rounded the other way", 1.5, {1114, 6, 330, 53}, false},
        {"one pixel further", 1.5, {1116, 6, 331, 52}, false},
        {"pushed down under a panel", 1.5, {1115, 36, 330, 53}, true},
        {"in points by mistake", 1.5, {743, 4, 220, 35}, true},
        {"at scale 1, in place", 1, {743, 4, 220, 35}, false},
        {"at scale 1, five pixels off", 1, {748, 4, 220, 35}, true},
        {"at scale 2, seven pixels off", 2, {1486, 15, 440, 70}, false},
        {"at scale 2, nine pixels off", 2, {1486, 17, 440, 70}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PositionEscalation::moved(wanted, c.actual, c.ratio), c.moved) << c.name;
        PositionEscalation escalation;
        EXPECT_EQ(escalation.check(wanted, c.actual, c.ratio).has_value(), c.moved) << c.name;
    }
}

// Where the window manager is known to misplace the strip it starts at the
// step that works there, also when that manager only starts later; a step
// once taken is never taken back.
TEST(PositionEscalationTest, startsAtTheStepThatWorksUnderTheWindowManager) {
    using Step = PositionEscalation::Step;
    struct Case {
        const char* manager;
        std::optional<Step> first;
    };
    const std::vector<Case> cases{
        {"Openbox", std::nullopt}, {"", std::nullopt}, {"Fluxbox", Step::dock}, {"i3", Step::bypass}};
    const Rect wanted{850, 1039, 220, 35};
    for (const Case& c : cases) {
        PositionEscalation escalation;
        EXPECT_EQ(escalation.reach(c.manager), c.first) << c.manager;
        EXPECT_EQ(escalation.reach(c.manager), std::nullopt) << c.manager << ", told again";
        EXPECT_EQ(escalation.check(wanted, wanted), std::nullopt) << c.manager;
    }
    PositionEscalation escalation;
    EXPECT_EQ(escalation.reach("Fluxbox"), Step::dock);
    EXPECT_EQ(escalation.reach("i3"), Step::bypass) << "i3 replacing fluxbox";
    EXPECT_EQ(escalation.reach("Openbox"), std::nullopt);
    EXPECT_EQ(escalation.step(), Step::bypass);
    // Bypassing already, a move leaves it where it is.
    PositionEscalation late;
    EXPECT_EQ(late.reach("i3"), Step::bypass);
    EXPECT_EQ(late.check(wanted, wanted.offsetBy(0, -30)), std::nullopt);
    EXPECT_TRUE(late.gaveUp());
}

}  // namespace
}  // namespace kestrovan
