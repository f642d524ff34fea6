/*
 * Checks the logic behind the settings pages: which page is current, what a click does to the
 * selection, when a preference is stored, and how switches and titles read. The selection is held
 * in two values, a section and a flag for the extra page, which have to be read together.
 * Preferences are handed to a callback as a whole new value, while display settings are kept in an
 * object over an in-memory store.
 */
#include "viewdata/SettingsPages.h"

#include "platform/MemoryUserDefaults.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

namespace kestrovan::settings_pages_test {
namespace {

namespace Key = UIText::Key;
using Page = SettingsPage;

TEST(SettingsPagesTest, EntriesAndTheCurrentPage) {
    EXPECT_EQ(Page::entries(false), (std::vector{Page::of(SettingsSection::game), Page::of(SettingsSection::display)}));
    EXPECT_EQ(Page::entries(true),
              (std::vector{Page::of(SettingsSection::game), Page::of(SettingsSection::display), Page::extra()}));

    // The flag wins over the section only when an extra page exists; in the other cases the
    // selected section is the current page.
    const struct {
        SettingsSection selected;
        bool hasExtra;
        bool extraSelected;
        Page current;
    } cases[] = {
        {SettingsSection::game, false, false, Page::of(SettingsSection::game)},
        {SettingsSection::display, false, false, Page::of(SettingsSection::display)},
        // A stale flag without an edition page is ignored.
        {SettingsSection::display, false, true, Page::of(SettingsSection::display)},
        {SettingsSection::display, true, true, Page::extra()},
        {SettingsSection::game, true, false, Page::of(SettingsSection::game)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionBar::current(c.selected, c.hasExtra, c.extraSelected), c.current)
            << rawValue(c.selected) << c.hasExtra << c.extraSelected;
    }

    EXPECT_EQ(SectionBar::title(Page::of(SettingsSection::game), std::nullopt), UIText::text(Key::settingsSectionGame));
    // The extra page's title is ignored for an ordinary section.
    EXPECT_EQ(SectionBar::title(Page::of(SettingsSection::display), "Updates"),
              UIText::text(Key::settingsSectionDisplay));
    EXPECT_EQ(SectionBar::title(Page::extra(), "Updates"), "Updates");
    // Without a title the extra page gets an empty one and does not borrow a section's.
    EXPECT_EQ(SectionBar::title(Page::extra(), std::nullopt), "");
}

TEST(SettingsPagesTest, SectionClicksAndTheWayBackFromTheEditionPage) {
    SettingsSection selected = SettingsSection::display;
    bool extraSelected = false;
    // A click changes both values through references. Choosing the extra page sets only the flag,
    // so the section shown before is still known.
    SectionBar::click(Page::extra(), selected, extraSelected);
    EXPECT_TRUE(extraSelected);
    EXPECT_EQ(selected, SettingsSection::display);
    // Back to the section shown before: it stays, and the edition page leaves.
    SectionBar::click(Page::of(SettingsSection::display), selected, extraSelected);
    EXPECT_EQ(selected, SettingsSection::display);
    EXPECT_FALSE(extraSelected);
    // From the edition page to the other section changes both.
    SectionBar::click(Page::extra(), selected, extraSelected);
    SectionBar::click(Page::of(SettingsSection::game), selected, extraSelected);
    EXPECT_EQ(selected, SettingsSection::game);
    EXPECT_FALSE(extraSelected);
}

TEST(SettingsPagesTest, OneSetPreferencesPerRealChange) {
    // Stays unchanged throughout, so each call below edits a fresh copy of the defaults and not
    // the result of the call before.
    const Preferences current;
    std::vector<Preferences> stored;
    const auto set = [&](const Preferences& p) { stored.push_back(p); };

    EXPECT_TRUE(SettingsTab::change(
        current, [](Preferences& p) { p.autoEquip = true; }, set));
    ASSERT_EQ(stored.size(), 1u);
    Preferences expected = current;
    expected.autoEquip = true;
    // Comparing the whole value also catches an edit that disturbs another preference.
    EXPECT_EQ(stored[0], expected);

    // The profile already chosen, or a switch set to its own value, calls nothing.
    EXPECT_FALSE(SettingsTab::change(
        current, [](Preferences& p) { p.autoChooseProfile = AutoChooseProfile::classFirst; }, set));
    // autoForge is already true by default, so the edited copy equals the original, the setter is
    // not called and the result is false.
    EXPECT_FALSE(SettingsTab::change(
        current, [](Preferences& p) { p.autoForge = true; }, set));
    EXPECT_EQ(stored.size(), 1u);

    // A profile chosen while automatic choosing is off is stored, still off.
    EXPECT_TRUE(SettingsTab::change(
        current, [](Preferences& p) { p.autoChooseProfile = AutoChooseProfile::economy; }, set));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].autoChooseProfile, AutoChooseProfile::economy);
    EXPECT_FALSE(stored[1].autoChoose);
}

