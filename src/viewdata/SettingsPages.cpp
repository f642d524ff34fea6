/*
 * Works out what the Settings tab shows and carries its changes back to the caller. The section
 * bar's state is two values owned by the caller, a section and a flag for the edition's page:
 * click writes them and current reads them back into one page. Preference edits pass through
 * change, while the remaining functions derive titles, the switch, the strip picker and the
 * version text from their arguments.
 */
#include "viewdata/SettingsPages.h"

#include "text/UIText.h"

#include <cmath>
#include <string_view>

namespace kestrovan {

namespace {

namespace Key = UIText::Key;

}  // namespace

std::vector<SettingsPage> SettingsPage::entries(bool hasExtra) {
    std::vector<SettingsPage> list{of(SettingsSection::game), of(SettingsSection::display)};
    if (hasExtra) {
        list.push_back(extra());
    }
    return list;
}

namespace SectionBar {

SettingsPage current(SettingsSection selected, bool hasExtra, bool extraSelected) {
    return hasExtra && extraSelected ? SettingsPage::extra() : SettingsPage::of(selected);
}

void click(const SettingsPage& entry, SettingsSection& selected, bool& extraSelected) {
    if (entry.section) {
        selected = *entry.section;
        extraSelected = false;
    } else {
        extraSelected = true;
    }
}

std::string title(const SettingsPage& entry, const std::optional<std::string>& extraTitle) {
    if (!entry.section) {
        return extraTitle.value_or(std::string());
    }
    return UIText::text(*entry.section == SettingsSection::game ? Key::settingsSectionGame
                                                                : Key::settingsSectionDisplay);
}

}  // namespace SectionBar

namespace SettingsTab {

bool change(const Preferences& current, const std::function<void(Preferences&)>& update,
            const std::function<void(const Preferences&)>& setPreferences) {
    // The update runs on a copy so that the untouched original is there to compare with; a control
    // set to the value it already has ends without a call.
    Preferences copy = current;
    update(copy);
    if (copy == current) {
        return false;
    }
    setPreferences(copy);
    return true;
}

std::string profileTitle(AutoChooseProfile profile) {
    switch (profile) {
        case AutoChooseProfile::classFirst:
            return UIText::text(Key::settingsProfileClass);
        case AutoChooseProfile::attack:
            return UIText::text(Key::settingsProfileAttack);
        case AutoChooseProfile::defense:
            return UIText::text(Key::settingsProfileDefense);
        case AutoChooseProfile::economy:
            return UIText::text(Key::settingsProfileGold);
    }
    // Reached only by a value outside the cases above, which gets an empty title.
    return {};
}

std::string stripTitle(StripChoice choice) {
    switch (choice) {
        case StripChoice::left:
            return UIText::text(Key::settingsSideLeft);
        case StripChoice::right:
            return UIText::text(Key::settingsSideRight);
        case StripChoice::belowNotch:
            return UIText::text(Key::settingsSideBelow);
        case StripChoice::off:
            return UIText::text(Key::settingsStripOff);
    }
    return {};
}

std::string textSizeTitle(double scale) {
    // Rounding matters because the product can fall just short: 1.15 * 100 is slightly below 115
    // in doubles, and truncation would show 114%.
    return std::to_string(std::lround(scale * 100)) + "%";
}

Switch statusIconSwitch(const DisplaySettings& settings) {
    return {settings.iconAlwaysShown(), settings.strip() != StripChoice::off};
}

StripPicker stripPicker(const DisplaySettings& settings, bool hasNotch, bool trayShown) {
    StripPicker picker;
    const StripChoice kept = stripChoice(settings.side());
    for (std::size_t i = 0; i < stripChoices.size(); ++i) {
        const StripChoice choice = stripChoices[i];
        // Off depends on the tray alone, the sides on the notch or on being the kept one. With no
        // notch, left kept and a tray shown, left and off can be chosen while right and belowNotch
        // cannot.
        picker.enabled[i] = choice == StripChoice::off ? trayShown : hasNotch || choice == kept;
    }
    // The two notes are independent, so both appear, the notch's first, when neither a notch nor a
    // tray is there.
    if (!hasNotch) {
        picker.notes.push_back(Key::settingsStripNoNotch);
    }
    if (!trayShown) {
        picker.notes.push_back(Key::settingsStripNoTray);
    }
    return picker;
}

std::string versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& bundleID) {
    if (!shortVersion) {
        return "dev";
    }
    if (!bundleID) {
        return *shortVersion;
    }
    // The last piece between dots, trailing dots (empty pieces) left out.
    std::string_view identifier = *bundleID;
    // For an identifier ending in ".dev..", both trailing dots go first, so the last piece is
    // "dev" and not empty. An identifier without dots is then compared whole.
    while (!identifier.empty() && identifier.back() == '.') {
        identifier.remove_suffix(1);
    }
    const auto dot = identifier.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? identifier : identifier.substr(dot + 1);
    if (last == "dev" || last == "test") {
        return *shortVersion + " \u00B7 " + std::string(last);
    }
    return *shortVersion;
}

}  // namespace SettingsTab

}  // namespace kestrovan
