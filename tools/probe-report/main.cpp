// probe-report: prints what the strip's placement sees of this X11 desktop,
// one line a fact: the time since the last input, every screen with its top
// panel and notch, the other programs' status items, the active window's full
// screen, and the sandbox.
//
//   probe-report

#include "desktop/QtScreenSource.h"
#include "desktop/X11IdleSource.h"
#include "desktop/X11WindowSource.h"
#include "placement/SystemProbe.h"

#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char** argv) {
    using namespace kestrovan;
    if (argc > 1) {
        std::fprintf(stderr, "usage: probe-report\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "probe-report: no X display (DISPLAY is not set)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    X11IdleSource idle;
    const std::optional<double> sinceInput = idle.available() ? std::optional(idle.secondsSinceInput()) : std::nullopt;
    const QtScreenSource screens;
    const X11WindowSource windows;
    for (const std::string& line :
         SystemProbe::report(sinceInput, screens, windows, static_cast<std::int32_t>(::getpid()), std::getenv)) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
