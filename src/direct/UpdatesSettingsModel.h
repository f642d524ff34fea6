#pragma once

// The model behind the edition's Updates rows: the automatic-check switch,
// the check-now action and the version line.

#include "base/JsonFwd.h"
#include "direct/AppUpdater.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

class UpdatesSettingsModel {
public:
    UpdatesSettingsModel(std::shared_ptr<AppUpdater> updater, const Json& info);

    // What the switch shows: the updater's flag as last read.
    bool automaticChecks() const { return automaticChecks_; }
    const std::string& version() const { return version_; }
    // Why the updater could not start, as last read; none when it could.
    const std::optional<std::string>& problem() const { return problem_; }

    // Sets the updater's flag, then shows what the updater holds.
    void setAutomaticChecks(bool on);
    // Runs beforeCheck, then asks the updater for a check.
    void checkNow();
    // Reads the updater's flag and start error again (each time the rows
    // appear).
    void refresh();

    // Run just before every check the settings start; nothing at first.
    std::function<void()> beforeCheck = [] {};
    // Called when automaticChecks() or problem() changes value.
    std::function<void()> onChange;

    // "Version <short> (build <build>)" from the catalog's format; "?" for an
    // entry that is missing or not a text.
    static std::string versionText(const Json& info);

private:
    void show(bool value);

    std::shared_ptr<AppUpdater> updater_;
    bool automaticChecks_ = false;
    std::string version_;
    std::optional<std::string> problem_;
};

// The content of the edition's settings page: the update rows over the model
// and the help row with the feedback address.
struct AppSettingsView {
    std::shared_ptr<UpdatesSettingsModel> updates;
    std::string feedback;
};

}  // namespace kestrovan
