#pragma once

// What the benchmarks of the whole program share: a private X display (Xvfb,
// 1920 x 1080, no window manager, no tray), a scratch home with a game under
// way, a private system bus whose login manager is ours, launches of the game
// there, and the figures read from outside it: CPU seconds, context switches
// of all its threads, resident memory, and the pictures put into a window,
// counted from the X server's damage reports.

#include "LoginSessionStandIn.h"
#include "ProcessFigures.h"
#include "core/SaveStore.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Store.h"

#include <fmt/format.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kestrovan::bench {

// The strip's window as xwininfo lists it: 220 x 35 points, centred at the
// top of the private display's screen.
constexpr std::string_view stripGeometry = "220x35+850+6";

// The strip's window as a user first meets it: a child of the root (there is
// no window manager) of the strip's size and place whose map state is
// viewable, as xwininfo reports it. Watches the root's children from its
// making, so the moment is the X server's report of the map or the move that
// made it so, not a poll's.
struct StripSeen {
    std::uint32_t window = 0;
    Clock::time_point at;
};

class StripWatch {
public:
    StripWatch() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // The selection is in place before the game is started.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    StripWatch(const StripWatch&) = delete;
    StripWatch& operator=(const StripWatch&) = delete;
    ~StripWatch() { xcb_disconnect(connection_); }

    // The strip's window and when it became viewable; none by `deadline`.
    std::optional<StripSeen> wait(Clock::time_point deadline) {
        if (root_ == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            ::poll(&fd, 1, static_cast<int>(left));
            const Clock::time_point arrived = Clock::now();
            std::vector<xcb_window_t> changed;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY) {
                    changed.push_back(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
                } else if (type == XCB_CONFIGURE_NOTIFY) {
                    changed.push_back(reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window);
                }
                std::free(event);
            }
            if (xcb_connection_has_error(connection_) != 0) {
                return std::nullopt;
            }
            for (const xcb_window_t window : changed) {
                if (isStrip(window)) {
                    return StripSeen{window, arrived};
                }
            }
        }
        return std::nullopt;
    }

private:
    bool isStrip(xcb_window_t window) {
        const auto attributes = xcb_get_window_attributes(connection_, window);
        const auto geometry = xcb_get_geometry(connection_, window);
        xcb_get_window_attributes_reply_t* state = xcb_get_window_attributes_reply(connection_, attributes, nullptr);
        xcb_get_geometry_reply_t* place = xcb_get_geometry_reply(connection_, geometry, nullptr);
        const bool strip = state != nullptr && place != nullptr && state->map_state == XCB_MAP_STATE_VIEWABLE &&
                           fmt::format("{}x{}+{}+{}", place->width, place->height, place->x, place->y) == stripGeometry;
        std::free(state);
        std::free(place);
        return strip;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// Counts the pictures put into some windows from the X server's damage
// reports, in one of two ways:
// - whenDrawn: a report when a window's damage becomes non-empty, taken back
//   at once so that the next drawing reports again. Right for a window that
//   puts one frame as several rectangles, but each report taken back is a
//   request of ours the X server wakes for, about as often as the game draws:
//   the server's share measured meanwhile holds our share too.
// - eachPicture: a report for every drawing, nothing asked back; one picture
//   drawn by one request counts once. Right for the strip, which puts each
//   frame whole in one request, and leaves the server's share the game's own.
class FrameCounter {
public:
    enum class Reports { whenDrawn, eachPicture };

    explicit FrameCounter(std::vector<std::uint32_t> windows, Reports reports = Reports::whenDrawn)
        : connection_(xcb_connect(nullptr, nullptr)), reports_(reports) {
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            return;
        }
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        firstEvent_ = damage->first_event;
        works_ = !windows.empty();
        for (const std::uint32_t window : windows) {
            works_ = works_ && window != 0;
            const xcb_damage_damage_t id = xcb_generate_id(connection_);
            xcb_damage_create(connection_, id, window,
                              reports_ == Reports::eachPicture ? XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES
                                                               : XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            damages_.push_back(id);
        }
        xcb_flush(connection_);
    }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    ~FrameCounter() { xcb_disconnect(connection_); }

    bool works() const { return works_; }

    // Waits `seconds`, giving the frames drawn meanwhile into each window a second.
    std::vector<double> perSecond(double seconds) {
        std::vector<double> rates;
        for (const long long frames : count(seconds)) {
            rates.push_back(static_cast<double>(frames) / seconds);
        }
        return rates;
    }

private:
    // Waits `seconds`, counting the frames drawn meanwhile into each window.
    std::vector<long long> count(double seconds) {
        std::vector<long long> frames(damages_.size(), 0);
        if (works_) {
            // What was drawn before now does not count: a round trip brings
            // every report sent so far, and the damage reported when drawn is
            // taken back.
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::free(event);
            }
            if (reports_ == Reports::whenDrawn) {
                for (const xcb_damage_damage_t damage : damages_) {
                    xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
                }
                xcb_flush(connection_);
            }
        }
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            if (!works_) {
                std::this_thread::sleep_for(end - now);
                break;
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
            ::poll(&fd, 1, static_cast<int>(left));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == firstEvent_ + XCB_DAMAGE_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                    const auto which = std::find(damages_.begin(), damages_.end(), notify->damage);
                    // Reported for each picture, a drawing of several
                    // rectangles reports each, all but the last marked as
                    // having more to come.
                    const bool last = reports_ == Reports::whenDrawn || (notify->level & moreToCome) == 0;
                    if (which != damages_.end() && last) {
                        ++frames[static_cast<std::size_t>(which - damages_.begin())];
                        if (reports_ == Reports::whenDrawn) {
                            xcb_damage_subtract(connection_, *which, XCB_NONE, XCB_NONE);
                        }
                    }
                }
                std::free(event);
            }
            xcb_flush(connection_);
        }
        return frames;
    }

    // The damage extension's flag on a report that more of the same drawing follow.
    static constexpr std::uint8_t moreToCome = 0x80;

    xcb_connection_t* connection_;
    Reports reports_;
    std::vector<xcb_damage_damage_t> damages_;
    std::uint8_t firstEvent_ = 0;
    bool works_ = false;
};