TEST(SettingsPagesTest, StripOffKeepsTheStatusIconOnAndItsSwitchShut) {
    // The in-memory store keeps the test away from the user's real settings.
    DisplaySettings settings(std::make_shared<MemoryUserDefaults>());
    settings.setShowStatusIcon(false);
    // The pair reads as value, then enabled: here the switch is off but can be used.
    EXPECT_EQ(SettingsTab::statusIconSwitch(settings), (SettingsTab::Switch{false, true}));

    // Turning the strip off also turns the icon on and locks its switch, so the user cannot hide
    // both from here. The false set above is overwritten, which is why the switch still reads true
    // once the strip is back.
    settings.setStrip(StripChoice::off);
    EXPECT_FALSE(settings.showStrip());
    EXPECT_TRUE(settings.showStatusIcon());
    EXPECT_EQ(settings.strip(), StripChoice::off);
    EXPECT_EQ(SettingsTab::statusIconSwitch(settings), (SettingsTab::Switch{true, false}));

    // A side brings the strip back with the switch enabled, showing the stored value.
    settings.setStrip(StripChoice::right);
    EXPECT_EQ(settings.side(), StripSide::right);
    EXPECT_EQ(SettingsTab::statusIconSwitch(settings), (SettingsTab::Switch{true, true}));
    settings.setShowStatusIcon(false);
    EXPECT_EQ(SettingsTab::statusIconSwitch(settings), (SettingsTab::Switch{false, true}));
}

TEST(SettingsPagesTest, PickerTitles) {
    std::vector<std::string> sizes;
    // Going through panelScales pins the number and order of the offered sizes along with their
    // titles.
    for (const double scale : DisplaySettings::panelScales) {
        sizes.push_back(SettingsTab::textSizeTitle(scale));
    }
    EXPECT_EQ(sizes, (std::vector<std::string>{"100%", "125%", "150%"}));
    EXPECT_EQ(SettingsTab::profileTitle(AutoChooseProfile::economy), UIText::text(Key::settingsProfileGold));
    // Pins the class profile as the first one in the list.
    EXPECT_EQ(SettingsTab::profileTitle(SettingsTab::profiles[0]), UIText::text(Key::settingsProfileClass));
    EXPECT_EQ(SettingsTab::stripTitle(StripChoice::belowNotch), UIText::text(Key::settingsSideBelow));
    EXPECT_EQ(SettingsTab::stripTitle(StripChoice::off), UIText::text(Key::settingsStripOff));
}

TEST(SettingsPagesTest, VersionText) {
    // A middle dot with a space on each side.
    const std::string dot = " \u00B7 ";
    // A missing version reads "dev" whatever the identifier is. Otherwise the last non-empty part
    // between dots is appended if it is exactly "dev" or "test". "app..dev.." splits into "app",
    // "dev" and empty parts, which are skipped, giving "dev". "Dev" fails on case and "devtools"
    // because the whole part must match, so both leave the bare version.
    const struct {
        std::optional<std::string> version;
        std::optional<std::string> identifier;
        std::string text;
    } cases[] = {
        {std::nullopt, "app.kestrovan.dev", "dev"},
        {std::nullopt, std::nullopt, "dev"},
        {"1.4", std::nullopt, "1.4"},
        {"1.4", "app.kestrovan", "1.4"},
        {"1.4", "app.kestrovan.test", "1.4" + dot + "test"},
        {"1.4", "app.kestrovan.dev.", "1.4" + dot + "dev"},
        {"1.4", "app..dev..", "1.4" + dot + "dev"},
        {"1.4", "dev", "1.4" + dot + "dev"},
        {"1.4", "app.kestrovan.Dev", "1.4"},
        {"1.4", "app.devtools", "1.4"},
        {"1.4", "", "1.4"},
        {"1.4", "...", "1.4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsTab::versionText(c.version, c.identifier), c.text)
            << c.version.value_or("-") << " " << c.identifier.value_or("-");
    }
}

}  // namespace
}  // namespace kestrovan::settings_pages_test
