#pragma once

// A private X server (Xvfb, 1920 x 1080) for the tests of one program, with
// the QGuiApplication on it, both made on first use and ended at exit; and
// the helpers the tests run against it (xprop, openbox).

#include "support/HangGuard.h"
#include "support/WindowManagerCaughtUp.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kestrovan::testing {

// Starts a program; returns its process id, or -1.
inline pid_t spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The child starts with no signal blocked, whatever the event loop blocked in this thread.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

// Runs a program to its end; true when it exits with 0.
inline bool run(const std::vector<std::string>& arguments) {
    const pid_t pid = spawn(arguments);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// One program's session: with a window manager or without, as its first use
// asks. (Openbox started after Qt has run its event loop on the display
// manages no windows, so the manager has to come first.)
class XvfbSession {
public:
    static XvfbSession& shared(bool windowManager) {
        static XvfbSession session(windowManager);
        return session;
    }

    // False when the server, the manager asked for or Qt did not start.
    bool ready() const { return application_ != nullptr; }
    bool managed() const { return windowManager_ > 0; }

    // Runs Qt's events until `done` or the time is up; returns done(). The
    // time is long (support/HangGuard.h): on two processors busy with the
    // whole sanitized suite, the window manager has taken more than five
    // seconds to list a new window.
    static bool waitUntil(const std::function<bool()>& done, int milliseconds = hangGuardMilliseconds) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.elapsed() > milliseconds) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(10000);
        }
        return true;
    }

    ~XvfbSession() {
        application_.reset();
        stop(windowManager_);
        stop(server_);
    }

private:
    explicit XvfbSession(bool windowManager) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten",
                         "tcp", "-noreset"},
                        &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (server_ <= 0 || number.empty()) {
            return;
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("QT_SCALE_FACTOR");
        if (windowManager) {
            windowManager_ = spawn({"openbox", "--sm-disable"});
            const auto running = [] {
                return run({"sh", "-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"});
            };
            // As long as the waits below: a busy machine starts it slowly.
            QElapsedTimer elapsed;
            elapsed.start();
            while (windowManager_ > 0 && !running() && elapsed.elapsed() < hangGuardMilliseconds) {
                usleep(50000);
            }
            // Announced, it may still drop the windows mapped at once: it
            // has taken one in.
            if (windowManager_ <= 0 || !running() || !windowManagerCaughtUp([] { usleep(10000); })) {
                return;
            }
        }
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    int argc_ = 1;
    char name_[16] = "test_desktop_x";
    char* argv_[2] = {name_, nullptr};
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace kestrovan::testing
