// The strip window on a real X server: a looping scene for 20 s, then the
// same scene at rest for 10 s. Figures: the CPU share of this process and of
// the X server together while animating, this process's wake-ups a second
// while resting, and its resident memory. Runs itself under xvfb-run when no
// display is set.
//
// Targets: animating within the instruction budget of drawing frames (see
// CountedInstructions.h): the instructions a frame, counted under callgrind
// (see countedAnimating), times the frames a second the scene draws natively
// in the same run, at most frameInstructionBudget; resting 0 wake-ups a
// second; at most 60 MB resident.

#include "CountedInstructions.h"
#include "XvfbFigures.h"
#include "desktop/ScreenSpace.h"
#include "layers/Layer.h"
#include "layers/Render.h"
#include "layers/Timeline.h"
#include "shell/QtStripWindow.h"

#include <fmt/format.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;
using bench::cpuTicks;
using bench::residentMegabytes;
using bench::xServerPid;
using namespace kestrovan::layers;

constexpr int animatingSeconds = 20;
constexpr int restingSeconds = 10;

// Voluntary and involuntary context switches of every thread of this process.
long wakeUps() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

raster::ImageRef picture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, int seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool on = ((x * 7 + y * 13 + seed * 5) % 11) < 6;
            std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = on ? r : r / 2;
            p[1] = on ? g : g / 2;
            p[2] = on ? b : b / 2;
            p[3] = 255;
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

// A backdrop and three sprites cycling four frames at 12 frames a second, the
// pace of the battle scene's idle animations.
LayerRef loopingScene() {
    LayerRef root = Layer::make();
    root->setFrame({0, 0, 220, 35});
    root->setContents(picture(220, 35, 40, 60, 120, 0));
    for (int i = 0; i < 3; ++i) {
        LayerRef sprite = Layer::make();
        sprite->setFrame({30.0 + i * 60, 4, 24, 24});
        sprite->setContents(picture(24, 24, 200, 180, 90, i));
        KeyframeAnimation loop;
        loop.keyPath = "contents";
        loop.duration = 4.0 / 12;
        loop.repeatCount = repeatForever;
        loop.values = std::vector<raster::ImageRef>{picture(24, 24, 200, 180, 90, 1), picture(24, 24, 210, 170, 80, 2),
                                                    picture(24, 24, 220, 160, 70, 3), picture(24, 24, 230, 150, 60, 4)};
        sprite->addAnimation(loop, "idle");
        root->addSublayer(sprite);
    }
    return root;
}

constexpr const char* animateOnlyArgument = "--animate-only";

// This program's instructions a frame while the scene animates, counted in a
// run of it under callgrind: the same on any machine and under any load,
// where the share of a core grows with what else the machine runs. Under
// callgrind the scene draws at another pace than natively (about twice the
// frames a second when this was written), so the count a second there is not
// what a player's machine runs; a frame's count is. The X server's instructions are not in it (they are a few per
// cent of the application's); its processor time is in the share.
struct CountedFrames {
    double perFrame = -1;        // instructions; -1 when no count was made
    double framesPerSecond = 0;  // under callgrind
    std::string notMade;         // why no count was made
};

// How a child that has ended ended, or nothing while it runs.
std::string endOf(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != child) {
        return {};
    }
    if (WIFSIGNALED(status)) {
        return fmt::format("the counted run died of signal {}", WTERMSIG(status));
    }
    return fmt::format("the counted run ended with status {}", WEXITSTATUS(status));
}

