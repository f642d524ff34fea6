/*
 * Finds a program on the search path and runs a dbus-daemon for as long as an object lives. The
 * constructor writes a configuration, spawns the daemon and reads its address from a pipe; tests
 * connect to that address. When starting fails the address stays empty, which callers must check
 * before they connect.
 */
#pragma once

// A dbus-daemon of our own for the tests that talk over D-Bus.

#include "support/HangGuard.h"
#include "support/TempFolder.h"

#include <QtCore/QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It has to stand outside the namespace to name the
// C library's variable.
extern char** environ;

namespace kestrovan::testing {

// Returns the first match in PATH order, or nullopt. An unset PATH falls back to /usr/bin:/bin;
// one that is set but empty finds nothing.
inline std::optional<std::filesystem::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A dbus-daemon of our own on a socket in a temporary folder, ended with the object.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& program) {
        const auto config = folder_.path() / "bus.conf";
        std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << folder_.path().string()
                              << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string configArgument = "--config-file=" + config.string();
        // The daemon inherits the pipe's write end and prints its address there. The read end is
        // marked close-on-exec, so it stays with the test.
        const std::string addressArgument = "--print-address=" + std::to_string(fds[1]);
        // Without --nofork the daemon could move to another process, and pid_ would no longer name
        // the one to end.
        std::vector<std::string> arguments{program.string(), configArgument, "--nofork", addressArgument};
        std::vector<char*> argv;
        // These pointers lead into the strings above, which must not change until the spawn is
        // done.
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its warnings are not ours
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        pollfd wait{fds[0], POLLIN, 0};
        std::string line;
        char c = 0;
        // Reads byte by byte up to the newline. Our copy of the write end is closed by now, so a
        // daemon that dies gives end of file instead of a wait, and a silent one is given up after
        // the time limit.
        while (pid_ > 0 && ::poll(&wait, 1, hangGuardMilliseconds) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        ::close(fds[0]);
        address_ = QString::fromStdString(line);
    }
    ~PrivateBus() {
        // The check matters: kill with -1 would signal every process the user may signal. Waiting
        // reaps the daemon before the folder with its socket is removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const QString& address() const { return address_; }

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    QString address_;
};

}  // namespace kestrovan::testing
