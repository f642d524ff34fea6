#include "XDesktop.h"
#include "shell/QtPanelWindow.h"
#include "shell/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRasterWindow>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace kestrovan {
namespace {

using testing::xdotool;

// Some other program's window, which has the focus before the panel shows;
// one colour, so that what the panel leaves clear shows it.
class OtherWindow final : public QRasterWindow {
public:
    static constexpr QRgb colour = qRgb(40, 120, 200);

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour); }
};

struct PanelEvents {
    int escapes = 0;
    int settings = 0;
    int resigned = 0;
    int overlaysClosed = 0;
    bool overlay = false;
    std::vector<bool> hover;
};

void wire(QtPanelWindow& panel, PanelEvents& events) {
    panel.onEscape = [&] { ++events.escapes; };
    panel.openSettings = [&] { ++events.settings; };
    panel.resignedKey = [&] { ++events.resigned; };
    panel.hoverChanged = [&](bool inside) { events.hover.push_back(inside); };
    panel.closeOverlay = [&] {
        if (!events.overlay) {
            return false;
        }
        events.overlay = false;
        ++events.overlaysClosed;
        return true;
    };
}

// No window manager, or one whose handling of a window shown without
// activation differs: openbox honours the user time 0; icewm honours only the
// input hint, and offered the take-focus protocol takes the keyboard; i3's
// focus follows the pointer into the panel, and without that protocol it
// takes the keyboard whatever the input hint.
class PanelOnDisplay : public ::testing::TestWithParam<std::string> {
protected:
    // The window manager, and the other window, active, behind the panel's
    // top-left corner.
    void SetUp() override {
        KESTROVAN_NEEDS_DISPLAY();
        if (manager == "openbox") {
            KESTROVAN_WINDOW_MANAGER(openbox, true);
        } else if (withWindowManager) {
            if (!testing::onPath(manager)) {
                GTEST_SKIP() << manager << " is not installed";
            }
            // i3 reads its settings from a file: the defaults, with focus following the pointer.
            managerProgram.emplace(manager == "i3" ? "i3 -c /dev/null" : manager, testing::windowManagerAnnounced);
            ASSERT_TRUE(managerProgram->running());
        }
        other.emplace();
        other->setGeometry(600, 20, 300, 200);
        other->show();
        ASSERT_TRUE(testing::askedUntil([&] { other->requestActivate(); }, [&] { return other->isActive(); }));
    }

    // The window manager's process; none without one.
    pid_t managerPid() const { return openbox ? openbox->pid() : managerProgram ? managerProgram->pid() : -1; }

    const std::string manager = GetParam();
    const bool withWindowManager = manager != "bare";
    std::optional<testing::Openbox> openbox;
    std::optional<testing::DesktopProgram> managerProgram;
    std::optional<OtherWindow> other;
};

