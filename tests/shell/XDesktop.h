#pragma once

// A private X display for the shell's tests: an Xvfb screen of 1920 × 1080
// and a private session bus, both started by the test program itself, the
// QApplication on them, and the command-line X tools the tests read the
// windows with. Each test runs in its own process (ctest), so each has a
// fresh display.

#include "support/HangGuard.h"
#include "support/TimersPast.h"
#include "support/WindowManagerCaughtUp.h"
#include "support/XEventsHandled.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace kestrovan::testing {

// A program started in the background and stopped at the end.
class Child {
public:
    Child() = default;
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Child& operator=(Child&& other) noexcept {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        return *this;
    }
    ~Child() { stop(); }
    pid_t pid() const { return pid_; }
    // Asks it to end, and ends it when it has not within two seconds
    // (fluxbox may hang in its handler of the request).
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            bool ended = false;
            for (int waited = 0; waited < 200 && !ended; ++waited) {
                ended = ::waitpid(pid_, nullptr, WNOHANG) != 0;
                if (!ended) {
                    ::usleep(10000);
                }
            }
            if (!ended) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

// Whether `program` is on the PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// Starts `args`, where "{fd}" stands for the number of a pipe the program
// writes one line to (a display number, a bus address), and gives the child
// with that line; none when it could not start or wrote nothing.
inline std::optional<std::pair<Child, std::string>> spawnReportingLine(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    for (auto& arg : args) {
        if (const auto at = arg.find("{fd}"); at != std::string::npos) {
            arg.replace(at, 4, std::to_string(fds[1]));
        }
    }
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    Child child(pid);
    std::string line;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    ::close(fds[0]);
    if (line.empty()) {
        return std::nullopt;
    }
    return std::pair{std::move(child), line};
}

// Runs a command to its end and gives what it printed (trimmed).
inline std::string output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(hangGuardMilliseconds);
    return process.readAllStandardOutput().trimmed().toStdString();
}

struct Desktop {
    Child xserver;
    Child bus;
    std::string busAddress;
    // Where the server keeps its files, removed with the desktop.
    std::string serverFolder;
    bool twoMonitors = false;
    ~Desktop() {
        xserver.stop();
        if (!serverFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(serverFolder, ignored);
        }
    }
};

// The display and the bus of this process, made at the first use.
inline std::unique_ptr<Desktop>& desktopSlot() {
    static std::unique_ptr<Desktop> made;
    return made;
}

