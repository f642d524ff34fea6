#include "XDesktop.h"
#include "support/OtherProgramWindow.h"
#include "support/WindowManagerCaughtUp.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrovan {

// The probe that tells the window manager has caught up leaves no trace on
// the windows made after it: each is taken in by the manager, even when the
// manager lets the probe go only after the window was made (a window bearing
// the probe's id would be taken out of its frame with it).
TEST(WindowManagerProbe, aWindowMadeAfterTheProbeIsTakenIn) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(testing::windowManagerCaughtUp());
        testing::OtherProgramWindow window(0, 0, 300, 200);
        ASSERT_TRUE(testing::waitFor([&] {
            const std::string frame = testing::parentWindow(window.id());
            return !frame.empty() && frame.find("root window") == std::string::npos;
        })) << "window "
            << i << " was never taken in";
    }
}

}  // namespace kestrovan