// A stretch of a running game: its CPU share and the X server's (of a core),
// its wake-ups a second, and the frames a second put into each counted window.
struct Share {
    double game = 0;
    double server = 0;
    // Context switches of all the game's threads a second: wake-ups and preemptions.
    double wakeups = 0;
    std::vector<double> frames;
    // Of them, each thread's wake-ups a second by its name, and the preemptions.
    std::map<std::string, double> threads;
    double preempted = 0;
    double frame(std::size_t window) const { return window < frames.size() ? frames[window] : 0; }
    // The wake-ups alone: every thread's, without the preemptions.
    double woken() const {
        double sum = 0;
        for (const auto& [name, rate] : threads) {
            sum += rate;
        }
        return sum;
    }
};

inline Share measure(pid_t game, pid_t server, double seconds, FrameCounter& counter) {
    const double game0 = cpuSeconds(game);
    const double server0 = cpuSeconds(server);
    const Switches switches0 = switchesByThread(game);
    std::vector<double> frames = counter.perSecond(seconds);
    const Switches switches = switchesByThread(game);
    Share share{(cpuSeconds(game) - game0) / seconds,
                (cpuSeconds(server) - server0) / seconds,
                static_cast<double>(switches.total() - switches0.total()) / seconds,
                std::move(frames),
                {},
                0};
    for (const auto& [name, count] : switches.wakeups) {
        const auto was = switches0.wakeups.find(name);
        share.threads[name] = static_cast<double>(count - (was != switches0.wakeups.end() ? was->second : 0)) / seconds;
    }
    share.preempted = static_cast<double>(switches.preempted - switches0.preempted) / seconds;
    return share;
}

