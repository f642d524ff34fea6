#pragma once

// The Settings tab's view data: its pages and the section bar's rule for the
// page shown, the one way the tab changes the game's preferences, the titles
// of its pickers, the state of the status-icon switch and the version text.

#include "base/Enum.h"
#include "core/Identifiers.h"
#include "core/Preferences.h"
#include "placement/DisplaySettings.h"
#include "placement/StripSide.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// The built-in pages.
enum class SettingsSection { game, display };
KESTROVAN_ENUM_INFO(SettingsSection, true, "game", "display");

// An entry of the section bar: a built-in page, or the page the edition adds.
struct SettingsPage {
    // None for the edition's page.
    std::optional<SettingsSection> section;

    static SettingsPage of(SettingsSection section) { return {section}; }
    static SettingsPage extra() { return {std::nullopt}; }
    bool isExtra() const { return !section; }

    // Game, Display and, with an edition page, that page last.
    static std::vector<SettingsPage> entries(bool hasExtra);

    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

namespace SectionBar {

// The page shown, and the one entry highlighted: the edition's page while it
// exists and is selected, else the selected section (a stale flag without an
// edition page is ignored).
SettingsPage current(SettingsSection selected, bool hasExtra, bool extraSelected);

// A click: a section selects it and leaves the edition's page; the edition's
// page keeps the section selected, for the way back.
void click(const SettingsPage& entry, SettingsSection& selected, bool& extraSelected);

// An entry's label; the edition's page by its title, or empty without one.
std::string title(const SettingsPage& entry, const std::optional<std::string>& extraTitle);

}  // namespace SectionBar

namespace SettingsTab {

// The one way a control changes the preferences: a copy with `update`
// applied goes to `setPreferences` once, and only when it differs from
// `current`. Answers whether it went.
bool change(const Preferences& current, const std::function<void(Preferences&)>& update,
            const std::function<void(const Preferences&)>& setPreferences);

// The auto-choose profiles in the picker's order.
inline constexpr std::array<AutoChooseProfile, 4> profiles{AutoChooseProfile::classFirst, AutoChooseProfile::attack,
                                                           AutoChooseProfile::defense, AutoChooseProfile::economy};
std::string profileTitle(AutoChooseProfile profile);
std::string stripTitle(StripChoice choice);
// The scale in whole percent, halves away from zero: "125%".
std::string textSizeTitle(double scale);

struct Switch {
    bool on = false;
    bool enabled = true;
    friend bool operator==(const Switch&, const Switch&) = default;
};
// Shown on while the strip is off, and then not to be turned off.
Switch statusIconSwitch(const DisplaySettings& settings);

// The strip picker's segments in `stripChoices` order: which may be chosen,
// and the lines (UI text keys) that say why the others may not.
struct StripPicker {
    std::array<bool, stripChoices.size()> enabled{true, true, true, true};
    std::vector<std::string_view> notes;
};
// Without a notch the three sides place the strip alike, as a pill in the
// middle of the top edge: only the kept side is offered, the way to turn the
// strip back on. Without a tray the strip is the one thing left on screen
// once the panel closes, so it cannot be turned off.
StripPicker stripPicker(const DisplaySettings& settings, bool hasNotch, bool trayShown);

// "dev" without a version; the version followed by " · dev" or " · test"
// when the last non-empty piece of the identifier is exactly that; else the
// version alone.
std::string versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& bundleID);

}  // namespace SettingsTab

}  // namespace kestrovan
