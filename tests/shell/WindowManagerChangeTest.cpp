#include "XDesktop.h"
#include "desktop/x11/XvfbSession.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtPanelWindow.h"
#include "shell/QtStripWindow.h"
#include "support/OtherProgramWindow.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

using testing::xdotool;

// The strip's place on the private screen without a top panel: Qt's (850, 6).
constexpr Rect stripPlace{850, 1080 - 6 - 35, 220, 35};
const QRect stripPixels(850, 6, 220, 35);
// The panel under it: Qt's (730, 50).
constexpr Rect panelPlace{730, 1080 - 50 - 300, 460, 300};
constexpr QRgb stripColour = qRgb(220, 0, 0);

raster::ImageRef plainFrame() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(220 * 35 * 4));
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = 220;
        bytes[i + 3] = 255;
    }
    return raster::Image::make(220, 35, std::move(bytes));
}

// The ids of a root property listing windows, in its order.
std::vector<unsigned long> windowList(const char* property) {
    const std::string line = testing::output("xprop", {"-root", property});
    std::vector<unsigned long> ids;
    for (auto at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2)) {
        ids.push_back(std::stoul(line.substr(at), nullptr, 16));
    }
    return ids;
}

std::string netWmState(WId window) {
    return testing::output("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
}

// The window manager's check window, empty without one.
std::string managerCheck() {
    const std::string line = testing::output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    const auto at = line.find("0x");
    return at == std::string::npos ? std::string() : line.substr(at);
}

// xfwm4 with its compositor, started and replaced by new copies of itself as
// `xfwm4 --replace` does it; its settings daemon runs for as long as the object.
class ReplacedXfwm4 {
public:
    ReplacedXfwm4()
        : settings_("sh " KESTROVAN_SHELL_TEST_DIR "/xfce-desktop.sh --settings-only", [] {
              return testing::output("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                                   "org.freedesktop.DBus.NameHasOwner", "string:org.xfce.Xfconf"})
                         .find("true") != std::string::npos;
          }) {}
    bool settingsRunning() const { return settings_.running(); }

    // Starts a new xfwm4 over the running one and waits until it announces
    // itself in the old one's place.
    ::testing::AssertionResult replace() {
        const std::string before = managerCheck();
        if (!start()) {
            return ::testing::AssertionFailure() << "xfwm4 did not start";
        }
        if (!announcedAfter(before)) {
            return ::testing::AssertionFailure() << "no new xfwm4 announced itself in "
                                                 << testing::hangGuardMilliseconds / 1000 << " s; " << lastManager();
        }
        return ::testing::AssertionSuccess();
    }

    // Replaces xfwm4 while this process is busy, as a game on a loaded
    // machine may be: it hears of the new xfwm4 only after xfwm4 has taken
    // over `window`, and acts on that while xfwm4 is busy a moment longer.
    ::testing::AssertionResult replaceWhileBusy(WId window) {
        // First the window as the running manager holds it, in a frame: shown
        // anew a moment ago it may not be mapped yet, and while no event is
        // handled below it would stay so, with nothing for the new one to take.
        std::string frameBefore;
        if (!testing::waitFor([&] { return framed(frameBefore = testing::parentWindow(window)); })) {
            return ::testing::AssertionFailure()
                   << "the window is in no frame before the replace; its parent: " << frameBefore;
        }
        const std::string before = managerCheck();
        if (!start()) {
            return ::testing::AssertionFailure() << "xfwm4 did not start";
        }
        // Not a single event handled meanwhile.
        QElapsedTimer waited;
        waited.start();
        bool takenOver = false;
        while (!takenOver && waited.elapsed() < testing::hangGuardMilliseconds) {
            ::usleep(20000);
            const std::string now = managerCheck();
            const std::string frame = testing::parentWindow(window);
            takenOver = !now.empty() && now != before && frame != frameBefore && framed(frame);
        }
        const pid_t busy = managers_.back().pid();
        // Resumed from a thread of its own: stopped while it holds the
        // server, the manager keeps the strip's round trips waiting, and with
        // them this thread, which could then never resume it.
        ::kill(busy, SIGSTOP);
        std::thread resume([busy] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(busy, SIGCONT);
        });
        testing::settle(300);
        resume.join();
        if (!takenOver) {
            return ::testing::AssertionFailure()
                   << "the new xfwm4 took no hold of the window in " << testing::hangGuardMilliseconds / 1000
                   << " s; its parent: " << testing::parentWindow(window) << " (before it: " << frameBefore
                   << "); the manager's check window " << managerCheck() << " (before it: " << before << "); "
                   << lastManager();
        }
        return ::testing::AssertionSuccess();
    }

    // Whether the newest xfwm4 still runs, and what it said.
    std::string lastManager() {
        // Looked at, not reaped: it is still stopped and waited for at the end.
        siginfo_t ended{};
        const bool gone =
            ::waitid(P_PID, static_cast<id_t>(managers_.back().pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid != 0;
        std::string said =
            gone ? "the new xfwm4 ended with status " + std::to_string(ended.si_status) : "the new xfwm4 still runs";
        std::ifstream log(logOf(managers_.size()));
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return said + ", having said: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    }

private:
    // Whether a window's parent, as `testing::parentWindow` gives it, is a
    // manager's frame rather than the root.
    static bool framed(const std::string& parent) {
        return !parent.empty() && parent.find("the root window") == std::string::npos;
    }

    bool start() {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        const std::string log = logOf(managers_.size() + 1);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t pid =
            testing::spawn({"env", "HOME=" + home_.path().string(), "xfwm4", "--replace", "--compositor=on"}, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
        if (pid <= 0) {
            return false;
        }
        managers_.emplace_back(pid);
        return true;
    }

    // Where the n-th xfwm4 started writes what it says.
    std::string logOf(std::size_t n) const { return (home_.path() / ("xfwm4-" + std::to_string(n) + ".log")).string(); }

    // Until a window manager other than the one whose check window was
    // `before` announces itself, as xfwm4.
    static bool announcedAfter(const std::string& before) {
        return testing::waitFor([&] {
            const std::string now = managerCheck();
            return !now.empty() && now != before && testing::windowManagerName() == "Xfwm4";
        });
    }

    testing::DesktopProgram settings_;
    testing::TempFolder home_;
    std::vector<testing::Child> managers_;
};

// xfwm4 replaced by itself again and again (now and then while the game is
// busy and hears of it late), now and then with the panel open,
// and each time a window over the strip's place made the active one: the
// strip stays kept above and on every workspace, lies over that window and
// takes the pointer, so its hover opens the panel every time.
TEST(WindowManagerChangeTest, xfwm4ReplacedTwentyTimesLeavesTheStripOnTopAndItsHoverOpensThePanel) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("xfwm4")) {
        GTEST_SKIP() << "xfwm4 is not installed";
    }
    ReplacedXfwm4 xfwm4;
    ASSERT_TRUE(xfwm4.settingsRunning());
    ASSERT_TRUE(xfwm4.replace());

    // Each new manager has the strip shown anew: hidden, then shown once the
    // manager has let it go. (Counted until the strip is gone.)
    int shows = 0;
    QtStripWindow strip;
    QObject::connect(&strip, &QWindow::visibleChanged, [&shows](bool visible) { shows += visible ? 1 : 0; });
    QtHotspotWindow hotspot(strip);
    QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
    int hovers = 0;
    hotspot.hoverBegan = [&] {
        ++hovers;
        if (!panel.isOpen()) {
            panel.open(panelPlace, false);
        }
    };
    strip.place(stripPlace, 0);
    strip.setShape(StripShape::forPlacement(stripPlace.height, false));
    strip.showFrame(plainFrame(), std::numeric_limits<double>::infinity());
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] {
        const testing::XGeometry at = testing::xGeometry(strip);
        return strip.isOnScreen() && at.viewable && at.rect == stripPixels;
    }));
    // A terminal, say, over the strip's place.
    testing::OtherProgramWindow window(700, 0, 520, 400);

    const auto onTop = [&] {
        const std::string states = netWmState(strip.winId());
        if (states.find("_NET_WM_STATE_ABOVE") == std::string::npos ||
            states.find("_NET_WM_STATE_STICKY") == std::string::npos) {
            return false;
        }
        const std::vector<unsigned long> order = windowList("_NET_CLIENT_LIST_STACKING");
        const auto ours = std::find(order.begin(), order.end(), strip.winId());
        const auto theirs = std::find(order.begin(), order.end(), window.id());
        return ours != order.end() && theirs != order.end() && ours > theirs;
    };
    const auto panelViewable = [&] { return testing::xGeometry(panel).viewable; };
    // The pointer comes from elsewhere onto the strip; when the panel does
    // not show, how the window manager holds it says where it went.
    const auto hover = [&]() -> ::testing::AssertionResult {
        const int before = hovers;
        xdotool({"mousemove", "100", "900"});
        xdotool({"mousemove", "960", "20"});
        if (!testing::waitFor([&] { return hovers > before; })) {
            return ::testing::AssertionFailure() << "the strip heard no hover";
        }
        if (testing::waitFor(panelViewable)) {
            return ::testing::AssertionSuccess();
        }
        const QString id = QString::number(panel.winId());
        const std::string info = testing::output("xwininfo", {"-id", id});
        const auto state = info.find("Map State:");
        return ::testing::AssertionFailure()
               << "the panel is not viewable: "
               << (state == std::string::npos ? info : info.substr(state, info.find('\n', state) - state)) << "; "
               << testing::parentWindow(panel.winId()) << "; "
               << testing::output("xprop", {"-id", id, "WM_STATE", "_NET_WM_STATE", "_NET_WM_DESKTOP"}) << "; "
               << testing::output("xprop", {"-root", "_NET_CURRENT_DESKTOP"}) << "; " << xfwm4.lastManager();
    };

    for (int replaced = 1; replaced <= 20; ++replaced) {
        SCOPED_TRACE("replace " + std::to_string(replaced));
        const bool withPanel = replaced % 4 == 2;
        if (withPanel) {
            ASSERT_TRUE(hover()) << "the panel is open as xfwm4 is replaced";
        }
        const int showsBefore = shows;
        // Now and then the strip hears of the new manager late, as it has taken over the strip already.
        if (replaced % 5 == 0) {
            ASSERT_TRUE(xfwm4.replaceWhileBusy(strip.winId()));
        } else {
            ASSERT_TRUE(xfwm4.replace());
        }
        // What follows is asked of the strip as the new manager has it, not
        // of the strip the new manager took over before the game heard of it
        // (hidden a moment later, it would be unmapped as the next replace
        // comes, and the next manager would have nothing to take over).
        ASSERT_TRUE(testing::waitFor([&] { return shows > showsBefore; })) << "the strip is shown anew";
        EXPECT_TRUE(testing::madeActive(window.id()));
        EXPECT_TRUE(testing::waitFor(onTop)) << netWmState(strip.winId());
        if (withPanel) {
            EXPECT_TRUE(testing::waitFor(panelViewable)) << "the open panel is still shown";
            panel.close();
            ASSERT_TRUE(testing::waitFor([&] { return !panelViewable(); }));
        }
        EXPECT_TRUE(hover()) << "the strip takes the pointer and opens the panel";
        panel.close();
        ASSERT_TRUE(testing::waitFor([&] { return !panelViewable(); }));
    }
    xdotool({"mousemove", "100", "900"});
    EXPECT_TRUE(onTop());
    EXPECT_EQ(testing::screenshot(stripPixels, "strip-xfwm4-replaced-twenty.png").pixel(20, 10), stripColour)
        << "the strip's picture lies over the window";
}

