/*
 * Checks where the panel is placed for different strips, notches, islands and status items. Each
 * row takes the default inputs, edits what differs and passes them through frameFor() to
 * panelFrame() with a fixed size of 460 by 300. In the expected rectangles y is the lower edge, so
 * the panel's top is y + 300.
 */
#include "placement/PanelFrame.h"

#include "placement/Printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

// A 460 × 300 panel on a notched laptop screen whose visible frame ends at
// 945; the notch's middle is at 756.
struct Inputs {
    Rect screen{0, 0, 1512, 982};
    double visibleTop = 945;
    // Empty when no strip is shown; the panel then looks for a status item, a notch or the
    // screen's centre.
    std::optional<Rect> strip;
    std::optional<double> notchCenter = 756;
    bool knownAppRunning = false;
    bool belowNotch = false;
    std::optional<Rect> island;
    std::optional<Rect> statusItem;
};

Rect frameFor(const Inputs& in) {
    return panelFrame({460, 300}, in.screen, in.visibleTop, in.strip, in.notchCenter, in.knownAppRunning, in.belowNotch,
                      in.island, in.statusItem);
}

TEST(PanelFrame, HangsUnderTheStripNotchOrStatusItemInsideTheScreen) {
    const Rect leftStrip{441, 945, 220, 37};
    const Rect hanging{661, 914, 190, 30};
    const Rect island{600, 922, 312, 60};
    struct Case {
        std::string name;
        Inputs in;
        Rect expected;
    };
    std::vector<Case> cases;
    // Every row begins with fresh inputs, so an edit cannot carry over into the next one.
    auto add = [&](std::string name, auto edit, Rect expected) {
        Inputs in;
        edit(in);
        cases.push_back({std::move(name), in, expected});
    };
    // Centred on 756 the left edge is 756 - 230 = 526, and hanging from 945 the lower edge is 645.
    add("no strip: under the notch", [](Inputs&) {}, {526, 645, 460, 300});
    add("no strip: under the status item",
        [](Inputs& in) {
            // The item's middle, 1015, wins over the notch: 1015 - 230 = 785.
            in.statusItem = Rect{1000, 950, 30, 32};
        },
        {785, 645, 460, 300});
    add("no strip: status item off the screen, notch",
        [](Inputs& in) {
            in.statusItem = Rect{2000, 950, 30, 32};
            // Moved away from the screen's centre at 756, so that 470 can only come from the
            // notch.
            in.notchCenter = 700;
        },
        {470, 645, 460, 300});
    add("no strip, no notch: screen centre",
        [](Inputs& in) {
            in.notchCenter.reset();
            in.screen = {0, 0, 1920, 1080};
            in.visibleTop = 1056;
        },
        {730, 756, 460, 300});
    add("pill: under the strip",
        [](Inputs& in) {
            in.notchCenter.reset();
            in.screen = {0, 0, 1920, 1080};
            in.visibleTop = 1056;
            in.strip = Rect{1000, 1015, 220, 35};
        },
        {880, 715, 460, 300});
    // The strip's own middle, 551, is not used: the panel stays centred on the notch.
    add("beside the notch: centred, under the menu bar", [&](Inputs& in) { in.strip = leftStrip; },
        {526, 645, 460, 300});
    add("below the notch: under the strip",
        [&](Inputs& in) {
            in.strip = hanging;
            in.belowNotch = true;
        },
        {526, 614, 460, 300});
    add("known app, strip left of the notch: right edges meet",
        [&](Inputs& in) {
            // The strip ends at 441 + 220 = 661, and 661 - 460 = 201.
            in.strip = leftStrip;
            in.knownAppRunning = true;
        },
        {201, 645, 460, 300});
    add("island, strip right of it: left edges meet",
        [](Inputs& in) {
            // The island ends at 912, left of the panel, so the top stays at 945.
            in.strip = Rect{918, 945, 220, 37};
            in.island = Rect{600, 922, 312, 60};
        },
        {918, 645, 460, 300});
    // Here the island lies across the panel, and its lower edge at 922 becomes the top: 922 - 300
    // = 622.
    add("island over the panel lowers its top", [&](Inputs& in) { in.island = island; }, {526, 622, 460, 300});
    add("clamped on the left",
        [](Inputs& in) {
            // Meeting at the right edges would give 220 - 460 = -240, so the left edge is held at
            // 0.
            in.strip = Rect{0, 945, 220, 37};
            in.knownAppRunning = true;
        },
        {0, 645, 460, 300});
    // Centring on 1500 would end at 1730, so the panel is pushed back to 1512 - 460 = 1052.
    add("clamped on the right", [](Inputs& in) { in.statusItem = Rect{1490, 950, 20, 32}; }, {1052, 645, 460, 300});
    for (const auto& c : cases) {
        EXPECT_EQ(frameFor(c.in), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kestrovan
