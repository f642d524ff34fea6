/*
 * Checks that each palette entry stands at the index given by its own colour's enum value, and
 * pins one RGB value, one name and one shared green.
 */
#include <gtest/gtest.h>

#include <set>

#include "viewdata/PanelPalette.h"

namespace kestrovan {
namespace {

TEST(PanelPalette, EveryColourSitsAtItsOwnIndexUnderItsOwnName) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < panelPalette.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(panelPalette[i].color), i);
        // second is false when the name was already in the set.
        EXPECT_TRUE(names.insert(panelPalette[i].name).second) << panelPalette[i].name;
    }
    EXPECT_EQ(panelRgb(PanelColor::cyan), (PanelRgb{41, 227, 255}));
    EXPECT_EQ(panelColorName(PanelColor::bossShade), "bossShade");
    // The better-item arrow is the green of the Battle tab.
    EXPECT_EQ(panelRgb(PanelColor::upgrade), panelRgb(PanelColor::green));
}

}  // namespace
}  // namespace kestrovan