// Starts the bus and `server`, an X server that writes its display number to
// "{fd}", and sets this process to use them; none when one did not start.
inline std::unique_ptr<Desktop> startDesktop(const std::vector<std::string>& server) {
    if (!onPath("dbus-daemon")) {
        return nullptr;
    }
    auto d = std::make_unique<Desktop>();
    auto x = spawnReportingLine(server);
    auto bus = spawnReportingLine({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"});
    if (!x || !bus) {
        return nullptr;
    }
    d->xserver = std::move(x->first);
    d->bus = std::move(bus->first);
    d->busAddress = bus->second;
    ::setenv("DISPLAY", (":" + x->second).c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", d->busAddress.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    return d;
}

// The display and the bus of this process: an Xvfb screen of 1920 x 1080,
// started on first use; none when Xvfb or dbus-daemon is not installed.
inline Desktop* desktop() {
    auto& slot = desktopSlot();
    if (!slot && onPath("Xvfb")) {
        slot = startDesktop(
            {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    }
    return slot.get();
}

// Two monitors of 1920 x 1080 side by side, the left one primary: Xorg with
// its dummy driver and `config` (tests/shell/two-monitors.conf), in place of Xvfb for the
// test that asks for it first in its process; none when Xorg or its dummy
// driver is not installed, it cannot run as this user, or the process
// already has the other display.
inline Desktop* twoMonitorDesktop(const std::string& config) {
    auto& slot = desktopSlot();
    if (!slot && onPath("Xorg") && std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
        char folder[] = "/tmp/kestrovan-xorg-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            return nullptr;
        }
        slot = startDesktop({"Xorg", "-config", config, "-configdir", folder, "-logfile",
                             std::string(folder) + "/xorg.log", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset",
                             "-novtswitch", "-sharevts"});
        if (slot) {
            slot->serverFolder = folder;
            slot->twoMonitors = true;
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    return slot && slot->twoMonitors ? slot.get() : nullptr;
}

inline std::unique_ptr<QApplication>& applicationSlot() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Ends the application after the last test, before the program's statics go:
// Qt frees its font caches only then.
class ApplicationEnd final : public ::testing::Environment {
public:
    void TearDown() override { applicationSlot().reset(); }
};
inline ::testing::Environment* const applicationEnd = ::testing::AddGlobalTestEnvironment(new ApplicationEnd);

// The application on the private display.
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    auto& app = applicationSlot();
    if (!app) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    return *app;
}

// Skips the test when there is no Xvfb to run it on.
#define KESTROVAN_NEEDS_DISPLAY()                                   \
    do {                                                            \
        if (!::kestrovan::testing::desktop()) {                     \
            GTEST_SKIP() << "Xvfb or dbus-daemon is not installed"; \
        }                                                           \
        ::kestrovan::testing::application();                        \
    } while (false)

// Runs Qt's events until `done`; false when it did not come in time. A wait
// waits for the value it means, so the time is long (support/HangGuard.h).
inline bool waitFor(const std::function<bool()>& done, int milliseconds = hangGuardMilliseconds) {
    return QTest::qWaitFor(done, milliseconds);
}

// Runs Qt's events for a while: for a look at the screen, or a chance for
// something that must not happen, never as a wait for what should.
inline void settle(int milliseconds = 300) {
    QTest::qWait(milliseconds);
}

// Whether the running window manager has handled everything sent to it so
// far (see support/WindowManagerCaughtUp.h), Qt's events running meanwhile.
inline bool windowManagerCaughtUp() {
    return windowManagerCaughtUp([] { QTest::qWait(10); });
}

// The window manager, for as long as the object lives.
class Openbox {
public:
    Openbox() {
        auto started = spawnReportingLine({"sh", "-c", "echo started >&{fd}; exec openbox --sm-disable"});
        if (started) {
            child_ = std::move(started->first);
        }
        // Openbox announces itself before it handles map requests; the
        // client list and the theme come at the end of its start.
        running_ = waitFor([] {
            const std::string root =
                output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_OB_THEME"});
            return root.find("window id") != std::string::npos &&
                   root.find("_NET_CLIENT_LIST(WINDOW)") != std::string::npos &&
                   root.find("_OB_THEME(UTF8_STRING)") != std::string::npos;
        });
        // And it has begun to take windows in.
        running_ = running_ && windowManagerCaughtUp();
    }
    bool running() const { return running_; }
    pid_t pid() const { return child_.pid(); }

private:
    Child child_;
    bool running_ = false;
};

// Runs openbox in `slot` (a std::optional<Openbox>) when `wanted`; skips the
// test when openbox is not installed.
#define KESTROVAN_WINDOW_MANAGER(slot, wanted)              \
    do {                                                    \
        if (wanted) {                                       \
            if (!::kestrovan::testing::onPath("openbox")) { \
                GTEST_SKIP() << "openbox is not installed"; \
            }                                               \
            (slot).emplace();                               \
            ASSERT_TRUE((slot)->running());                 \
        }                                                   \
    } while (false)

// Another program of the desktop (a window manager, a compositor), started
// from `command` with a home folder of its own (some write their settings
// there at the first start) for as long as the object lives; `ready` tells
// when it has started.
class DesktopProgram {
public:
    DesktopProgram(const std::string& command, const std::function<bool()>& ready) {
        char home[] = "/tmp/kestrovan-desktop-XXXXXX";
        if (::mkdtemp(home) == nullptr) {
            return;
        }
        home_ = home;
        auto started = spawnReportingLine({"sh", "-c", "echo started >&{fd}; HOME='" + home_ + "' exec " + command});
        if (started) {
            child_ = std::move(started->first);
            // A window manager handles map requests by then.
            running_ = waitFor(ready) && windowManagerCaughtUp();
        }
    }
    ~DesktopProgram() {
        child_.stop();
        if (!home_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(home_, ignored);
        }
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
    bool running() const { return running_; }
    pid_t pid() const { return child_.pid(); }

private:
    std::string home_;
    Child child_;
    bool running_ = false;
};

// Whether a window manager announces itself on the root, and runs: one that
// has gone leaves the root naming its window (support/WindowManagerCaughtUp.h).
inline bool windowManagerAnnounced() {
    return windowManagerRuns();
}

// The name the running window manager announces (its _NET_WM_NAME), empty without one.
inline std::string windowManagerName() {
    const std::string check = output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    const auto at = check.find("0x");
    if (at == std::string::npos) {
        return {};
    }
    const std::string name = output("xprop", {"-id", QString::fromStdString(check.substr(at)), "_NET_WM_NAME"});
    const auto open = name.find('"');
    return open == std::string::npos ? std::string() : name.substr(open + 1, name.rfind('"') - open - 1);
}

// Where the server has a window: the client area on the root, and whether it is mapped.
struct XGeometry {
    QRect rect;
    bool viewable = false;
};

inline XGeometry xGeometry(unsigned long window) {
    const std::string info = output("xwininfo", {"-id", QString::number(window)});
    const auto field = [&](const std::string& name) {
        const auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    return {QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")),
            info.find("IsViewable") != std::string::npos};
}

inline XGeometry xGeometry(const QWindow& window) {
    return xGeometry(window.winId());
}

// The window's parent: a window manager's frame, or the root, by its id and
// name (a new i3 may make its frames with the ids of the old one's; their
// names tell them apart).
inline std::string parentWindow(WId window) {
    const std::string tree = output("xwininfo", {"-tree", "-id", QString::number(window)});
    const auto at = tree.find("Parent window id:");
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
}

// Restarts the running i3 (its $mod+Shift+r) and waits until it holds
// `window`, one of its windows, in a new frame and answers on its socket
// again (the next restart would go unheard before); false when it did not.
inline bool restartI3(WId window) {
    const std::string frameBefore = parentWindow(window);
    output("i3-msg", {"restart"});
    return waitFor([&] {
        const std::string now = parentWindow(window);
        return !now.empty() && now != frameBefore &&
               output("i3-msg", {"-t", "get_version"}).find("human_readable") != std::string::npos;
    });
}

// The window that has the X input focus.
inline unsigned long focusedWindow() {
    return std::stoul("0" + output("xdotool", {"getwindowfocus"}));
}

// The window manager's active window, 0 without one.
inline unsigned long activeWindow() {
    const std::string line = output("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const auto at = line.find("0x");
    return at == std::string::npos ? 0 : std::stoul(line.substr(at), nullptr, 16);
}

inline void xdotool(const QStringList& arguments) {
    output("xdotool", arguments);
}

// Where the X server has the pointer, in device pixels of the screen.
inline QPoint pointer() {
    const std::string location = output("xdotool", {"getmouselocation"});
    const auto field = [&](const std::string& name) {
        const auto at = location.find(name);
        return at == std::string::npos ? -1 : std::atoi(location.c_str() + at + name.size());
    };
    return {field("x:"), field("y:")};
}

// Makes a request of the window manager until `done` (see
// support/WindowManagerCaughtUp.h), Qt's events running meanwhile.
inline bool askedUntil(const std::function<void()>& ask, const std::function<bool()>& done) {
    return askedUntil(ask, done, [] { QTest::qWait(10); });
}

// Makes `window` the window manager's active window as a click on it in a
// task list does, asking again until it is; false when it was not within the
// hang guard.
inline bool madeActive(WId window) {
    const auto click = [&] { xdotool({"windowactivate", QString::number(window)}); };
    return askedUntil(click, [&] { return activeWindow() == window; });
}

// A screenshot of part of the screen, kept as `name` in the tests' output folder.
inline QImage screenshot(const QRect& area, const std::string& name) {
    const std::filesystem::path folder = KESTROVAN_SHELL_SHOTS_DIR;
    std::filesystem::create_directories(folder);
    const std::string file = (folder / name).string();
    // Taken under a name of this process's, then renamed: copies of a test
    // run side by side write the same name and would read each other's
    // half-written files.
    const std::string taken = file + "." + std::to_string(::getpid()) + ".png";
    output("import", {"-window", "root", "-crop",
                      QString("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                      "+repage", QString::fromStdString(taken)});
    const QImage shot = QImage(QString::fromStdString(taken)).convertToFormat(QImage::Format_RGB32);
    std::error_code ignored;
    std::filesystem::rename(taken, file, ignored);
    return shot;
}

// A screenshot of `area` taken once it `shows` what is awaited, or the last
// one taken when it never did; kept as `name`.
inline QImage screenshotShowing(const QRect& area, const std::string& name,
                                const std::function<bool(const QImage&)>& shows) {
    QImage shot;
    waitFor([&] {
        shot = screenshot(area, name);
        return shows(shot);
    });
    return shot;
}

}  // namespace kestrovan::testing