// What Qt's X11 platform says while the object lives.
class QtPlatformWarnings {
public:
    QtPlatformWarnings() { previous_ = qInstallMessageHandler(&QtPlatformWarnings::heard); }
    ~QtPlatformWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& said() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void heard(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category != nullptr && std::string(context.category).rfind("qt.qpa", 0) == 0) {
            said().push_back(text.toStdString());
        }
    }
    QtMessageHandler previous_ = nullptr;
};

// Openbox tells every client that listens on the root of each window it
// maps, in a message for other window managers; Qt, finding one of its own
// windows named there, would warn on the program's error output each time.
// Neither the strip's maps nor the panel's opens make Qt say anything.
TEST(WindowManagerChangeTest, underOpenboxMapsOfTheStripAndThePanelLeaveQtNothingToSay) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    QtPlatformWarnings warnings;
    QtStripWindow strip;
    QtPanelWindow panel(QUrl::fromLocalFile(KESTROVAN_SHELL_TEST_DIR "/PanelProbe.qml"));
    strip.place(stripPlace, 0);
    strip.showFrame(plainFrame(), std::numeric_limits<double>::infinity());
    for (int shown = 0; shown < 3; ++shown) {
        strip.orderFront();
        ASSERT_TRUE(testing::waitFor([&] { return testing::xGeometry(strip).viewable && strip.isOnScreen(); }));
        panel.open(panelPlace, shown % 2 == 1);
        ASSERT_TRUE(testing::waitFor([&] { return testing::xGeometry(panel).viewable; }));
        // Openbox has told of the maps when the window manager says the windows are its own.
        ASSERT_TRUE(testing::waitFor([&] {
            const std::vector<unsigned long> managed = windowList("_NET_CLIENT_LIST");
            return std::count(managed.begin(), managed.end(), panel.winId()) == 1 &&
                   std::count(managed.begin(), managed.end(), strip.winId()) == 1;
        }));
        // And Qt has heard them: they came before what it is sent now.
        ASSERT_TRUE(testing::xEventsHandled());
        panel.close();
        strip.orderOut();
        ASSERT_TRUE(testing::waitFor([&] { return !testing::xGeometry(strip).viewable; }));
    }
    EXPECT_EQ(QtPlatformWarnings::said(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrovan
