#include "placement/SystemProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// A 1920 x 1080 screen under a 24-point top panel holding another program's
// status item, our own item and an ordinary window, beside a second screen
// with a notch and no panel; the report names every screen, what counts over
// the target screen's panel, and the sandbox the environment tells of.
TEST(SystemProbe, ReportsWhatThePlacementSees) {
    ManualScreenSource screens;
    screens.screen = ScreenReading{.monitor = {0, 0, 1920, 1080},
                                   .frame = {0, 0, 1920, 1056},
                                   .menuBarHeight = 24,
                                   .backingScale = 1.5,
                                   .notch = std::nullopt};
    screens.others = {ScreenReading{.monitor = {1920, 56, 1280, 1024},
                                    .frame = {1920, 56, 1280, 1024},
                                    .menuBarHeight = 0,
                                    .backingScale = 1,
                                    .notch = NotchAreas{{1920, 1050, 540, 30}, {2660, 1050, 540, 30}}}};
    ManualWindowSource windows;
    windows.listing.windows = {
        {.pid = 7, .layer = NotchApps::statusLevel, .bounds = {1500, 1058, 22, 22}},
        {.pid = 42, .layer = NotchApps::statusLevel, .bounds = {1530, 1058, 22, 22}},
        {.pid = 8, .layer = 0, .bounds = {100, 100, 800, 600}},
    };
    windows.listing.fullScreen = true;
    std::map<std::string, std::string> variables{{"FLATPAK_ID", "org.example.Kestrovan"}};
    const auto environment = [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };

    EXPECT_EQ(SystemProbe::report(12.34, screens, windows, 42, environment),
              (std::vector<std::string>{
                  "seconds since input: 12.3",
                  "screens: 2",
                  "screen 1 (target): 1920x1080 at 0,0, frame 1920x1056 at 0,0, top panel 24, scale 1.5",
                  "notch 1: none",
                  "screen 2: 1280x1024 at 1920,56, frame 1280x1024 at 1920,56, top panel 0, scale 1",
                  "notch 2: left 540x30 at 1920,1050, right 540x30 at 2660,1050",
                  "status items: 1",
                  "status item: 22x22 at 1500,1058",
                  "other windows: 3",
                  "full screen on the screen: yes",
                  "sandboxed: Flatpak (org.example.Kestrovan)",
              }));

    // Without a screen, an idle time or a sandbox.
    screens.screen.reset();
    windows.listing = {};
    variables = {{"SNAP_NAME", "kestrovan"}};
    EXPECT_EQ(SystemProbe::report(std::nullopt, screens, windows, 42, environment),
              (std::vector<std::string>{"seconds since input: unknown", "screen: none", "other windows: 0",
                                        "full screen on the screen: no", "sandboxed: Snap (kestrovan)"}));
    variables.clear();
    EXPECT_EQ(SystemProbe::report(0, screens, windows, 42, environment).back(), "sandboxed: no");
}

}  // namespace
}  // namespace kestrovan
