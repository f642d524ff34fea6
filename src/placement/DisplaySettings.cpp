/*
 * Holds the display settings in memory, loads them from the user defaults at construction and
 * writes each change back. The setters go through assign, which skips equal values and otherwise
 * updates the field, tells the observers, stores the value and reports which setting changed.
 * setShowStrip and setStrip build on the other setters, so one call to them can report two
 * changes.
 */
#include "placement/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrovan {

namespace {

// These names are the stored format: under a changed key the saved value is no longer found and
// the setting falls back to its default.
constexpr std::string_view sideKey = "display.side";
constexpr std::string_view hideInFullscreenKey = "display.hideInFullscreen";
constexpr std::string_view notchNoteShownKey = "display.notchNoteShown";
constexpr std::string_view showStatusIconKey = "display.showStatusIcon";
constexpr std::string_view statusIconKey = "display.statusIcon";
constexpr std::string_view showStripKey = "display.showStrip";
constexpr std::string_view skyFollowsSunKey = "display.skyFollowsSun";
constexpr std::string_view panelScaleKey = "display.panelScale";

// Both a missing value and a text that names no side give left.
StripSide readSide(const UserDefaults& defaults) {
    const auto stored = defaults.string(sideKey);
    return stored ? enumFromRaw<StripSide>(*stored).value_or(StripSide::left) : StripSide::left;
}

double readPanelScale(const UserDefaults& defaults) {
    const double stored = defaults.doubleValue(panelScaleKey).value_or(0);
    const auto& scales = DisplaySettings::panelScales;
    // Only an exact match with one of the offered scales is kept; other stored numbers give 1.0.
    return std::find(scales.begin(), scales.end(), stored) != scales.end() ? stored : 1.0;
}

}  // namespace

// The defaults must not be null, as they are read right here. Loading fills the fields directly,
// so it neither notifies nor writes.
DisplaySettings::DisplaySettings(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)),
      side_(readSide(*defaults_)),
      hideInFullscreen_(defaults_->boolValue(hideInFullscreenKey).value_or(true)),
      notchNoteShown_(defaults_->boolValue(notchNoteShownKey).value_or(false)),
      showStatusIcon_(defaults_->boolValue(showStatusIconKey).value_or(true)),
      statusIcon_(statusIconFromStored(defaults_->string(statusIconKey))),
      showStrip_(defaults_->boolValue(showStripKey).value_or(true)),
      skyFollowsSun_(defaults_->boolValue(skyFollowsSunKey).value_or(false)),
      panelScale_(readPanelScale(*defaults_)) {}

template <class T, class Write>
void DisplaySettings::assign(T& field, T value, Change change, Write write) {
    // An equal value does nothing at all, so choosing a default that was never stored leaves the
    // store without an entry.
    if (field == value) {
        return;
    }
    field = value;
    // Observers already see the new field but run before the store is written; onChange comes
    // after the write.
    observers_.notify();
    write(*defaults_);
    onChange(change);
}

void DisplaySettings::setSide(StripSide value) {
    assign(side_, value, Change::side,
           [value](UserDefaults& d) { d.setString(sideKey, std::string(rawValue(value))); });
}

void DisplaySettings::setHideInFullscreen(bool value) {
    assign(hideInFullscreen_, value, Change::hideInFullscreen,
           [value](UserDefaults& d) { d.setBool(hideInFullscreenKey, value); });
}

void DisplaySettings::setNotchNoteShown(bool value) {
    assign(notchNoteShown_, value, Change::notchNoteShown,
           [value](UserDefaults& d) { d.setBool(notchNoteShownKey, value); });
}

void DisplaySettings::setShowStatusIcon(bool value) {
    assign(showStatusIcon_, value, Change::showStatusIcon,
           [value](UserDefaults& d) { d.setBool(showStatusIconKey, value); });
}

void DisplaySettings::setStatusIcon(StatusIcon value) {
    assign(statusIcon_, value, Change::statusIcon,
           [value](UserDefaults& d) { d.setString(statusIconKey, std::string(rawValue(value))); });
}

void DisplaySettings::setShowStrip(bool value) {
    // Read before assign overwrites the field, as the test below needs the old value.
    const bool before = showStrip_;
    assign(showStrip_, value, Change::showStrip, [value](UserDefaults& d) { d.setBool(showStripKey, value); });
    // Hiding the strip turns the status icon on, so the icon is there once the strip is gone. This
    // happens only on the change from shown to hidden; showing the strip again leaves the icon as
    // it is.
    if (before != value && !value) {
        setShowStatusIcon(true);
    }
}

void DisplaySettings::setSkyFollowsSun(bool value) {
    assign(skyFollowsSun_, value, Change::skyFollowsSun,
           [value](UserDefaults& d) { d.setBool(skyFollowsSunKey, value); });
}

void DisplaySettings::setPanelScale(double value) {
    // The store refuses numbers that are not finite, and no panel could be drawn at such a scale.
    if (!std::isfinite(value)) {
        return;
    }
    assign(panelScale_, value, Change::panelScale, [value](UserDefaults& d) { d.setDouble(panelScaleKey, value); });
}

void DisplaySettings::setStrip(StripChoice choice) {
    const auto chosen = kestrovan::side(choice);
    // A choice without a side means hidden. The stored side is left alone, so it is still there
    // when the strip is shown again.
    if (!chosen) {
        setShowStrip(false);
        return;
    }
    // The side goes first, so a strip that was hidden is already on its new side when observers
    // hear that it is shown.
    setSide(*chosen);
    setShowStrip(true);
}

}  // namespace kestrovan