// Shown on hover the panel leaves the focus where it was, even with the
// pointer inside; a click gives it the keyboard, and its keys reach the
// callbacks: Escape closes an overlay first and the panel next, Ctrl+, opens
// the settings with Ctrl alone held. Its corners are cut from its shape.
TEST_P(PanelOnDisplay, showsWithoutTheFocusTakesItOnClickAndAnswersItsKeys) {
    QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
    PanelEvents events;
    wire(panel, events);
    EXPECT_EQ(panel.content(), nullptr) << "nothing is loaded before the first open";

    // 460 × 300 under a strip at the top centre: Qt's (730, 50).
    const Rect frame{730, 1080 - 50 - 300, 460, 300};
    panel.open(frame, false);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(panel).rect == QRect(730, 50, 460, 300); }))
        << "at " << testing::xGeometry(panel).rect.x() << ", " << testing::xGeometry(panel).rect.y();
    const QImage shot =
        testing::screenshotShowing(QRect(730, 50, 460, 300), "panel-" + manager + ".png",
                                   [](const QImage& shown) { return shown.pixel(60, 40) == qRgb(255, 59, 117); });
    EXPECT_FALSE(panel.isKey());
    EXPECT_TRUE(other->isActive());
    const std::string states = testing::output("xprop", {"-id", QString::number(panel.winId()), "_NET_WM_STATE"});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_NE(states.find(state), std::string::npos) << state << " in " << states;
    }
    EXPECT_NE(testing::focusedWindow(), panel.winId());
    if (withWindowManager) {
        EXPECT_NE(testing::activeWindow(), panel.winId());
    }
    EXPECT_EQ(shot.pixel(60, 40), qRgb(255, 59, 117)) << "the content is drawn";
    EXPECT_EQ(shot.pixel(0, 0), OtherWindow::colour) << "the corner is cut away";
    EXPECT_EQ(shot.pixel(12, 12), qRgb(0x12, 0x12, 0x30)) << "inside the rounded body";

    xdotool({"mousemove", "960", "300"});
    EXPECT_TRUE(testing::waitFor([&] { return events.hover == std::vector<bool>{true}; }));
    // A pointer resting inside takes nothing either.
    testing::settle(500);
    EXPECT_TRUE(other->isActive());
    EXPECT_EQ(testing::focusedWindow(), other->winId());
    // i3's record of the active window follows the pointer; the keyboard stays.
    if (withWindowManager && manager != "i3") {
        EXPECT_NE(testing::activeWindow(), panel.winId());
    }
    xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([&] { return panel.isKey(); }));
    EXPECT_TRUE(testing::waitFor([&] { return testing::focusedWindow() == panel.winId(); }));
    // Under i3 the panel places itself: i3 does not manage it. (The manager
    // names the active window a moment after the focus moves.)
    if (withWindowManager && manager != "i3") {
        EXPECT_TRUE(testing::waitFor([&] { return testing::activeWindow() == panel.winId(); }));
    }

    events.overlay = true;
    xdotool({"key", "Escape"});
    EXPECT_TRUE(testing::waitFor([&] { return events.overlaysClosed == 1; }));
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(events.escapes, 0) << "the first Escape closes only the overlay";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(testing::waitFor([&] { return events.escapes == 1; }));

    xdotool({"key", "ctrl+shift+comma"});
    xdotool({"key", "alt+comma"});
    xdotool({"key", "comma"});
    xdotool({"key", "ctrl+comma"});
    EXPECT_TRUE(testing::waitFor([&] { return events.settings == 1; }));
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "ctrl+comma"});
    xdotool({"key", "Caps_Lock"});
    EXPECT_TRUE(testing::waitFor([&] { return events.settings == 2; })) << "Caps Lock does not count";
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_EQ(events.settings, 2);

    // Shorter, keeping its top edge.
    panel.setHeight(200);
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(panel).rect == QRect(730, 50, 460, 200); }));
    EXPECT_EQ(panel.frame().maxY(), frame.maxY());

    EXPECT_TRUE(testing::askedUntil([&] { other->requestActivate(); }, [&] { return other->isActive(); }));
    EXPECT_TRUE(testing::waitFor([&] { return events.resigned == 1; }));
    xdotool({"mousemove", "300", "900"});
    EXPECT_TRUE(testing::waitFor([&] { return events.hover == std::vector<bool>{true, false}; }));
    panel.close();
    EXPECT_FALSE(panel.isOpen());

    // Opened from the menu or a click on the strip, it takes the keyboard at once.
    panel.open(frame, true);
    EXPECT_TRUE(testing::waitFor([&] { return panel.isKey(); }));
    EXPECT_TRUE(testing::waitFor([&] { return testing::focusedWindow() == panel.winId(); }));
}

// Closed and opened again from the menu at once, before the window manager
// has dealt with the close (held here, as a busy one is for a moment), the
// panel counts as open, then shows and takes the keyboard; closed again
// before that, it stays closed.
TEST_P(PanelOnDisplay, reopenedBeforeTheWindowManagerLetItGoShowsWithTheKeyboard) {
    QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
    const Rect frame{730, 1080 - 50 - 300, 460, 300};
    panel.open(frame, true);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isKey(); }));
    ASSERT_TRUE(testing::askedUntil([&] { other->requestActivate(); }, [&] { return other->isActive(); }));

    const pid_t process = managerPid();
    const auto holdManager = [&](bool held) {
        if (process > 0) {
            ::kill(process, held ? SIGSTOP : SIGCONT);
        }
    };
    holdManager(true);
    panel.close();
    panel.open(frame, true);
    // All the server told of the close is heard; the manager, held, tells nothing.
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_TRUE(panel.isOpen());
    holdManager(false);
    EXPECT_TRUE(testing::waitFor([&] { return panel.isKey(); }));
    EXPECT_TRUE(testing::waitFor([&] { return testing::focusedWindow() == panel.winId(); }));
    EXPECT_TRUE(testing::xGeometry(panel).viewable);
    EXPECT_TRUE(testing::waitFor([&] {
        return testing::screenshot(QRect(730, 50, 460, 300), "panel-reopened-" + manager + ".png").pixel(60, 40) ==
               qRgb(255, 59, 117);
    })) << "the content is drawn";

    holdManager(true);
    panel.close();
    panel.open(frame, true);
    panel.close();
    holdManager(false);
    // The manager has handled the requests it held, and the panel what it heard of them.
    ASSERT_TRUE(testing::windowManagerCaughtUp());
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(testing::waitFor([&] { return !testing::xGeometry(panel).viewable; }));
}

// i3 ignores keep-above and stacks its floating windows by their focus: a
// panel shown on hover, without the focus, still shows over a large floating
// window that has it, and leaves it the keyboard; open while i3 restarts, or
// opened again after, it shows over i3's new frames.
TEST(PanelWindowTest, underI3AHoverPanelShowsAboveALargeFloatingWindow) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("i3") || !testing::onPath("i3-msg")) {
        GTEST_SKIP() << "i3 is not installed";
    }
    testing::DesktopProgram i3("i3 -c /dev/null", testing::windowManagerAnnounced);
    ASSERT_TRUE(i3.running());
    // A dialog floats under i3.
    OtherWindow other;
    other.setFlags(Qt::Dialog);
    other.setGeometry(100, 20, 1500, 900);
    other.show();
    ASSERT_TRUE(testing::askedUntil([&] { other.requestActivate(); }, [&] { return other.isActive(); }));
    ASSERT_TRUE(testing::waitFor([&] { return testing::xGeometry(other).rect.width() == 1500; }))
        << "floating at its own size";

    QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
    const Rect frame{730, 1080 - 50 - 300, 460, 300};
    panel.open(frame, false);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    EXPECT_TRUE(testing::waitFor([&] {
        const testing::XGeometry at = testing::xGeometry(panel);
        return at.viewable && at.rect == QRect(730, 50, 460, 300);
    }));
    const QImage shot =
        testing::screenshotShowing(QRect(730, 50, 460, 300), "panel-i3-floating.png",
                                   [](const QImage& shown) { return shown.pixel(60, 40) == qRgb(255, 59, 117); });
    EXPECT_EQ(shot.pixel(60, 40), qRgb(255, 59, 117)) << "the panel's content, not the window under it";
    EXPECT_EQ(testing::focusedWindow(), other.winId());
    xdotool({"mousemove", "960", "300"});
    testing::settle(500);
    EXPECT_EQ(testing::focusedWindow(), other.winId()) << "the pointer inside takes nothing";
    EXPECT_TRUE(testing::xGeometry(panel).viewable);
    xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([&] { return testing::focusedWindow() == panel.winId(); }));
    EXPECT_EQ(testing::screenshot(QRect(730, 50, 460, 300), "panel-i3-floating-clicked.png").pixel(60, 40),
              qRgb(255, 59, 117))
        << "still over the floating window";

    // Open while i3 restarts and makes new frames over every window, it goes
    // back over them.
    ASSERT_TRUE(testing::restartI3(other.winId()));
    EXPECT_TRUE(testing::waitFor([&] {
        return testing::screenshot(QRect(730, 50, 460, 300), "panel-i3-open-through-restart.png").pixel(60, 40) ==
               qRgb(255, 59, 117);
    })) << "over the new frames";

    // Opened again after i3 restarted.
    panel.close();
    ASSERT_TRUE(testing::restartI3(other.winId()));
    panel.open(frame, false);
    ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
    EXPECT_TRUE(testing::waitFor([&] {
        return testing::screenshot(QRect(730, 50, 460, 300), "panel-i3-restarted.png").pixel(60, 40) ==
               qRgb(255, 59, 117);
    })) << "over the new frames";
}

// Content that, once made, asks `window` (set once the window exists) for `height`.
std::function<QQuickItem*(QQmlEngine&)> contentAskingFor(QtPanelWindow*& window, double height) {
    return [&window, height](QQmlEngine&) {
        auto* content = new QQuickItem;
        window->setHeight(height);
        return content;
    };
}

// The content made at the first open measures itself at once (the panel's
// own height callback answers with setHeight): the window opens at that
// height under the frame's top edge, not at the frame's older height.
TEST(PanelWindowTest, FirstOpenTakesTheHeightTheNewContentAsksFor) {
    KESTROVAN_NEEDS_DISPLAY();
    QtPanelWindow* window = nullptr;
    QtPanelWindow panel(contentAskingFor(window, 285));
    window = &panel;
    const Rect frame{730, 1080 - 41 - 380, 460, 380};
    panel.open(frame, false);
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(panel).rect == QRect(730, 41, 460, 285); }))
        << testing::xGeometry(panel).rect.height();
    EXPECT_EQ(panel.frame().maxY(), frame.maxY());
    panel.close();
}

// Whether a thread of this process has that name.
bool threadRuns(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            return true;
        }
    }
    return false;
}

// Closed for its delay, the panel gives back its content with the engine,
// whatever the factory made in it and the engine's loader thread; opened
// before that, it keeps them. The next open makes the content again, which
// draws the same picture with the corners cut.
TEST(PanelWindowTest, ClosedForItsDelayItGivesBackItsContentAndMakesItAgainAtTheNextOpen) {
    KESTROVAN_NEEDS_DISPLAY();
    OtherWindow other;
    other.setGeometry(600, 20, 300, 200);
    other.show();
    ASSERT_TRUE(testing::waitFor([&] { return other.isExposed(); }));
    QPointer<QQmlEngine> engine;
    QPointer<QObject> madeBeside;
    QtPanelWindow panel([&](QQmlEngine& made) {
        engine = &made;
        madeBeside = new QObject(&made);
        QQmlComponent component(&made, QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
        return qobject_cast<QQuickItem*>(component.create());
    });
    const Rect frame{730, 1080 - 50 - 300, 460, 300};
    const auto openAndShoot = [&](const std::string& name) {
        panel.open(frame, false);
        EXPECT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
        return testing::screenshotShowing(QRect(730, 50, 460, 300), name, [](const QImage& shown) {
            return shown.pixel(60, 40) == qRgb(255, 59, 117) && shown.pixel(0, 0) == OtherWindow::colour;
        });
    };

    const QImage first = openAndShoot("panel-before-release.png");
    const QPointer<QQuickItem> content = panel.content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(threadRuns("QQmlThread"));
    // Open longer than the delay, then closed for less: nothing is given
    // back. (A delay a busy machine cannot outlast while the panel is closed.)
    const int longDelay = 2000;
    panel.setReleaseDelay(std::chrono::milliseconds(longDelay));
    ASSERT_TRUE(testing::timersPast(longDelay));
    panel.close();
    ASSERT_TRUE(testing::xEventsHandled());
    panel.open(frame, false);
    ASSERT_TRUE(testing::timersPast(longDelay));
    EXPECT_EQ(panel.content(), content);
    EXPECT_EQ(panel.contentsMade(), 1);

    panel.setReleaseDelay(std::chrono::milliseconds(400));
    panel.close();
    ASSERT_TRUE(testing::waitFor([&] { return panel.content() == nullptr; }));
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(engine.isNull());
    EXPECT_TRUE(madeBeside.isNull());
    EXPECT_TRUE(testing::waitFor([] { return !threadRuns("QQmlThread"); }));
    EXPECT_EQ(panel.contentsMade(), 1);

    const QImage again = openAndShoot("panel-after-release.png");
    EXPECT_EQ(panel.contentsMade(), 2);
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_EQ(again.pixel(60, 40), qRgb(255, 59, 117)) << "the content is drawn";
    EXPECT_EQ(again.pixel(0, 0), OtherWindow::colour) << "the corner is cut away";
    EXPECT_EQ(again, first);
    EXPECT_FALSE(panel.isKey()) << "opened again without the keyboard";
    panel.close();
}

// Readied while the pointer rests on the strip, the panel makes its content
// without showing it, once; the open that follows shows that content at the
// height it asked for. Readied with no open following, the content goes
// after the delay all the same.
TEST(PanelWindowTest, ReadiedItMakesItsContentUnshownForTheOpenOrGivesItBackAfterTheDelay) {
    KESTROVAN_NEEDS_DISPLAY();
    QtPanelWindow* window = nullptr;
    QtPanelWindow panel(contentAskingFor(window, 285));
    window = &panel;
    // A delay a busy machine cannot outlast between the readying and the open.
    const int longDelay = 2000;
    panel.setReleaseDelay(std::chrono::milliseconds(longDelay));

    panel.prepare();
    panel.prepare();
    EXPECT_EQ(panel.contentsMade(), 1);
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_FALSE(panel.isOpen());
    const QPointer<QQuickItem> content = panel.content();
    ASSERT_TRUE(testing::xEventsHandled());
    const Rect frame{730, 1080 - 41 - 380, 460, 380};
    panel.open(frame, false);
    EXPECT_TRUE(testing::waitFor([&] { return testing::xGeometry(panel).rect == QRect(730, 41, 460, 285); }))
        << testing::xGeometry(panel).rect.height();
    ASSERT_TRUE(testing::timersPast(longDelay));
    EXPECT_EQ(panel.content(), content) << "the open keeps what was made for it";
    EXPECT_EQ(panel.contentsMade(), 1);
    panel.setReleaseDelay(std::chrono::milliseconds(300));
    panel.close();
    EXPECT_TRUE(testing::waitFor([&] { return panel.content() == nullptr; }));

    panel.prepare();
    EXPECT_EQ(panel.contentsMade(), 2);
    EXPECT_TRUE(testing::waitFor([&] { return panel.content() == nullptr; })) << "no open followed";
}

// Under openbox without a compositor the window has no alpha: whatever its
// shape keeps shows the body or its edge, never a pixel darker than the body,
// and what the shape cuts away shows the window behind. At the panel's width
// for 100 and 150 %, and on a screen of 1.5 device pixels a point (run again
// with QT_SCALE_FACTOR).
TEST(PanelWindowTest, WithoutACompositorItsRoundedCornersShowTheBodyOrWhatLiesBehind) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    // Behind the whole panel, on a screen of 1280 × 720 points at the most.
    OtherWindow other;
    other.setGeometry(200, 0, 1000, 650);
    other.show();
    ASSERT_TRUE(testing::waitFor([&] { return other.isExposed(); }));
    const QRgb body = qRgb(0x12, 0x12, 0x30);
    for (const double panelScale : {1.0, 1.5}) {
        SCOPED_TRACE(panelScale);
        QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
        const int width = static_cast<int>(460 * panelScale);
        const int height = static_cast<int>(300 * panelScale);
        const int screenHeight = primaryGeometry().height();
        panel.open(Rect{300, static_cast<double>(screenHeight - 50 - height), static_cast<double>(width),
                        static_cast<double>(height)},
                   false);
        ASSERT_TRUE(testing::waitFor([&] { return panel.isExposed(); }));
        // The screenshot is in device pixels.
        const double ratio = panel.devicePixelRatio();
        const QRect area(
            QPoint(static_cast<int>(std::lround(300 * ratio)), static_cast<int>(std::lround(50 * ratio))),
            QSize(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio))));
        // Taken once the panel is drawn over the window behind it.
        const QImage shot = testing::screenshotShowing(
            area,
            "panel-corners-" + std::to_string(static_cast<int>(panelScale * 100)) + "-" +
                std::to_string(static_cast<int>(ratio * 100)) + ".png",
            [&](const QImage& shown) {
                return shown.size() == area.size() && shown.pixel(shown.width() / 2, shown.height() / 2) == body;
            });
        ASSERT_EQ(shot.size(), area.size());
        EXPECT_EQ(shot.pixel(0, 0), OtherWindow::colour) << "the corner is cut away";
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), body);
        // Each corner's square of the radius and a pixel more.
        const int side = static_cast<int>(std::ceil(12 * panelScale * ratio)) + 1;
        int dark = 0;
        std::string where;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const bool corner = (x < side || x >= shot.width() - side) && (y < side || y >= shot.height() - side);
                const QRgb pixel = shot.pixel(x, y);
                if (!corner || pixel == OtherWindow::colour) {
                    continue;
                }
                // Give or take the rounding of a blend.
                const int slack = 2;
                if (qRed(pixel) < qRed(body) - slack || qGreen(pixel) < qGreen(body) - slack ||
                    qBlue(pixel) < qBlue(body) - slack) {
                    where +=
                        " " + std::to_string(x) + "," + std::to_string(y) + ": " + QColor(pixel).name().toStdString();
                    ++dark;
                }
            }
        }
        EXPECT_EQ(dark, 0) << "pixels darker than the body:" << where;
        panel.close();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelOnDisplay, ::testing::Values("bare", "openbox", "icewm", "i3"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kestrovan