CountedFrames countedAnimating() {
    CountedFrames counted;
    if (!bench::CountedInstructions::available()) {
        counted.notMade = "valgrind is not installed";
        return counted;
    }
    const bench::CountedInstructions counts;
    int out[2];
    int in[2];
    if (::pipe(out) != 0) {
        counted.notMade = "no pipe to the counted run";
        return counted;
    }
    if (::pipe(in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        counted.notMade = "no pipe to the counted run";
        return counted;
    }
    const int quiet = ::open("/dev/null", O_WRONLY);
    // valgrind would read /proc/self/exe as its own.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t child = bench::spawn(counts.command({self, animateOnlyArgument}), quiet, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    // A counted run that has died fails the write to it instead of ending
    // this process; the run's end is then reported.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    // The frames the counted run has drawn so far: it answers each line it is sent.
    const auto framesDrawn = [&]() -> long {
        const std::string line = ::write(in[1], "\n", 1) == 1 ? bench::readLine(out[0]) : std::string();
        return line.empty() ? -1 : std::atol(line.c_str());
    };
    if (child > 0 && bench::readLine(out[0]) == "animating") {
        long before = -1;
        long after = -1;
        double seconds = 0;
        const double perSecond = counts
                                     .perSecond({child},
                                                [&] {
                                                    QElapsedTimer clock;
                                                    clock.start();
                                                    before = framesDrawn();
                                                    ::sleep(animatingSeconds);
                                                    after = framesDrawn();
                                                    seconds = clock.elapsed() / 1000.0;
                                                })
                                     .front();
        if (perSecond >= 0 && before >= 0 && after > before && seconds > 0) {
            counted.framesPerSecond = static_cast<double>(after - before) / seconds;
            counted.perFrame = perSecond / counted.framesPerSecond;
        } else {
            counted.notMade = perSecond < 0 ? "its instructions could not be read" : "its frames could not be read";
        }
    } else {
        counted.notMade = child > 0 ? "it did not start animating" : "it could not be started";
    }
    if (child > 0) {
        const std::string ended = endOf(child);
        if (counted.perFrame < 0 && !ended.empty()) {
            counted.notMade = ended;
        }
        if (ended.empty()) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }
    ::sigaction(SIGPIPE, &before, nullptr);
    ::close(in[1]);
    ::close(out[0]);
    ::close(quiet);
    return counted;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = kestrovan::bench::runUnderXvfb(argv, "strip window")) {
        return *status;
    }
    // Run again under callgrind: the scene animates until the process is
    // ended, and says when it has settled.
    const bool animateOnly = argc > 1 && std::string(argv[1]) == animateOnlyArgument;
    const std::string xServer = xServerPid();
    QApplication app(argc, argv);

    QtStripWindow strip;
    LayerRef scene = loopingScene();
    FrameRenderer renderer;
    Timeline& timeline = Timeline::current();
    const auto draw = [&] {
        const double t = timeline.now();
        raster::ImageRef frame = renderer.frame(scene, t, strip.devicePixelRatio(), Color{0, 0, 0, 1});
        strip.showFrame(frame, renderer.nextChange() - t);
    };
    strip.frameDue = draw;
    strip.place({850, 1039, 220, 35}, 0);
    strip.orderFront();
    draw();

    // Settle, then measure the animating scene.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 1000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    if (animateOnly) {
        // Each line read from the standard input is answered with the frames drawn so far.
        QSocketNotifier asked(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&asked, &QSocketNotifier::activated, [&] {
            char line[64];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
                asked.setEnabled(false);
                return;
            }
            std::printf("%d\n", strip.paintCount());
            std::fflush(stdout);
        });
        std::puts("animating");
        std::fflush(stdout);
        return app.exec();
    }
    const long hz = ::sysconf(_SC_CLK_TCK);
    const long appBefore = cpuTicks("self");
    const long xBefore = xServer.empty() ? 0 : cpuTicks(xServer);
    const int paintsBefore = strip.paintCount();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(animatingSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;
    const double appShare = 100.0 * (cpuTicks("self") - appBefore) / hz / seconds;
    const double xShare = xServer.empty() ? 0 : 100.0 * (cpuTicks(xServer) - xBefore) / hz / seconds;
    const double fps = (strip.paintCount() - paintsBefore) / seconds;
    const double resident = residentMegabytes();

    // The scene comes to rest: no animation left, nothing to wake for.
    for (const LayerRef& sprite : scene->sublayers()) {
        sprite->removeAllAnimations();
    }
    draw();
    wait.restart();
    while (wait.elapsed() < 1000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    const long wakeBefore = wakeUps();
    clock.restart();
    QTimer::singleShot(restingSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    // The quit timer itself wakes the loop once.
    const double restingWakes = std::max(0L, wakeUps() - wakeBefore - 1) / (clock.elapsed() / 1000.0);

    std::printf(
        "strip window: animating %.1f frames/s for %d s: %.2f %% of a core (application %.2f %%, X server "
        "%.2f %%); resting %.2f wake-ups/s; resident %.1f MB\n",
        fps, animatingSeconds, appShare + xShare, appShare, xShare, restingWakes, resident);
    // The budget is a second's: a frame's count at the frames a second the scene draws here, natively.
    std::fflush(stdout);
    const CountedFrames counted = countedAnimating();
    const double atNativePace = counted.perFrame * fps;
    if (counted.perFrame < 0) {
        std::printf("strip window: animating, counted under callgrind: no count made (%s)\n", counted.notMade.c_str());
    } else {
        std::printf(
            "strip window: animating, counted under callgrind: %.3f M instructions a frame (%.1f frames/s there); "
            "at its native %.1f frames/s %.2f M instructions a second (instruction budget %.0f M)\n",
            counted.perFrame / 1e6, counted.framesPerSecond, fps, atNativePace / 1e6,
            bench::frameInstructionBudget / 1e6);
    }
    const bool met = counted.perFrame >= 0 && fps > 0 && atNativePace <= bench::frameInstructionBudget &&
                     restingWakes < 0.5 && resident <= 60 && !xServer.empty();
    if (!met) {
        std::fflush(stdout);
        std::fprintf(stderr, "the strip window misses its targets\n");
    }
    return met ? 0 : 1;
}