// The display, the home, the bus and the login manager the launches share.
// A program that makes one must first hand `--login-session` to
// runLoginSession: the login manager is this program run again.
class PrivateDesktop {
public:
    // `serverCommand` runs the X server inside another program (valgrind, say).
    explicit PrivateDesktop(std::vector<std::string> serverCommand = {}) : quiet_(::open("/dev/null", O_WRONLY)) {
        if (output("command -v Xvfb").empty() || output("command -v xdotool").empty() ||
            output("command -v xwininfo").empty()) {
            problem_ = "Xvfb, xdotool or xwininfo is not installed; nothing measured";
            return;
        }
        if (output("command -v dbus-daemon").empty()) {
            problem_ = "dbus-daemon is not installed; nothing measured";
            return;
        }
        char pattern[] = "/tmp/kestrovan-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        int fds[2];
        if (::pipe(fds) != 0) {
            problem_ = "no pipe";
            return;
        }
        const std::vector<std::string> xvfb{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                            "-screen",   "0",          "1920x1080x24",
                                            "-nolisten", "tcp",        "-noreset"};
        serverCommand.insert(serverCommand.end(), xvfb.begin(), xvfb.end());
        server_ = spawn(serverCommand, quiet_);
        ::close(fds[1]);
        const std::string display = readLine(fds[0]);
        ::close(fds[0]);
        if (server_ <= 0 || display.empty()) {
            problem_ = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::setenv("HOME", home_.c_str(), 1);
        fs::create_directory(home_ / "runtime");
        fs::permissions(home_ / "runtime", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        saveAStartedGame(home_ / ".local" / "share" / "Kestrovan");

        // The system bus the game listens on for sleep and locks, with our login manager on it.
        if (::pipe(fds) != 0) {
            problem_ = "no pipe";
            return;
        }
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + (home_ / "runtime" / "system_bus").string(),
                      "--print-address=" + std::to_string(fds[1])},
                     quiet_);
        ::close(fds[1]);
        const std::string busAddress = readLine(fds[0]);
        ::close(fds[0]);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.c_str(), 1);
        int toLogin[2];
        int fromLogin[2];
        if (::pipe(toLogin) != 0 || ::pipe(fromLogin) != 0) {
            problem_ = "no pipe";
            return;
        }
        login_ = spawn({"/proc/self/exe", "--login-session"}, -1, toLogin[0], fromLogin[1]);
        ::close(toLogin[0]);
        ::close(fromLogin[1]);
        toLogin_ = toLogin[1];
        loginReady_ = bus_ > 0 && !busAddress.empty() && readLine(fromLogin[0]) == "ready";
        ::close(fromLogin[0]);
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;
    ~PrivateDesktop() {
        if (toLogin_ >= 0) {
            ::close(toLogin_);
        }
        for (const pid_t helper : {login_, bus_, server_}) {
            if (helper > 0) {
                ::kill(helper, SIGTERM);
                ::waitpid(helper, nullptr, 0);
            }
        }
        if (!home_.empty()) {
            fs::remove_all(home_);
        }
        if (quiet_ >= 0) {
            ::close(quiet_);
        }
    }

    // Why nothing can be measured; empty when all is ready.
    const std::string& problem() const { return problem_; }
    pid_t server() const { return server_; }
    // The scratch home the game runs in.
    const fs::path& home() const { return home_; }
    bool loginReady() const { return loginReady_; }
    // Has the login manager emit the session's "lock" or "unlock".
    bool tellLogin(const char* line) const {
        const std::string text = std::string(line) + "\n";
        return toLogin_ >= 0 && ::write(toLogin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // One launch of the game, from its start to its end.
    class Launch {
    public:
        Launch(const std::vector<std::string>& command, int quiet, std::chrono::seconds start)
            : launched_(Clock::now()), game_(spawn(command, quiet)) {
            const std::optional<StripSeen> seen = watch_.wait(launched_ + start);
            if (seen) {
                strip_ = seen->window;
                firstFrame_ = std::chrono::duration<double>(seen->at - launched_).count();
            }
        }
        Launch(const Launch&) = delete;
        Launch& operator=(const Launch&) = delete;
        ~Launch() { end(); }

        pid_t game() const { return game_; }
        // Seconds from the exec to the strip's window viewable on the X
        // server, or -1.
        double firstFrame() const { return firstFrame_; }
        // The strip's window, 0 when it never showed.
        std::uint32_t strip() const { return strip_; }
        void sleepUntil(double secondsAfterLaunch) const {
            const double elapsed = std::chrono::duration<double>(Clock::now() - launched_).count();
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, secondsAfterLaunch - elapsed)));
        }
        // Ends the game with SIGTERM; whether it exited with status 0.
        bool end() {
            if (game_ > 0) {
                ::kill(game_, SIGTERM);
                int status = 0;
                ::waitpid(game_, &status, 0);
                game_ = -1;
                exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                // The pointer goes back where the next launch finds it.
                output("xdotool mousemove 100 900");
            }
            return exitedCleanly_;
        }

    private:
        // Made before the game starts, so that no map goes unseen.
        StripWatch watch_;
        Clock::time_point launched_;
        pid_t game_;
        double firstFrame_ = -1;
        std::uint32_t strip_ = 0;
        bool exitedCleanly_ = false;
    };

    std::unique_ptr<Launch> launch(const std::string& program) const {
        return std::make_unique<Launch>(std::vector<std::string>{program}, quiet_, std::chrono::seconds(10));
    }
    // The game started by `command` (the game inside another program), given
    // `start` to show its strip.
    std::unique_ptr<Launch> launch(const std::vector<std::string>& command, std::chrono::seconds start) const {
        return std::make_unique<Launch>(command, quiet_, start);
    }

private:
    int quiet_;
    fs::path home_;
    std::string problem_;
    pid_t server_ = -1;
    pid_t bus_ = -1;
    pid_t login_ = -1;
    int toLogin_ = -1;
    bool loginReady_ = false;
};

}  // namespace kestrovan::bench
